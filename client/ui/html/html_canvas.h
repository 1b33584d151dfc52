#pragma once
// What the HTML-subset renderer draws through and where it takes variables
// from. The renderer needs nothing else of the drawing layer, so the same
// layout runs on a screen canvas and on the report renderer's page canvas.
#include <string>

#include "platform/controls/rect.h"
#include "platform/graphics/canvas.h"

namespace kuv {

class Variant;

// The text metrics the renderer reads of the current font.
struct TTextMetric {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
};

// Operations in slot order.
class IHTMLRendererCanvas {
 public:
  virtual ~IHTMLRendererCanvas() = default;
  // Draws from now on with a copy of font.
  virtual void SetFont(const TCanvasFont& font) = 0;
  // The current font; the renderer changes its name, style, colour and size in place.
  virtual TCanvasFont& GetFont() = 0;
  virtual void GetTextMetrics(TTextMetric& metrics) = 0;
  virtual void TextExtent(const std::string& text, TPoint& size) = 0;
  // Draws text with its top-left corner at (x, y).
  virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
};

// A source of the values of "${name}" words.
class IHTMLVariables {
 public:
  virtual ~IHTMLVariables() = default;
  // Raises when there is no such variable.
  virtual void GetValue(const std::string& name, Variant& value) = 0;
};

}  // namespace kuv
