#pragma once
// The cairo back end: draws into a 32-bit image surface (white when made),
// text through pango at 96 ppi, written out as PNG. Aliased primitives keep
// the platform's pixel rules.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/graphics/device_context.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace kuv {

class TCairoDC : public TDeviceContext {
 public:
  // Sizes below 0 or above 32768 raise "Invalid bitmap size". A transparent
  // bitmap starts with every pixel at alpha 0, to be blended later.
  TCairoDC(int width, int height, bool transparent = false);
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
  std::unique_ptr<TDeviceContext> CreateCompatibleBitmap(int width, int height) override;
  void GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) override;
  // The source's raster must be a cairo surface.
  void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Ellipse(const TRect& rect) override;
  void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
  void StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) override;
  void AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) override;
  void FillPath(const TPath& path, const TPathBrush& brush) override;
  void StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) override;
  int TextAscent() override;
  void DrawPath(const TPath& path, bool fill, bool stroke) override;
  void ExtTextOut(int x, int y, const TRect* clip, const std::string& text, const std::vector<int>* advances) override;
  // The pixels each character of text takes along its line, as TextOut
  // places them (kerning with the next character included).
  std::vector<int> CharacterWidths(const std::string& text);
  // The pixels that filling the path (width 0) or stroking it width wide
  // touches, in the context's coordinates (empty when none).
  TRect InkBox(const TPath& path, double width);
  // The outline of text at (x, y) in the state's font: moves, lines,
  // curves and closes.
  TPath TextOutline(double x, double y, const std::string& text);
  // The alpha of a pixel (0 outside the surface).
  uint8_t GetAlpha(int x, int y);
  // The surface's pixels, row after row without padding (Width() words a
  // row): premultiplied 0xAARRGGBB. Writers call PixelsChanged afterwards.
  uint32_t* Pixels();
  void PixelsChanged();

 private:
  void FillArea(const TRect& rect, TColor color);  // in surface coordinates
  void ApplyClip();
  // Logical coordinates on cr_: the origin and the mapping mode.
  void ApplyMapping();
  void FillPixels(TRect rect, TColor color);
  // One surface pixel in logical units (the smaller scale's).
  double DevicePixel() const;
  void PlotPen(int x, int y);
  // Fills with the brush, then strokes with the pen inset by half its width,
  // the shape that makePath(inset) traces; aliased.
  template <class MakePath>
  void FillAndFrame(MakePath makePath);
  void AddPath(const TPath& path);
  // The state's pen on cr_: width, dashes, ends and joins.
  void SetPenStroke();
  // Paints source's sourceRect scaled into destRect with op.
  void Transfer(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, int op, uint8_t alpha);
  // Copies source's pixels from `from` into `to` (surface coordinates) when
  // they can be written directly; false when cairo must do it.
  bool CopyPixels(TCairoDC& source, TPoint from, TRect to);
  // The 32-bit pixel in surface coordinates (0 outside).
  uint32_t Argb(int x, int y);
  // The text context of the surface at 96 ppi, made on first use and kept:
  // making one per text was most of the cost of drawing words one by one.
  PangoContext* TextContext();
  // The laid-out text in the state's font, owned by the context: short
  // texts are kept (a few hundred at most), since the words of a page recur.
  PangoLayout* TextLayout(const std::string& text);
  // Keeps the layout as the last one answered, and answers it.
  PangoLayout* Remembered(PangoLayout* layout, const TFontState& font, const std::string& text);
  // The text laid out once as one line, each character starting its
  // advance after the one before it (the caller frees the layout).
  PangoLayout* AdvancedLayout(const std::string& text, const std::vector<int>& advances);

  int width_;
  int height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoContext* text_ = nullptr;
  std::unordered_map<std::string, PangoLayout*> layouts_;
  PangoLayout* longLayout_ = nullptr;
  // The layout TextLayout answered last, with its font and text: a text is
  // usually measured and then drawn, and the second look-up needs no key.
  PangoLayout* lastLayout_ = nullptr;
  TFontState lastFont_;
  std::string lastText_;
  // The clip last set on cr_ (outside any cairo_save), so that drawing
  // calls under an unchanged clip do not reset and rebuild it.
  struct TAppliedClip {
    bool Valid = false;
    bool Clipped = false;
    TRect Clip;
    std::shared_ptr<const TPath> Path;
  } appliedClip_;
};

}  // namespace kuv
