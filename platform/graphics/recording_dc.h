#pragma once
// The recording back end for tests: one text line per drawing call with its
// arguments (after the origin is applied), e.g. "FillRect 0,0,10,10 brush=16777215";
// text carries its font, e.g. "font=DejaVu Sans,8,bold,italic".
// Text metrics are fixed so that tests compute positions by hand: every
// character is kCharWidth pixels wide, a line kLineHeight high.
// With a raster tee the same calls also draw there, so pixel reads answer
// real colours; without one GetPixel answers clNone.
#include <string>
#include <vector>

#include "platform/graphics/device_context.h"

namespace kuv {

class TRecordingDC : public TDeviceContext {
 public:
  static constexpr int kCharWidth = 6;
  static constexpr int kLineHeight = 13;
  static constexpr int kAscent = 10;

  explicit TRecordingDC(TDeviceContext* tee = nullptr) : tee_(tee) {}

  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  void FillRect(const TRect& rect) override;
  void Rectangle(const TRect& rect) override;
  void Line(TPoint from, TPoint to) override;
  void SetPixel(int x, int y, TColor color) override;
  TColor GetPixel(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  TPoint TextExtent(const std::string& text) override;
  void GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) override;
  void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Ellipse(const TRect& rect) override;
  void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
  void StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) override;
  void AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) override;
  void FillPath(const TPath& path, const TPathBrush& brush) override;
  void StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) override;
  int TextAscent() override { return kAscent; }
  void DrawPath(const TPath& path, bool fill, bool stroke) override;
  void ExtTextOut(int x, int y, const TRect* clip, const std::string& text, const std::vector<int>* advances) override;
  void Arc(const TRect& bounds, TPoint start, TPoint end) override;
  void Chord(const TRect& bounds, TPoint start, TPoint end) override;
  void Pie(const TRect& bounds, TPoint start, TPoint end) override;
  void SelectClipPath(std::shared_ptr<const TPath> path) override;
  TDeviceContext* Raster() override { return tee_; }

 private:
  void Record(std::string line);
  std::string Shown(const TRect& rect) const;
  std::string Shown(TPoint point) const;
  std::string Shown(const TPath& path) const;
  std::string BrushAndPen() const;
  std::string Shown(const TFontState& font) const;
  void RecordArc(const char* kind, const TRect& bounds, TPoint start, TPoint end);
  // The tee with this context's state, or nullptr.
  TDeviceContext* Tee();

  TDeviceContext* tee_;
  std::vector<std::string> calls_;
};

}  // namespace kuv
