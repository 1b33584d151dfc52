/*
 * Turns untrusted text into pieces of a JavaScript literal, or refuses it. Strings are escaped
 * byte by byte, with Windows-1252 bytes mapped to Unicode first. Numbers and shapes are not
 * rewritten but scanned, and pass only if the scan consumes the whole text. Both scans share
 * ScanPlainNumber; IsDecimalNumber adds the exponent and TShapeScanner the nesting.
 */
#include "reports/dashboards/map/map_literals.h"

#include "platform/text/cp1252.h"

namespace kuv::Reports {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes four hex digits from the highest down: 0x20ac gives 2, 0, a, c at shifts 12, 8, 4 and 0.
void AppendUnicodeEscape(std::string& out, char16_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

// The Unicode code unit of a Windows-1252 byte; the five unassigned bytes
// pass as the C1 controls of the same value.
char16_t UnicodeOf(unsigned char byte) {
  // Outside 0x80 to 0x9F a Windows-1252 byte equals its Unicode value, so only that range needs
  // the table.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  char16_t unit = cp1252_detail::kHigh[byte - 0x80];
  return unit != 0 ? unit : byte;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips the digits from pos; answers how many there were.
size_t SkipDigits(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos - start;
}

// A number without exponent starting at pos: "-"? (0 | [1-9][0-9]*) ("." [0-9]+)?
bool ScanPlainNumber(std::string_view text, size_t& pos) {
  if (pos < text.size() && text[pos] == '-') ++pos;
  size_t start = pos;
  size_t digits = SkipDigits(text, pos);
  // "0" and "0.5" pass, "01" and "00.5" do not. On failure pos may already have moved, so callers
  // must give up and not scan on.
  if (digits == 0 || (digits > 1 && text[start] == '0')) return false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (SkipDigits(text, pos) == 0) return false;
  }
  return true;
}

// Recursive scanner of array content over the shape's few characters.
class TShapeScanner {
 public:
  explicit TShapeScanner(std::string_view text) : text_(text) {}

  // Content stops without error at a character it cannot place, so the end must be checked: "1]"
  // stops at position 1 of 2 and is refused.
  bool Scan() { return Content(0) && pos_ == text_.size(); }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // Elements separated by ","; each may be empty, a number or an array.
  bool Content(int depth) {
    for (;;) {
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == '[') {
        // Limits the recursion, so a long run of "[" in the data cannot exhaust the stack.
        if (depth + 1 > kMaxShapeDepth) return false;
        ++pos_;
        if (!Content(depth + 1)) return false;
        if (pos_ >= text_.size() || text_[pos_] != ']') return false;
        ++pos_;
      } else if (pos_ < text_.size() && (text_[pos_] == '-' || IsDigit(text_[pos_]))) {
        if (!ScanPlainNumber(text_, pos_)) return false;
      }
      SkipBlanks();
      // Returning true without a comma leaves a "]" for the caller, which must find it to close
      // its array. In "1,,2" the second round meets "," at once and counts an empty element.
      if (pos_ >= text_.size() || text_[pos_] != ',') return true;
      ++pos_;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

void AppendStringLiteral(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // A plain char may be signed, which would make bytes from 0x80 up negative and spoil the range
    // tests.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<' || byte >= 0x80) {
      AppendUnicodeEscape(out, UnicodeOf(byte));
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string StringLiteral(std::string_view text) {
  std::string out;
  AppendStringLiteral(out, text);
  return out;
}

bool IsDecimalNumber(std::string_view text) {
  size_t pos = 0;
  if (!ScanPlainNumber(text, pos)) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (SkipDigits(text, pos) == 0) return false;
  }
  return pos == text.size();
}

std::string FirstCommaToPoint(std::string text) {
  size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  return text;
}

// The answer points into the caller's text and is valid only as long as that text. A refused shape
// and an empty one look the same.
std::string_view CheckedShape(std::string_view shape) {
  return TShapeScanner(shape).Scan() ? shape : std::string_view();
}

}  // namespace kuv::Reports
