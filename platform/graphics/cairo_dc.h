#pragma once
// The cairo back end: draws into a 32-bit image surface (white when made),
// text through pango at 96 ppi, written out as PNG. Aliased primitives keep
// the platform's pixel rules.
#include <memory>

#include "platform/graphics/device_context.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kuv {

class TCairoDC : public TDeviceContext {
 public:
  // Sizes below 0 or above 32768 raise "Invalid bitmap size".
  TCairoDC(int width, int height);
  ~TCairoDC() override;
  TCairoDC(const TCairoDC&) = delete;
  TCairoDC& operator=(const TCairoDC&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SavePng(const std::string& path);
  // A context over the picture of a PNG file; raises when it cannot be read.
  static std::unique_ptr<TCairoDC> LoadPng(const std::string& path);

  void FillRect(const TRect& rect) override;
  void Rectangle(const TRect& rect) override;
  void Line(TPoint from, TPoint to) override;
  void SetPixel(int x, int y, TColor color) override;
  TColor GetPixel(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  TPoint TextExtent(const std::string& text) override;
  void GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) override;
  // The source's raster must be a cairo surface.
  void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) override;

 private:
  void FillArea(const TRect& rect, TColor color);  // in surface coordinates
  void ApplyClip();
  void PlotPen(int x, int y);

  int width_;
  int height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace kuv
