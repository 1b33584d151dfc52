/*
 * Scans the RTF once and writes HTML as it goes. Run sends characters to Text or Control; Control
 * resolves escapes and passes words through Word to Apply, which mainly changes state. Tags wait
 * for Emit, which opens the paragraph if none is started, then writes pending format, then the
 * character. A handler that changes paragraph state must therefore clear paragraphStarted_, and
 * one that changes format must set formatPending_, or the change does not reach the output.
 */
#include "reports/model/rtf_to_html.h"

#include "platform/text/xml_escape.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace kuv {

namespace {

// The states of bold, italic and underline.
enum TToggle { tgOff = 0, tgToOpen = 1, tgOpen = 2, tgToClose = 3 };
// Selects the tag OpenParagraph writes next. The order matters: \pard treats any value above
// ppNormal as a list to be ended.
enum TParagraph { ppNormal = 0, ppListStart = 1, ppListItem = 2, ppAfterItem = 3, ppListEnd = 4 };
enum TAlign { alLeft = 0, alRight = 1, alCenter = 2 };

const char* const kOpenTags[] = {"<B>", "<I>", "<U>"};
const char* const kCloseTags[] = {"</B>", "</I>", "</U>"};

// Line ends end a name too: writers break lines after control words, and
// taking the break into the name would swallow the text after it.
bool EndsName(char c) {
  return uint8_t(c) < 32 || c == ' ' || c == '-' || (c >= '0' && c <= '9') || c == ';' || c == '\\' || c == '{' ||
         c == '}';
}

// Destinations whose text is no content (style names, document
// properties, list and page-style tables): skipped as a "\*" group is.
bool IsSkippedDestination(std::string_view name) {
  return name == "stylesheet" || name == "info" || name == "listtable" || name == "listoverridetable" ||
         name == "rsidtbl" || name == "pgdsctbl";
}

bool EndsRun(char c) {
  // The cast keeps accented bytes in the run: where char is signed, 0xE9 is negative and would
  // otherwise compare below 32. Any character that Emit escapes must be listed here, because Text
  // copies the rest of a run unescaped.
  return uint8_t(c) < 32 || c == '&' || c == '<' || c == '>' || c == '\\' || c == '{' || c == '}';
}

bool InParameter(char c) { return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// One object converts one document: Run does not reset the state, and in_ is only a view, so the
// caller's text must outlive the run.
class TRtfToHtml {
 public:
  static constexpr int kDefaultSize = 12;

  explicit TRtfToHtml(std::string_view rtf) : in_(rtf) {}

  std::string Run() {
    out_.reserve(in_.size() / 2);
    while (at_ < in_.size()) {
      char c = in_[at_++];
      if (uint8_t(c) < 32 && c != '\t') continue;
      if (c == '{') ++depth_;
      else if (c == '}') --depth_;
      else if (c == '\\') Control();
      else Text(c);
    }
    return out_;
  }

 private:
  // The character, then the plain run after it.
  void Text(char c) {
    Emit(c);
    const size_t start = at_;
    while (at_ < in_.size() && !EndsRun(in_[at_])) ++at_;
    out_.append(in_.substr(start, at_ - start));
  }

  void Control() {
    if (at_ >= in_.size()) return;
    char c = in_[at_];
    if (c == '\\' || c == '{' || c == '}') {
      ++at_;
      return Emit(c);
    }
    if (c == '\'') {
      ++at_;
      int high = at_ < in_.size() ? HexDigit(in_[at_++]) : 0;
      int low = at_ < in_.size() ? HexDigit(in_[at_++]) : 0;
      // For \'e9 this is 14 * 16 + 9 = 233, kept as one byte. Going through Emit means that \'26
      // still comes out as "&amp;".
      return Emit(char(high * 16 + low));
    }
    if (c == '*') {
      ++at_;
      return SkipGroup();
    }
    Word();
  }

  // Up to the "}" that closes the group the scan is in.
  void SkipGroup() {
    // Measured from the current depth: at depth 2 the scan stops once a "}" brings it to 1. An
    // absolute depth would not do, as Word swallows some braces uncounted.
    const int until = depth_ - 1;
    while (at_ < in_.size() && depth_ > until) {
      char c = in_[at_++];
      if (c == '{') ++depth_;
      else if (c == '}') --depth_;
    }
  }

  void Word() {
    size_t start = at_;
    while (at_ < in_.size() && !EndsName(in_[at_])) ++at_;
    std::string_view name = in_.substr(start, at_ - start);
    start = at_;
    while (at_ < in_.size() && InParameter(in_[at_])) ++at_;
    std::string_view parameter = in_.substr(start, at_ - start);
    wordEnd_ = at_;
    if (at_ < in_.size() && in_[at_] == ' ') ++at_;
    // Must come before the loop below. In "{\info{\title x}}" SkipGroup has to count the second
    // "{" itself; were it swallowed first, the skip would end at the inner "}".
    if (IsSkippedDestination(name)) return SkipGroup();
    // Separators after a word are swallowed, so the ";" after \blue0 does not become text. The
    // last character taken tells Apply whether \colortbl was followed by ";".
    char lastConsumed = at_ > 0 ? in_[at_ - 1] : '\0';
    while (at_ < in_.size() && (in_[at_] == ';' || in_[at_] == '{' || in_[at_] == '}')) lastConsumed = in_[at_++];
    Apply(name, parameter, lastConsumed);
  }

  // The whole text must be a number: "24" gives 24, while an empty, overflowing or mixed text such
  // as "24a" gives the fallback.
  static int Number(std::string_view text, int otherwise) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : otherwise;
  }

  void SetFontValue(int& field, int value) {
    if (value == field) return;
    field = value;
    fontChanged_ = true;
    formatPending_ = true;
  }

  void Apply(std::string_view name, std::string_view parameter, char lastConsumed) {
    if (name == "par") {
      // The break is written before the state changes, so it belongs to the paragraph that ends;
      // an empty paragraph still gets its own tag and break.
      Emit('\r');
      if (paragraph_ == ppListItem) paragraph_ = ppAfterItem;
      paragraphStarted_ = false;
    } else if (name == "tab") {
      Emit('\t');
    } else if (name == "f") {
      if (inFontTable_) FontName();
      else SetFontValue(font_, Number(parameter, 0));
    } else if (name == "plain") {
      Plain();
    } else if (name == "fs") {
      // The parameter counts half points: \fs24 gives 12, and a missing number gives 16 / 2 = 8.
      SetFontValue(size_, Number(parameter, 16) / 2);
    } else if (name == "ul" || name == "b" || name == "i") {
      formatPending_ = true;
      int& toggle = toggles_[name == "b" ? 0 : name == "i" ? 1 : 2];
      if (toggle == tgOff) toggle = tgToOpen;
    } else if (name == "cf") {
      SetFontValue(colour_, Number(parameter, 0));
    } else if (name == "qc" || name == "qr") {
      align_ = name == "qc" ? alCenter : alRight;
      paragraphStarted_ = false;
    } else if (name == "pntext") {
      paragraph_ = ppListItem;
      paragraphStarted_ = false;
      // Drops the group's literal bullet text, since "<LI>" takes its place.
      SkipGroup();
    } else if (name == "fi") {
      paragraph_ = ppListStart;
      paragraphStarted_ = false;
      Emit('\0');
    } else if (name == "pard") {
      align_ = alLeft;
      if (paragraph_ > ppNormal) paragraph_ = ppListEnd;
      paragraphStarted_ = false;
    } else if (name == "red" || name == "green" || name == "blue") {
      ColourPart(name, parameter);
    } else if (name == "deff") {
      defaultFont_ = Number(parameter, 0);
    } else if (name == "fonttbl") {
      inFontTable_ = true;
    } else if (name == "colortbl") {
      // An empty first entry is the automatic colour; storing black for it keeps \cf1 pointing at
      // the first colour defined after it.
      if (lastConsumed == ';') colours_.push_back("#000000");
    } else if (name == "deflang") {
      DefaultLanguage();
    }
  }

  // In the font table: the name after the next blank up to ";", less a
  // group inside it (an alternative name or a font's panose numbers). The
  // blank that ends "\f0" is that blank when no family word follows.
  void FontName() {
    size_t blank = in_.find(' ', wordEnd_);
    // Without a blank or a semicolon no name can be cut out, so the scan jumps to the end and the
    // conversion stops there.
    if (blank == std::string_view::npos) return void(at_ = in_.size());
    size_t semicolon = in_.find(';', blank + 1);
    if (semicolon == std::string_view::npos) return void(at_ = in_.size());
    std::string_view name = in_.substr(blank + 1, semicolon - blank - 1);
    fonts_.emplace_back(name.substr(0, name.find('{')));
    // Accounts for the "}" after the semicolon, which the jump below passes over. In "{\f0
    // Arial;}}" the second "}" marks the table's end and is left for Run to count.
    --depth_;
    if (semicolon + 2 < in_.size() && in_[semicolon + 2] == '}') inFontTable_ = false;
    at_ = std::min(semicolon + 2, in_.size());
  }

  void Plain() {
    bool closing = false;
    for (int& toggle : toggles_) {
      if (toggle == tgOpen) toggle = tgToClose;
      closing = closing || toggle == tgToClose;
    }
    if (!closing && colour_ == 0) return;
    // A colour in force ends here too, so the font is written again with
    // the automatic colour.
    if (colour_ != 0) fontChanged_ = true;
    colour_ = 0;
    formatPending_ = true;
    // Writes the closing tags now, without any text: "\b x\plain y" becomes "<P><B>x</B>y".
    Emit('\0');
  }

  void ColourPart(std::string_view name, std::string_view parameter) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02X", unsigned(Number(parameter, 255)));
    // Red starts a new text and blue stores it, so the parts must come in the order red, green,
    // blue: 192, 0, 0 gives "#C00000".
    if (name == "red") colourText_ = std::string("#") + digits;
    else colourText_ += digits;
    if (name == "blue") colours_.push_back(colourText_);
  }

  // Sets the fields directly, so this alone causes no FONT tag; the next change through
  // SetFontValue writes face, colour and size together.
  void DefaultLanguage() {
    inFontTable_ = false;
    align_ = alLeft;
    paragraph_ = ppNormal;
    paragraphStarted_ = false;
    font_ = defaultFont_;
    size_ = 3;
    colour_ = 0;
    for (int& toggle : toggles_) toggle = tgOff;
    formatPending_ = true;
  }

  void OpenParagraph() {
    for (int i = 0; i < 3; ++i) {
      // tgOpen and tgToClose both have a tag open in the output, hence the comparison by order. A
      // format still in force is closed here and reopened after the paragraph tag; one due to end
      // becomes tgOff, so WriteFormat does not close it twice.
      if (toggles_[i] > tgToOpen) out_ += kCloseTags[i];
      if (toggles_[i] == tgToClose) toggles_[i] = tgOff;
    }
    switch (paragraph_) {
      case ppNormal:
        out_ += align_ == alLeft ? "<P>" : align_ == alRight ? "<P ALIGN=\"RIGHT\">" : "<P ALIGN=\"CENTER\">";
        break;
      case ppListStart: out_ += "<UL>"; break;
      case ppListItem: out_ += "<LI>"; break;
      case ppAfterItem: out_ += "</LI>"; break;
      default:
        out_ += "</UL>";
        paragraph_ = ppNormal;
    }
    for (int i = 0; i < 3; ++i)
      if (toggles_[i] == tgOpen) out_ += kOpenTags[i];
    paragraphStarted_ = true;
  }

  void WriteFormat() {
    if (fontChanged_) {
      // An index outside its table, negative ones included, leaves the attribute out instead of
      // reading past the list.
      auto in = [](int index, const std::vector<std::string>& list) { return index >= 0 && size_t(index) < list.size(); };
      std::string face = in(font_, fonts_) ? "FACE=\"" + XmlEscaped(fonts_[size_t(font_)]) + "\"" : "";
      std::string colour = in(colour_, colours_) ? "COLOR=\"" + XmlEscaped(colours_[size_t(colour_)]) + "\"" : "";
      out_ += "<FONT " + face + " " + colour + " SIZE=\"" + std::to_string(size_) + "\">";
      fontChanged_ = false;
    }
    for (int i = 0; i < 3; ++i) {
      if (toggles_[i] == tgToOpen) {
        out_ += kOpenTags[i];
        toggles_[i] = tgOpen;
      } else if (toggles_[i] == tgToClose) {
        out_ += kCloseTags[i];
        toggles_[i] = tgOff;
      }
    }
    formatPending_ = false;
  }

  void Emit(char c) {
    if (!paragraphStarted_) OpenParagraph();
    if (formatPending_) WriteFormat();
    switch (c) {
      // Lets a caller flush the paragraph and format tags without adding a character.
      case '\0': break;
      case '\t': out_ += "<tab>"; break;
      case '\r': out_ += "<br>"; break;
      case '&': out_ += "&amp;"; break;
      case '<': out_ += "&lt;"; break;
      case '>': out_ += "&gt;"; break;
      default: out_ += c;
    }
  }

  std::string_view in_;
  size_t at_ = 0;
  std::string out_;
  int depth_ = 0;
  bool inFontTable_ = false;
  // Where the last control word's parameter ended, before its blank.
  size_t wordEnd_ = 0;
  std::vector<std::string> fonts_, colours_;
  std::string colourText_;
  // Until a "\fs", RTF's default size of 12 points: the renderers read
  // SIZE as points, and 0 would draw nothing.
  int size_ = kDefaultSize;
  int defaultFont_ = 0, font_ = 0, colour_ = 0;
  int toggles_[3] = {tgOff, tgOff, tgOff};  // bold, italic, underline
  // Takes effect only together with formatPending_, since Emit calls WriteFormat for that flag
  // alone.
  bool fontChanged_ = false;
  bool formatPending_ = true;
  int align_ = alLeft;
  int paragraph_ = ppNormal;
  bool paragraphStarted_ = false;
};

}  // namespace

std::string RtfToHtml(std::string_view rtf) { return TRtfToHtml(rtf).Run(); }

}  // namespace kuv
