#pragma once
// The context of TMetafile::NewCanvas: each drawing call becomes enhanced-
// metafile records (emf_format.h), preceded by the records that bring the
// metafile's pen, brush, font, text colours, clip and mapping mode to the
// context's state. Drawing is written in logical units under the mapping's
// records; the clip and pixels painted here are written in surface units,
// under the text mode, so that they land exactly where they were set.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/device_context.h"

namespace kuv {

class TEmfCanvas : public TDeviceContext {
 public:
  // Each record's type and its fields after the type and size.
  using TSink = std::function<void(uint32_t type, const std::string& fields)>;
  explicit TEmfCanvas(TSink sink) : sink_(std::move(sink)) {}

  void FillRect(const TRect& rect) override;
  void Rectangle(const TRect& rect) override;
  void Ellipse(const TRect& rect) override;
  void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Line(TPoint from, TPoint to) override;
  void SetPixel(int x, int y, TColor color) override;
  TColor GetPixel(int, int) override { return clNone; }
  void TextOut(int x, int y, const std::string& text) override { ExtTextOut(x, y, nullptr, text, nullptr); }
  void ExtTextOut(int x, int y, const TRect* clip, const std::string& text, const std::vector<int>* advances) override;
  TPoint TextExtent(const std::string& text) override { return Measure().TextExtent(text); }
  int TextAscent() override { return Measure().TextAscent(); }
  void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) override;
  void StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) override;
  void AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) override;
  void GradientFill(const TRect&, TColor, TColor, bool) override;
  // Paths of one opaque colour become path records (text as its outline);
  // gradients and translucent paths are recorded as the pixels cairo paints,
  // blended by their alpha.
  void FillPath(const TPath& path, const TPathBrush& brush) override;
  void StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) override;
  void DrawPath(const TPath& path, bool fill, bool stroke) override;

 private:
  void Emit(uint32_t type, const std::string& fields) { sink_(type, fields); }
  // Brings the metafile's objects and modes to the state (a clear pen with nullPen).
  void Sync(bool nullPen = false);
  // The clip, then the mapping of the context's logical units.
  void SyncPlacement();
  void SyncMapping(const TMapping& wanted);
  // The mapping the metafile records for the state: the context's origin
  // joins the viewport origin when the mapping scales, and is added to the
  // coordinates (Shift) when it does not, as it always was. An isotropic
  // mapping is written as the anisotropic one of its extents, which a player
  // need not work out again.
  TMapping Recorded() const;
  TPoint Shift() const { return State().Mapping.Scaled() ? TPoint{} : State().Origin; }
  void SyncObject(std::string& current, uint32_t& slot, uint32_t firstSlot, uint32_t createType,
                  const std::string& fields, uint32_t stock);
  void SyncClip();
  // The path's figures as records; offset moves them (the context's origin).
  void EmitFigures(const TPath& path, TPoint offset);
  void EmitPath(const TPath& path, TPoint offset);
  // pixels (premultiplied) blended over at (surface coordinates).
  void EmitAlphaBlend(TCairoDC& pixels, const TRect& at);
  // The pixels paint(raster) gives where the path is filled (strokeWidth 0)
  // or stroked, as one alpha-blend record.
  template <class Paint>
  void EmitPainted(const TPath& path, double strokeWidth, Paint paint);
  TRect Placed(const TRect& r) const { return r.Offset(Shift().X, Shift().Y); }
  TPoint Placed(TPoint p) const { return {p.X + Shift().X, p.Y + Shift().Y}; }
  TCairoDC& Measure();

  TSink sink_;
  std::unique_ptr<TCairoDC> measure_;
  // What the metafile has selected: the creation fields (empty: a stock object).
  std::string pen_ = "?", brush_ = "?", font_ = "?";
  uint32_t penSlot_ = 0, brushSlot_ = 0, fontSlot_ = 0;
  int64_t textColor_ = -1, bkColor_ = -1, bkMode_ = -1;
  std::string clip_ = "none";
  TMapping mapping_;  // what the metafile's records have set
  // The state the objects and the clip were last brought to: the same state
  // again needs neither their fields built nor compared.
  struct TSyncedObjects {
    TPenState Pen;
    bool NoPen;
    TBrushState Brush;
    TFontState Font;
    // Both give the same pen record, the same brush record.
    bool SamePen(const TSyncedObjects& other) const;
    bool SameBrush(const TSyncedObjects& other) const;
  };
  struct TSyncedClip {
    bool Clipped;
    TRect Clip;
    // Held, so that no other path takes its address while it is the one set.
    std::shared_ptr<const TPath> ClipPath;
    bool SameRecords(const TSyncedClip& other) const;
  };
  // Brings to state each object whose record differs from the synced
  // state's (all of them when none was synced); state is then the synced one.
  void SyncObjects(const TSyncedObjects& state);
  std::optional<TSyncedObjects> syncedObjects_;
  std::optional<TSyncedClip> syncedClip_;
};

}  // namespace kuv
