#pragma once
// The device context (HDC): a drawing target with the platform's pixel rules
// and a stack of drawing state. A filled rectangle covers [Left, Right) x
// [Top, Bottom), a one-pixel outline lies inside its bounds and a line leaves
// out its end point. Back ends (cairo, recording) implement the primitives.
#include <string>
#include <vector>

#include "platform/controls/rect.h"
#include "platform/graphics/color.h"

namespace kuv {

enum class TPenStyle { psSolid, psDot, psClear };
enum class TBkMode { bmTransparent, bmOpaque };

struct TPenState {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

struct TBrushState {
  TColor Color = clWhite;
  bool Clear = false;
};

struct TFontState {
  std::string Name = "DejaVu Sans";
  int Points = 8;  // at 96 pixels per inch
  bool Bold = false;
  bool Italic = false;
};

struct TDrawState {
  TPenState Pen;
  TBrushState Brush;
  TFontState Font;
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  TBkMode BkMode = TBkMode::bmOpaque;
  TPoint Origin;  // added to every coordinate
  TPoint PenPos;
  bool Clipped = false;
  TRect Clip;  // in surface coordinates, when Clipped
};

class TDeviceContext {
 public:
  virtual ~TDeviceContext() = default;

  TDrawState& State() { return state_; }
  const TDrawState& State() const { return state_; }
  // Saves the drawing state; RestoreDC brings back the last saved one (a
  // restore without a save changes nothing and answers false).
  void SaveDC() { saved_.push_back(state_); }
  bool RestoreDC();

  // Narrows the clip to rect (in the current coordinates).
  void IntersectClipRect(const TRect& rect);

  void MoveTo(int x, int y) { state_.PenPos = {x, y}; }
  // Draws with the pen from the pen position up to, not including, (x, y).
  void LineTo(int x, int y);

  virtual void FillRect(const TRect& rect) = 0;       // with the brush
  virtual void Rectangle(const TRect& rect) = 0;      // brush inside, pen outline inside the bounds
  virtual void Line(TPoint from, TPoint to) = 0;      // end point left out
  virtual void SetPixel(int x, int y, TColor color) = 0;
  virtual TColor GetPixel(int x, int y) = 0;          // clNone outside the surface
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual TPoint TextExtent(const std::string& text) = 0;
  // Linear gradient from colour1 to colour2, left to right or top to bottom.
  virtual void GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) = 0;
  // Copies the source's pixels of sourceRect (source coordinates) with their
  // top-left corner to dest; a plain copy, as the platform's block transfer.
  virtual void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) = 0;
  // The surface whose pixels this context shows (nullptr: none).
  virtual TDeviceContext* Raster() { return this; }

 private:
  TDrawState state_;
  std::vector<TDrawState> saved_;
};

}  // namespace kuv
