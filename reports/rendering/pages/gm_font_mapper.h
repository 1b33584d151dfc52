#pragma once
// TGmFontMapper: measures, wraps and places text with character widths
// taken at a fixed high resolution (7200 pixels per inch) and scaled to the
// target, so that text lands in the same place on every device. One mapper
// serves the process: every use lies between AcquireFontMapper and
// ReleaseFontMapper (one lock).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_units.h"

namespace kuv {

class TGmFontMapper {
 public:
  // The resolution widths are measured at: the operating system here is
  // neither of the two older ones that took 3600.
  static constexpr int32_t kResolution = 7200;
  // The resolution a page's texts are laid out at: the screen's.
  static constexpr int32_t kScreenPpi = 96;

  TGmFontMapper();

  // The text's width and height in inches, in the canvas font.
  TGmExtPoint MeasureText(TCanvas& canvas, const std::string& text);
  // The text at (x, y) in the canvas font, one clipped call (no clip when
  // clip is nullptr), each character advanced by its mapped width.
  void TextOutMapped(TCanvas& canvas, int x, const std::string& text, const TRect* clip, int y);
  // The text at (x, y) as wide as the screen lays it out (kerned, advances
  // hinted to whole pixels at kScreenPpi), scaled to the canvas font's
  // resolution: a page's texts keep their screen proportions, and so their
  // places and line ends, at every density. Off the screen the characters
  // share that width by the face's exact widths (fractions carried), which
  // spaces letters evenly where the screen's hinting would not.
  void TextOutScreen(TCanvas& canvas, int x, int y, const std::string& text, const TRect* clip);
  // The width TextOutScreen draws the text with; its advances are then
  // Widths(), to draw the text with once placed.
  int ScreenTextWidth(const TCanvasFont& font, const std::string& text);
  // The per-character advances of the last mapped text.
  const std::vector<int>& Widths() const { return widths_; }
  // The text wrapped into rect's width at ppi: CR LF between lines, words
  // broken at spaces when wordBreak. Answers the wrapped text's height in
  // pixels at ppi (0 unless measure); lastIndex is how far the text was taken.
  int32_t WrapText(const std::string& text, const TCanvasFont& font, int32_t& lastIndex, std::string& wrapped,
                   bool measure, const TRect& rect, int32_t ppi, bool wordBreak);

 private:
  // The work context with font at the mapper resolution.
  TCairoDC& Work(const TCanvasFont& font);
  // Widths of the 256 characters at the mapper resolution, per font.
  const std::vector<int>& CharacterWidths(const TCanvasFont& font);
  // The advances at ppi of each character: scaled widths with their
  // fractions carried (halves to even).
  void MapWidths(const TCanvasFont& font, const std::string& text, int32_t ppi);
  // The advances of the text at the font's resolution: its exact widths
  // scaled to its screen layout's width.
  void MapScreenWidths(const TCanvasFont& font, const std::string& text);
  // At the mapper resolution: the height of one line, cached per font.
  int LineHeight(const TCanvasFont& font);
  // What wrapping asks of a font, kept for the last font asked: a report
  // wraps cell after cell in one font, and each key lookup costs more than
  // the wrap of a short text.
  struct TFontMetrics {
    int LineHeight = 0;
    const std::vector<int>* Widths = nullptr;
    // One line height per line, as the platform's text layout measures it.
    int TextHeight(const std::string& text) const;
    // The sum of the characters' widths, so that wrapping agrees with mapped output.
    int TextWidth(std::string_view text) const;
  };
  TFontMetrics Metrics(const TCanvasFont& font);

  // The 256 widths of the last font mapped, scaled to the last resolution:
  // whole pixels and fractions.
  struct TScaledWidths {
    std::string FontKey;
    int32_t Ppi = 0;
    std::vector<int> Whole;
    std::vector<Extended> Fraction;
  };
  const TScaledWidths& ScaledWidths(const TCanvasFont& font, int32_t ppi);

  TCairoDC work_;
  std::vector<int> widths_;
  TScaledWidths scaled_;
  std::map<std::string, int> lineHeights_;
  // The metrics of the fonts measured last: a table's rows take turns with a
  // few fonts, and finding a font's tables again costs a key and two searches.
  static constexpr size_t kKeptMetrics = 16;
  std::vector<std::pair<TCanvasFont, TFontMetrics>> metrics_;
  size_t lastMetrics_ = 0;  // the one found last: a row's cells mostly share one
  std::unordered_map<std::string, std::vector<int>> characterWidths_;
};

// Enters the mapper's lock (creating the mapper on first use); every
// Acquire is paired with one Release.
TGmFontMapper& AcquireFontMapper();
void ReleaseFontMapper();

// Acquires the mapper for one scope.
class TFontMapperUse {
 public:
  TFontMapperUse() : mapper_(AcquireFontMapper()) {}
  ~TFontMapperUse() { ReleaseFontMapper(); }
  TFontMapperUse(const TFontMapperUse&) = delete;
  TFontMapperUse& operator=(const TFontMapperUse&) = delete;
  TGmFontMapper* operator->() { return &mapper_; }

 private:
  TGmFontMapper& mapper_;
};

}  // namespace kuv
