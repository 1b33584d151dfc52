/*
 * Converts rich text to RTF and back. Writing takes two passes: the constructor of TRtfWriter
 * gathers the distinct fonts and colours, then Run writes both tables and, paragraph by paragraph,
 * the runs that refer to them by index. Reading is one pass over the bytes: Run tells braces,
 * control words and characters apart, Word changes the current group's state, and Character sends
 * a character to the font table, the colour table or the result, as that state says. The tables
 * must come before the text that uses them, because \f and \cf are looked up when they are met.
 */
#include "reports/items/textflow/rich_text_rtf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/text/cp1252.h"

namespace kuv::Reports {

namespace {

// ---- writing ----

template <class T>
size_t IndexIn(std::vector<T>& list, const T& value) {
  // New values go to the end, so an index handed out earlier stays valid.
  const auto found = std::find(list.begin(), list.end(), value);
  if (found != list.end()) return size_t(found - list.begin());
  list.push_back(value);
  return list.size() - 1;
}

// Drops the characters that would end a table entry, open or close a group or start a control
// word. Names that differ only in these come out equal and share one font entry.
std::string FontNameText(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != ';' && c != '{' && c != '}' && c != '\\' && uint8_t(c) >= 32) out += c;
  return out;
}

void AppendHexByte(std::string& out, uint8_t byte) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "\\'%02x", unsigned(byte));
  out += digits;
}

void AppendRunText(std::string& out, char c) {
  if (c == '\\' || c == '{' || c == '}') {
    out += '\\';
    out += c;
  } else if (c == '\t') {
    // The space ends the control word and is not text; without it a following letter would be read
    // as part of the word.
    out += "\\tab ";
  } else if (c == ';' || uint8_t(c) > 127) {
    AppendHexByte(out, uint8_t(c));
  } else if (uint8_t(c) >= 32) {
    // Control characters other than the tab are left out.
    out += c;
  }
}

class TRtfWriter {
 public:
  explicit TRtfWriter(const TRichText& content) : content_(content) {
    for (const TCanvasFont& format : content.Formats) {
      IndexIn(fonts_, FontNameText(format.Name));
      IndexIn(colours_, ColorToRGB(format.Color));
    }
  }

  std::string Run() {
    out_ = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts_.size(); ++i) out_ += "{\\f" + std::to_string(i) + "\\fnil " + fonts_[i] + ";}";
    out_ += "}\n{\\colortbl";
    for (TColor colour : colours_)
      out_ += "\\red" + std::to_string(GetRValue(colour)) + "\\green" + std::to_string(GetGValue(colour)) + "\\blue" +
              std::to_string(GetBValue(colour)) + ";";
    out_ += "}\n\\deflang1046";
    const std::string& text = content_.Text;
    size_t start = 0;
    for (size_t paragraph = 0; paragraph < content_.Alignments.size(); ++paragraph) {
      // After the last mark find gives npos, which min turns into the text's size. "ab\rc" gives
      // the ranges 0 to 2 and 3 to 4, so Paragraph never gets the mark itself.
      const size_t end = std::min(text.find('\r', start), text.size());
      Paragraph(content_.Alignments[paragraph], start, end);
      out_ += "\n\\par ";
      start = end + 1;
    }
    out_ += "}";
    return out_;
  }

 private:
  void Paragraph(TParaAlignment alignment, size_t start, size_t end) {
    out_ += "\\pard";
    if (alignment == TParaAlignment::paCenter) out_ += "\\qc";
    else if (alignment == TParaAlignment::paRight) out_ += "\\qr";
    for (size_t at = start; at < end; ++at) {
      // Each paragraph states its format anew; inside it a format is written only where it
      // changes.
      if (at == start || !(content_.Formats[at] == content_.Formats[at - 1])) Format(content_.Formats[at]);
      AppendRunText(out_, content_.Text[at]);
    }
  }

  void Format(const TCanvasFont& format) {
    // \plain clears what the run before had set, so only attributes that are on need writing.
    // IndexIn finds the entries the constructor made and adds none; the tables are already written
    // by now. \fs counts half points: 10 points give \fs20.
    out_ += "\\plain\\f" + std::to_string(IndexIn(fonts_, FontNameText(format.Name))) + "\\fs" +
            std::to_string(std::max(format.Points, 1) * 2) + "\\cf" +
            std::to_string(IndexIn(colours_, ColorToRGB(format.Color)));
    if (format.Bold) out_ += "\\b";
    if (format.Italic) out_ += "\\i";
    if (format.Underline) out_ += "\\ul";
    if (format.StrikeOut) out_ += "\\strike";
    out_ += ' ';
  }

  const TRichText& content_;
  std::vector<std::string> fonts_;
  std::vector<TColor> colours_;
  std::string out_;
};

// ---- reading ----

enum class TDestination : uint8_t { dText, dFontTable, dColourTable, dSkip };

// What a brace group saves and restores. The paragraph alignment is kept outside it and so
// outlives the group that set it.
struct TGroupState {
  TCanvasFont Format;
  TDestination Destination = TDestination::dText;
};

bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "stylesheet", "info",  "listtable", "listoverridetable", "rsidtbl", "pgdsctbl", "pict",     "header",
      "footer",     "headerl", "headerr", "headerf",           "footerl", "footerr",  "footerf",  "listtext",
      "pntext",     "object", "fldinst",  "themedata",         "colorschememapping", "latentstyles", "xmlnstbl",
      "datastore"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// A character that is no hex digit counts as 0, so a damaged \'hh still gives one byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class TRtfReader {
 public:
  static constexpr size_t kMaxDepth = 200;

  TRtfReader(std::string_view rtf, const TCanvasFont& base) : in_(rtf), base_(base) {
    state_.Format = base;
    result_.Alignments.assign(1, TParaAlignment::paLeft);
  }

  TRichText Run() {
    while (at_ < in_.size()) {
      const char c = in_[at_++];
      if (c == '{') Open();
      else if (c == '}') Close();
      else if (c == '\\') Control();
      else if (uint8_t(c) >= 32 || c == '\t') Character(c);
    }
    // The last "\par" ends the last paragraph rather than starting one.
    if (!result_.Text.empty() && result_.Text.back() == '\r') {
      // All three shrink together, to keep one format per character and one alignment more than
      // there are marks: "a\r" with two alignments becomes "a" with one.
      result_.Text.pop_back();
      result_.Formats.pop_back();
      result_.Alignments.pop_back();
    }
    return std::move(result_);
  }

 private:
  void Open() {
    // Groups inside a skipped one are only counted, so Close can match their braces without
    // touching stack_.
    if (skipDepth_ > 0 || stack_.size() >= kMaxDepth) return void(++skipDepth_);
    stack_.push_back(state_);
  }

  void Close() {
    if (skipDepth_ > 0) return void(--skipDepth_);
    // A closing brace too many leaves the state as it is.
    if (stack_.empty()) return;
    state_ = std::move(stack_.back());
    stack_.pop_back();
  }

  bool Skipping() const { return skipDepth_ > 0 || state_.Destination == TDestination::dSkip; }

  void Control() {
    if (at_ >= in_.size()) return;
    const char c = in_[at_];
    if (!IsLetter(c)) {
      ++at_;
      if (c == '\'') {
        const int high = at_ < in_.size() ? HexValue(in_[at_++]) : 0;
        const int low = at_ < in_.size() ? HexValue(in_[at_++]) : 0;
        return Character(char(high * 16 + low));
      }
      if (c == '*') state_.Destination = TDestination::dSkip;
      else if (c == '~') Character('\xA0');
      else if (c == '\\' || c == '{' || c == '}') Character(c);
      return;
    }
    const size_t start = at_;
    while (at_ < in_.size() && IsLetter(in_[at_])) ++at_;
    const std::string_view word = in_.substr(start, at_ - start);
    const size_t digits = at_;
    if (at_ < in_.size() && in_[at_] == '-') ++at_;
    while (at_ < in_.size() && in_[at_] >= '0' && in_[at_] <= '9') ++at_;
    int parameter = 0;
    const bool hasParameter = at_ > digits;
    // A lone "-" or a number too large for int leaves parameter at 0, while hasParameter stays
    // true.
    if (hasParameter) std::from_chars(in_.data() + digits, in_.data() + at_, parameter);
    // One space belongs to the control word; a second one is text.
    if (at_ < in_.size() && in_[at_] == ' ') ++at_;
    Word(word, hasParameter, parameter);
  }

  void Word(std::string_view word, bool hasParameter, int parameter) {
    if (IsSkippedDestination(word)) state_.Destination = TDestination::dSkip;
    if (Skipping()) return;
    TCanvasFont& format = state_.Format;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParameter || parameter != 0;
    // The order matters for \f: inside the font table it numbers the entry being read, elsewhere
    // it picks a font by that number. A \cf index outside the table falls back to base's colour.
    if (word == "fonttbl") state_.Destination = TDestination::dFontTable;
    else if (word == "colortbl") state_.Destination = TDestination::dColourTable;
    else if (word == "f" && state_.Destination == TDestination::dFontTable) fontNumber_ = parameter;
    else if (word == "f") format.Name = FontName(parameter);
    else if (word == "deff") defaultFont_ = parameter;
    else if (word == "red" || word == "green" || word == "blue") ColourPart(word, parameter);
    else if (word == "fs" && hasParameter) format.Points = std::clamp(parameter / 2, 1, 1638);
    else if (word == "cf") format.Color = parameter >= 0 && size_t(parameter) < colours_.size() ? colours_[size_t(parameter)] : base_.Color;
    else if (word == "plain") format = PlainFormat();
    else if (word == "b") format.Bold = on;
    else if (word == "i") format.Italic = on;
    else if (word == "ul") format.Underline = on;
    else if (word == "ulnone") format.Underline = false;
    else if (word == "strike") format.StrikeOut = on;
    else if (word == "pard" || word == "ql" || word == "qj") alignment_ = TParaAlignment::paLeft;
    else if (word == "qc") alignment_ = TParaAlignment::paCenter;
    else if (word == "qr") alignment_ = TParaAlignment::paRight;
    else if (word == "par" || word == "line") Character('\r');
    else if (word == "tab") Character('\t');
    else if (word == "u") Unicode(parameter);
  }

  // The size goes to 12 points, not to base's; the font is the one \deff names.
  TCanvasFont PlainFormat() const {
    TCanvasFont format = base_;
    format.Name = FontName(defaultFont_);
    format.Points = 12;
    format.Color = base_.Color;
    format.Bold = format.Italic = format.Underline = format.StrikeOut = false;
    return format;
  }

  std::string FontName(int number) const {
    // The first entry with the number wins; an unknown number gives base's font.
    for (const auto& [n, name] : fonts_)
      if (n == number) return name;
    return base_.Name;
  }

  void ColourPart(std::string_view word, int value) {
    const uint8_t part = uint8_t(std::clamp(value, 0, 255));
    TColor& colour = colourPart_;
    if (word == "red") colour = RGB(part, GetGValue(colour), GetBValue(colour));
    else if (word == "green") colour = RGB(GetRValue(colour), part, GetBValue(colour));
    else colour = RGB(GetRValue(colour), GetGValue(colour), part);
    colourGiven_ = true;
  }

  // The character of the code point, then its substitute is skipped.
  void Unicode(int codePoint) {
    // RTF writes code points above 32767 as negative numbers: -3 stands for 65533. A character
    // without a Windows-1252 byte becomes "?".
    const int byte = cp1252_detail::ByteOf(char32_t(codePoint < 0 ? codePoint + 65536 : codePoint));
    Character(byte < 0 ? '?' : char(byte));
    if (at_ >= in_.size()) return;
    // A \'hh substitute is four characters long, a plain one is one. A brace or another control
    // word is no substitute and stays to be read.
    if (in_[at_] == '\\' && at_ + 1 < in_.size() && in_[at_ + 1] == '\'') at_ = std::min(at_ + 4, in_.size());
    else if (in_[at_] != '\\' && in_[at_] != '{' && in_[at_] != '}') ++at_;
  }

  void Character(char c) {
    if (Skipping()) return;
    switch (state_.Destination) {
      case TDestination::dFontTable: return FontTableCharacter(c);
      case TDestination::dColourTable: return ColourTableCharacter(c);
      default: break;
    }
    if (c == '\r') {
      // The mark settles the alignment of the paragraph it ends and opens the next with the same
      // one. Later characters set it again below, so the last one in a paragraph decides.
      result_.Alignments.back() = alignment_;
      result_.Alignments.push_back(alignment_);
    }
    result_.Text += c;
    result_.Formats.push_back(state_.Format);
    result_.Alignments.back() = alignment_;
  }

  void FontTableCharacter(char c) {
    // The name gathers up to ";" and is stored under the latest \f number: "{\f1\fnil Tahoma;}"
    // adds 1 with "Tahoma".
    if (c != ';') return void(fontName_ += c);
    fonts_.emplace_back(fontNumber_, fontName_);
    fontName_.clear();
  }

  void ColourTableCharacter(char c) {
    if (c != ';') return;
    // "\colortbl;\red0\green128\blue0;" gives two entries: the first has no parts and takes base's
    // colour, the second is the green that \cf1 picks.
    colours_.push_back(colourGiven_ ? colourPart_ : base_.Color);
    colourPart_ = clBlack;
    colourGiven_ = false;
  }

  std::string_view in_;
  size_t at_ = 0;
  // Held by reference: base must outlive the reader, as it does within ReadRichTextRtf.
  const TCanvasFont& base_;
  TGroupState state_;
  std::vector<TGroupState> stack_;
  size_t skipDepth_ = 0;
  std::vector<std::pair<int, std::string>> fonts_;
  int fontNumber_ = 0;
  std::string fontName_;
  int defaultFont_ = 0;
  std::vector<TColor> colours_;
  TColor colourPart_ = clBlack;
  bool colourGiven_ = false;
  TParaAlignment alignment_ = TParaAlignment::paLeft;
  TRichText result_;
};

}  // namespace

std::string WriteRichTextRtf(const TRichText& content) { return TRtfWriter(content).Run(); }

TRichText ReadRichTextRtf(std::string_view rtf, const TCanvasFont& base) { return TRtfReader(rtf, base).Run(); }

}  // namespace kuv::Reports
