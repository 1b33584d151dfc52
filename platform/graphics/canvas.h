#pragma once
// TCanvas: the drawing objects of the component library (pen, brush, font)
// over a device context. Each drawing call first selects the canvas's
// objects into the context: the brush also gives the background of text
// (a clear brush draws text transparently), the font its colour.
#include <string>
#include <vector>

#include "platform/graphics/device_context.h"

namespace kuv {

enum class TBrushStyle { bsSolid, bsClear };

struct TCanvasBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TCanvasFont : TFontState {
  TColor Color = clWindowText;
  bool operator==(const TCanvasFont&) const = default;
};

class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(TDeviceContext* dc) : dc_(dc) {}

  // The context drawn on (nullptr: none; drawing then raises "Canvas does not allow drawing").
  TDeviceContext* Handle() const { return dc_; }
  void SetHandle(TDeviceContext* dc) { dc_ = dc; }
  bool HandleAllocated() const { return dc_ != nullptr; }

  TPenState Pen;
  TCanvasBrush Brush;
  TCanvasFont Font;
  TPoint PenPos() const { return penPos_; }

  void MoveTo(int x, int y) { penPos_ = {x, y}; }
  void LineTo(int x, int y);
  void FillRect(const TRect& rect);
  // A one-pixel frame in the brush's colour, inside rect.
  void FrameRect(const TRect& rect);
  void Rectangle(const TRect& rect);
  void Rectangle(int left, int top, int right, int bottom) { Rectangle(TRect{left, top, right, bottom}); }
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void Ellipse(const TRect& rect);
  void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);
  void TextOut(int x, int y, const std::string& text);
  // Text clipped to rect, drawn at (x, y).
  void TextRect(const TRect& rect, int x, int y, const std::string& text);
  // Text laid out in rect by the DT_ flags; answers its height.
  int DrawText(const std::string& text, TRect& rect, uint32_t format);
  TPoint TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).X; }
  int TextHeight(const std::string& text) { return TextExtent(text).Y; }
  // The font's ascent: from a line's top to its base line.
  int TextAscent();
  // Copies source's rectangle into dest, stretched to its size.
  void CopyRect(const TRect& dest, TDeviceContext& source, const TRect& sourceRect);
  void Draw(int x, int y, TDeviceContext& source, const TRect& sourceRect);
  // The context with the canvas's objects selected, for the context's calls
  // that the canvas does not wrap (paths, arcs, text with advances).
  TDeviceContext& Selected();

 private:
  TDeviceContext* dc_ = nullptr;
  TPoint penPos_;
};

}  // namespace kuv
