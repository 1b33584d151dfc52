/*
 * Measures characters once at a high resolution, keeps the tables per font, and derives wraps and
 * drawing advances from them. Drawing scales the widths to the target, carries the fractions from
 * character to character and hands the advances to the canvas along with the text. Wrapping stays
 * at the high resolution and converts only the final height. The work context, the advances and
 * the caches are shared by the calls, so a caller holds the lock from AcquireFontMapper until it
 * has finished with the results.
 */
#include "reports/rendering/pages/gm_font_mapper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace kuv {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The end of the word starting at start: up to and including the first CR
// or LF, or the first space with the spaces right after it.
size_t WordEnd(const std::string& text, size_t start) {
  size_t i = start;
  while (i < text.size() && !IsSeparator(text[i])) ++i;
  if (i >= text.size()) return text.size();
  // A line break character ends its word at once, so "ab\r\ncd" gives "ab\r" first.
  if (text[i] != ' ') return i + 1;
  while (i < text.size() && text[i] == ' ') ++i;
  // Trailing spaces belong to the word before them, so they count in its width and the next line
  // does not start with them.
  return i;
}

// Where the word after the one ending at end starts: the first character
// that is no separator, or the one right after a line feed; right at end
// when the text runs out before either (trailing separators are words).
size_t NextWordStart(const std::string& text, size_t end) {
  if (end > 0 && text[end - 1] == '\n') return end;
  for (size_t j = end; j < text.size(); ++j) {
    // Steps over the line feed of a CR LF pair whose CR ended the word: in "ab\r\ncd" the search
    // from 3 answers 4, the start of "cd".
    if (text[j] == '\n') return j + 1;
    if (!IsSeparator(text[j])) return j;
  }
  return end;
}

// The zero character keeps a name that ends in digits apart from the size. The last character is
// the style, 0 to 3, so bold italic at 10 points ends in "103". Underline, strike-out and
// resolution are left out; fonts that differ only in these share one width table.
std::string FontKey(const TCanvasFont& font) {
  return font.Name + '\0' + std::to_string(font.Points) + char('0' + font.Bold + 2 * font.Italic);
}

uint8_t StyleByte(const TCanvasFont& font) {
  return uint8_t(font.Bold | (font.Italic << 1) | (font.Underline << 2) | (font.StrikeOut << 3));
}

// A local static is made on first use, so the lock is ready even for callers that run during
// static initialisation.
std::mutex& MapperLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// One pixel is enough, as this context only measures and is never drawn on.
TGmFontMapper::TGmFontMapper() : work_(1, 1) {}

TCairoDC& TGmFontMapper::Work(const TCanvasFont& font) {
  TFontState& state = work_.State().Font;
  state = font;
  // Set after the copy, which would otherwise bring in the font's own resolution and angle.
  // Without an angle the text is measured along its baseline.
  state.PixelsPerInch = kResolution;
  state.Escapement = 0;
  return work_;
}

const std::vector<int>& TGmFontMapper::CharacterWidths(const TCanvasFont& font) {
  std::vector<int>& widths = characterWidths_[FontKey(font)];
  if (widths.empty()) {
    TCairoDC& work = Work(font);
    widths.resize(256);
    // Starts at 1, so the zero character keeps width 0. Each byte counts as one character.
    for (int c = 1; c < 256; ++c) widths[c] = work.TextExtent(std::string(1, char(c))).X;
  }
  return widths;
}

const TGmFontMapper::TScaledWidths& TGmFontMapper::ScaledWidths(const TCanvasFont& font, int32_t ppi) {
  std::string key = FontKey(font);
  // Only one scaled table is kept; asking for another font or resolution overwrites it, along with
  // what earlier references show.
  if (scaled_.Ppi == ppi && scaled_.FontKey == key && !scaled_.Whole.empty()) return scaled_;
  const std::vector<int>& measured = CharacterWidths(font);
  scaled_ = {std::move(key), ppi, std::vector<int>(256), std::vector<Extended>(256)};
  for (int c = 0; c < 256; ++c) {
    // A width of 4001 at 96 pixels per inch is 4001 / 7200 x 96 = 53.35 pixels, kept as 53 and
    // about 0.35.
    Extended a = Extended(measured[c]) / kResolution * ppi;
    Extended whole = std::trunc(a);
    scaled_.Whole[c] = int(whole);
    scaled_.Fraction[c] = a - whole;
  }
  return scaled_;
}

namespace {

// The whole pixels of a character's advance with the fractions carried so
// far: once their sum passes 1 the character takes the whole pixels the sum
// rounds to (halves to even) and the sum loses just those, so positions
// never drift; the sum may go below 0. The sum lies in (1, 2) then: each
// step adds less than 1 to at most 1, and rounding leaves at most a half.
int CarriedAdvance(int whole, Extended fraction, Extended& fractions) {
  fractions += fraction;
  if (fractions <= 1) return whole;
  // With a fraction of 0.8 each, the second character brings the sum to 1.6, takes 2 extra pixels
  // and leaves -0.4. The third reaches 0.4 and takes none; the fourth reaches 1.2, takes 1 and
  // leaves 0.2.
  const int carried = fractions >= Extended(1.5) ? 2 : 1;
  fractions -= carried;
  return whole + carried;
}

}  // namespace

void TGmFontMapper::MapWidths(const TCanvasFont& font, const std::string& text, int32_t ppi) {
  const TScaledWidths& scaled = ScaledWidths(font, ppi);
  widths_.assign(text.size(), 0);
  Extended fractions = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = uint8_t(text[i]);
    widths_[i] = CarriedAdvance(scaled.Whole[c], scaled.Fraction[c], fractions);
  }
}

void TGmFontMapper::MapScreenWidths(const TCanvasFont& font, const std::string& text) {
  TFontState& state = work_.State().Font;
  state = font;
  state.PixelsPerInch = kScreenPpi;
  state.Escapement = 0;
  int64_t screen = 0;
  // Must be summed before the exact widths are asked for: on a cache miss CharacterWidths sets the
  // same work context to the mapper resolution.
  for (int width : work_.CharacterWidths(text)) screen += width;
  const std::vector<int>& exact = CharacterWidths(font);
  int64_t measured = 0;
  for (char c : text) measured += exact[uint8_t(c)];
  // With 48 screen pixels, a 600 pixel per inch font and exact widths summing to 3750, the target
  // is 48 x 600 / 96 = 300 pixels and the scale 300 / 3750 = 0.08. Text without any width, such as
  // an empty one, gets 0, which avoids a division by zero.
  const Extended scale = measured > 0 ? Extended(screen) * font.PixelsPerInch / kScreenPpi / measured : 0;
  widths_.assign(text.size(), 0);
  Extended fractions = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Extended advance = exact[uint8_t(text[i])] * scale, whole = std::trunc(advance);
    widths_[i] = CarriedAdvance(int(whole), advance - whole, fractions);
  }
}

void TGmFontMapper::TextOutScreen(TCanvas& canvas, int x, int y, const std::string& text, const TRect* clip) {
  // On the screen, the screen's own layout.
  if (canvas.Font.PixelsPerInch == kScreenPpi) return canvas.Selected().ExtTextOut(x, y, clip, text, nullptr);
  // Replaces widths_, whereas the screen path above leaves the advances of the text mapped before.
  MapScreenWidths(canvas.Font, text);
  canvas.Selected().ExtTextOut(x, y, clip, text, &widths_);
}

int TGmFontMapper::ScreenTextWidth(const TCanvasFont& font, const std::string& text) {
  MapScreenWidths(font, text);
  int64_t total = 0;
  for (int width : widths_) total += width;
  // Summed in 64 bits and capped, so a very long text cannot overflow the int.
  return int(std::min<int64_t>(total, INT_MAX));
}

TGmExtPoint TGmFontMapper::MeasureText(TCanvas& canvas, const std::string& text) {
  TPoint extent = Work(canvas.Font).TextExtent(text);
  // An extent of 1200 becomes 1200 / 7200, a sixth of an inch.
  return {Extended(extent.X) / kResolution, Extended(extent.Y) / kResolution};
}

void TGmFontMapper::TextOutMapped(TCanvas& canvas, int x, const std::string& text, const TRect* clip, int y) {
  MapWidths(canvas.Font, text, canvas.Font.PixelsPerInch);
  canvas.Selected().ExtTextOut(x, y, clip, text, &widths_);
}

int TGmFontMapper::LineHeight(const TCanvasFont& font) {
  char key[512];
  snprintf(key, sizeof key, "%s-%d-%d-%d", font.Name.c_str(), font.Points, StyleByte(font), kResolution);
  auto found = lineHeights_.find(key);
  if (found != lineHeights_.end()) return found->second;
  // The sample has a capital and a descender; the result is kept under a key that includes all
  // four style bits.
  return lineHeights_[key] = Work(font).TextExtent("Ag").Y;
}

TGmFontMapper::TFontMetrics TGmFontMapper::Metrics(const TCanvasFont& font) {
  // The size check covers the first call, when nothing is kept yet.
  if (lastMetrics_ < metrics_.size() && metrics_[lastMetrics_].first == font) return metrics_[lastMetrics_].second;
  auto found = std::find_if(metrics_.begin(), metrics_.end(), [&](const auto& kept) { return kept.first == font; });
  if (found == metrics_.end()) {
    // Drops the entry added first, even if it was used recently. Callers hold copies of the
    // metrics, so erasing does not disturb them.
    if (metrics_.size() == kKeptMetrics) metrics_.erase(metrics_.begin());
    // The width tables never move: a kept pointer stays good.
    found = metrics_.emplace(metrics_.end(), font, TFontMetrics{LineHeight(font), &CharacterWidths(font)});
  }
  lastMetrics_ = size_t(found - metrics_.begin());
  return found->second;
}

int TGmFontMapper::TFontMetrics::TextHeight(const std::string& text) const {
  // An empty text counts as one line, and a text ending in a line feed counts the empty line after
  // it.
  return LineHeight * int(1 + std::count(text.begin(), text.end(), '\n'));
}

int TGmFontMapper::TFontMetrics::TextWidth(std::string_view text) const {
  int64_t total = 0;
  // Plain sums without kerning, so the widths of two pieces add up to the width of both joined;
  // WrapText relies on this when it adds a word to a line.
  for (char c : text) total += (*Widths)[uint8_t(c)];
  return int(std::min<int64_t>(total, INT_MAX));
}

int32_t TGmFontMapper::WrapText(const std::string& text, const TCanvasFont& font, int32_t& lastIndex,
                                std::string& wrapped, bool measure, const TRect& rect, int32_t ppi, bool wordBreak) {
  // At 96 pixels per inch the scale is 75, so a box 100 pixels wide offers 7500 units.
  const Extended scale = Extended(kResolution) / ppi;
  const Extended available = scale * rect.Width(), availableHeight = scale * rect.Height();
  auto toTarget = [&](int pixels) { return measure ? int32_t(std::lrint(pixels / scale)) : 0; };

  const TFontMetrics metrics = Metrics(font);
  const int singleHeight = metrics.LineHeight;
  const bool fits = !wordBreak || metrics.TextWidth(text) <= available;
  // Nothing to break: the text goes back unchanged and counts as fully taken, without a look at
  // the box height.
  if (text.find('\r') == std::string::npos && (fits || !wordBreak)) {
    wrapped = text;
    lastIndex = int32_t(text.size());
    return toTarget(singleHeight);
  }

  std::string result, line;
  bool afterReturn = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = WordEnd(text, pos);
    std::string word = text.substr(pos, end - pos);
    // With 7500 available, a line of 5000 and a word of 3000 make 8000, so the word has to start a
    // new line.
    bool tooWide = wordBreak && metrics.TextWidth(line) + metrics.TextWidth(word) > available;
    if ((tooWide || afterReturn) && available > 0) {
      // A word wider than the whole box is not split: it joins the current line and runs over the
      // edge. Its position is advanced here, so the loop moves on.
      bool wordAlone = metrics.TextWidth(word) > available;
      if (wordAlone) line += word;
      result += line;
      if (!afterReturn) result += "\r\n";
      line.clear();
      if (wordAlone) {
        afterReturn = word.back() == '\r';
        pos = NextWordStart(text, end);
        word.clear();
      }
      // The result already ends in a break, so its height includes the line to come: with lines of
      // 1200 and a box of 3000, the second break gives 3600 and stops after two lines. A box
      // height of 0 sets no limit. A word not yet placed keeps pos at its start, which becomes
      // lastIndex.
      if (measure && rect.Height() > 0 && metrics.TextHeight(result) > availableHeight) break;
      // The overlong word is already placed, and word.back() below needs a word that is not empty.
      if (word.empty()) continue;
    }
    line += word;
    afterReturn = word.back() == '\r';
    pos = NextWordStart(text, end);
  }
  lastIndex = int32_t(pos);
  result += line;
  // Stopping at the height limit, or ending on an overlong word, leaves a break with no line after
  // it; it is removed so that the height does not count it.
  if (line.empty() && result != "\r" && result.size() >= 2 && result.compare(result.size() - 2, 2, "\r\n") == 0)
    result.resize(result.size() - 2);
  wrapped = result;
  return measure ? toTarget(metrics.TextHeight(result)) : 0;
}

TGmFontMapper& AcquireFontMapper() {
  // Locked before the static below, and still held on return. The mutex is not recursive, so a
  // thread that holds the mapper must not acquire it again.
  MapperLock().lock();
  static TGmFontMapper mapper;
  return mapper;
}

// Has to run on the thread that acquired the mapper, as a std::mutex requires; references to its
// tables or advances are not to be used afterwards.
void ReleaseFontMapper() { MapperLock().unlock(); }

}  // namespace kuv
