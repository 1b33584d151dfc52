#pragma once
// TPdfContentDC: a device context whose drawing becomes the operators of a
// PDF content stream. Coordinates are device pixels at the context's
// resolution; the page's content maps them to points with y growing down.
// Clips go inside q ... Q, so that a clip that is removed or replaced is
// closed and what it replaced comes back. Pens stroke with their width in
// points (a cosmetic pen is the device's thinnest line) and a dash per
// style; texts use the fonts of the resources, each character placed by
// the advance it is given or else where the platform's replay puts it.
// Text is measured as the cairo context measures it, so that baselines and
// backgrounds land where the replay puts them; the measures are the file's
// (TPdfTextMeasures), kept from page to page.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/device_context.h"
#include "reports/rendering/pdf/pdf_resources.h"

namespace kuv {

class TPdfContentDC : public TDeviceContext {
 public:
  TPdfContentDC(TPdfResources& resources, int32_t ppi);
  ~TPdfContentDC() override;

  // The page's content: the mapping to points of a page of that height in
  // points, the drawing, every open clip closed.
  std::string PageContent(double pageHeightPoints);
  // Fills with a hatch pattern in place of the brush's colour until
  // cleared (style 0).
  void SetHatch(uint8_t style) { hatch_ = style; }
  // A JPEG file's picture stretched into rect, passed through.
  void DrawJpeg(const std::string& bytes, int32_t width, int32_t height, int32_t components, const TRect& rect);
  // What draw draws becomes one form XObject in rect.
  void DrawForm(const TRect& rect, const std::function<void()>& draw);

  void FillRect(const TRect& rect) override;
  void Rectangle(const TRect& rect) override;
  void Line(TPoint from, TPoint to) override;
  void SetPixel(int x, int y, TColor color) override;
  TColor GetPixel(int, int) override { return clNone; }
  void TextOut(int x, int y, const std::string& text) override { ExtTextOut(x, y, nullptr, text, nullptr); }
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
  int TextAscent() override;
  void DrawPath(const TPath& path, bool fill, bool stroke) override;
  void ExtTextOut(int x, int y, const TRect* clip, const std::string& text,
                  const std::vector<int>* advances) override;

 private:
  // What the stream's graphics state holds, so that equal settings are
  // not written again; forgotten at every Q.
  struct TApplied {
    std::string Fill, Stroke, Line, Font;
    bool ClipValid = false, Clipped = false, GroupOpen = false;
    TRect Clip;
    std::shared_ptr<const TPath> ClipPath;
  };

  void ApplyClip();
  // After a Q: the state is the group's start again, unknown here.
  void ForgetState() { applied_.Fill = applied_.Stroke = applied_.Line = applied_.Font = {}; }
  void Put(std::string_view operators) { content_ += operators; }
  void SetFill(TColor color);
  void SetStroke(TColor color);
  // The pen's width and dash; false for a clear pen.
  bool SetPen();
  // The brush (or the hatch) as the fill; false for a clear brush.
  bool SetBrushFill();
  void AppendPoint(double x, double y);
  // The path's figures on the surface.
  void AppendPath(const TPath& path);
  void AppendRect(const TRect& surfaceRect);
  void AppendArc(const TPathElement& arc, bool afterPoint);
  // The surface pixels of source's rectangle as an image in destRect.
  void DrawPixels(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha);
  void DrawXObject(const std::string& name, const TRect& surfaceRect);
  // A filled rectangle turned with the text: from (x, y) along the base
  // line (cos c, sin s) for width, between top and bottom below the line.
  void FillTurned(double x, double y, double c, double s, double width, double top, double bottom);
  // The PDF font and the ascent of the current font, kept for the last
  // font asked: a page draws text after text in one font.
  struct TTextFont {
    TFontState Font;
    const TPdfFonts::TFont* Pdf = nullptr;
    int Ascent = 0;
  };
  const TTextFont& TextFont();
  double SurfaceScale() const;

  TPdfResources& resources_;
  int32_t ppi_;
  std::string content_;
  TApplied applied_;
  uint8_t hatch_ = 0;
  TTextFont textFont_;
  // A text's characters as shown and their steps, kept from text to text.
  std::string shown_;
  std::vector<double> steps_;
};

}  // namespace kuv
