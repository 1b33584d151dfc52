/*
 * Turns drawing calls into metafile records and hands them to the sink. A drawing method first
 * syncs clip and mapping, and where it needs them the pen, brush, font and text modes, then builds
 * its own fields and emits them. The sync methods compare the context's state with members that
 * mirror what the records have set so far, and write just the differences. Those mirrors must
 * therefore change together with the records, or later drawing comes out under stale settings.
 * Paths take one of two ways: path records, or pixels painted on a raster and blended.
 */
#include "platform/graphics/emf_canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/emf_format.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/picture_bytes.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// The first of two neighbouring handles for each kind of object: pens use 1 and 2, brushes 3 and
// 4, fonts 5 and 6. The values must stay at least two apart.
constexpr uint32_t kPenSlot = 1, kBrushSlot = 3, kFontSlot = 5;
constexpr uint32_t kClipAnd = 1;
constexpr int kFaceNameUnits = 32;

// Rounds to the nearest whole unit rather than cutting off, so 9.7 becomes 10 and -0.6 becomes -1.
void WritePoint(TPictureWriter& out, double x, double y) {
  out.I32(int32_t(std::lrint(x)));
  out.I32(int32_t(std::lrint(y)));
}

// Writes the bit pattern of the float, not its value turned into an integer; memcpy reads it
// without breaking the aliasing rules.
void WriteFloat(TPictureWriter& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  out.U32(bits);
}

// The box is inclusive: Right and Bottom are the largest coordinates themselves, not one past
// them. An empty list returns early, as the inverted start values would otherwise come out as the
// box.
TRect BoundsOf(const std::vector<TPoint>& points) {
  if (points.empty()) return {};
  TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const TPoint& p : points) {
    box.Left = std::min(box.Left, p.X);
    box.Top = std::min(box.Top, p.Y);
    box.Right = std::max(box.Right, p.X);
    box.Bottom = std::max(box.Bottom, p.Y);
  }
  return box;
}

uint32_t Rgb(TColor color) { return uint32_t(ColorToRGB(color)) & 0xFFFFFF; }

uint32_t PenStyle(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash: return emf::kPsDash;
    case TPenStyle::psDot: return emf::kPsDot;
    case TPenStyle::psDashDot: return emf::kPsDashDot;
    case TPenStyle::psDashDotDot: return emf::kPsDashDotDot;
    case TPenStyle::psClear: return emf::kPsNull;
    case TPenStyle::psSolid: break;
  }
  return emf::kPsSolid;
}

// The creation fields of a pen after its handle, and the record that takes them.
std::string PenFields(const TPenState& pen, uint32_t& createType) {
  TPictureWriter out;
  if (!pen.Geometric) {
    createType = emf::kCreatePen;
    out.U32(PenStyle(pen.Style));
    out.I32(pen.Width);
    out.I32(0);
    out.U32(Rgb(pen.Color));
    return out.Out();
  }
  createType = emf::kExtCreatePen;
  // Indexed by the enum's value, so these two tables must keep the order in which TPenCap and
  // TPenJoin declare their members.
  static const uint32_t kCaps[] = {emf::kPsEndcapRound, emf::kPsEndcapSquare, emf::kPsEndcapFlat};
  static const uint32_t kJoins[] = {emf::kPsJoinRound, emf::kPsJoinBevel, emf::kPsJoinMiter};
  for (int i = 0; i < 4; ++i) out.U32(0);  // no brush bitmap
  out.U32(emf::kPsGeometric | PenStyle(pen.Style) | kCaps[int(pen.Cap)] | kJoins[int(pen.Join)]);
  out.U32(uint32_t(pen.Width));
  out.U32(0);  // a solid brush
  out.U32(Rgb(pen.Color));
  out.U32(0);
  out.U32(0);  // no style entries
  return out.Out();
}

std::string FontFields(const TFontState& font) {
  TPictureWriter out;
  // Points become pixels, negated because a negative height means the character height: 10 points
  // at 96 pixels per inch give 13.33 and are written as -13.
  out.I32(-int32_t(std::lrint(double(font.Points) * font.PixelsPerInch / 72)));
  out.I32(0);
  out.I32(font.Escapement);
  out.I32(font.Escapement);
  out.I32(font.Bold ? 700 : 400);
  out.U8(font.Italic);
  out.U8(font.Underline);
  out.U8(font.StrikeOut);
  out.U8(1);  // the default character set
  out.U32(0);
  // The name field has a fixed 32 units. Cutting at 31 leaves room for a closing zero even after a
  // long name, and resize fills the rest with zeros.
  std::u16string face = Cp1252ToUtf16(font.Name).substr(0, kFaceNameUnits - 1);
  face.resize(kFaceNameUnits, u'\0');
  for (char16_t unit : face) out.U16(uint16_t(unit));
  return out.Out();
}

}  // namespace

// Two absent pens are the same whatever their colour or width, since both select the stock null
// pen.
bool TEmfCanvas::TSyncedObjects::SamePen(const TSyncedObjects& other) const {
  const TPenState& a = Pen;
  const TPenState& b = other.Pen;
  return NoPen == other.NoPen && (NoPen || (a.Color == b.Color && a.Width == b.Width && a.Style == b.Style &&
                                            a.Geometric == b.Geometric && a.Cap == b.Cap && a.Join == b.Join));
}

// The colour of a clear brush is ignored, because it never reaches a record.
bool TEmfCanvas::TSyncedObjects::SameBrush(const TSyncedObjects& other) const {
  return Brush.Clear == other.Brush.Clear && (Brush.Clear || Brush.Color == other.Brush.Color);
}

// The rectangle counts only while clipping is on. Paths are compared by pointer, so an equal path
// held in another object is recorded anew.
bool TEmfCanvas::TSyncedClip::SameRecords(const TSyncedClip& other) const {
  return Clipped == other.Clipped && ClipPath == other.ClipPath && (!Clipped || Clip == other.Clip);
}

// A one-pixel cairo context made at first use and kept for measuring. The font is copied on every
// call because the state may have changed since the last one; the mapping is not, so results are
// in logical units.
TCairoDC& TEmfCanvas::Measure() {
  if (!measure_) measure_ = std::make_unique<TCairoDC>(1, 1);
  measure_->State().Font = State().Font;
  return *measure_;
}

// Selects the object that fields describe, or the stock object when fields is empty, unless it is
// selected already. current holds the fields last selected; its starting "?" matches nothing, so
// the first call emits.
void TEmfCanvas::SyncObject(std::string& current, uint32_t& slot, uint32_t firstSlot, uint32_t createType,
                            const std::string& fields, uint32_t stock) {
  std::string wanted = fields.empty() ? "stock " + std::to_string(stock) : fields;
  if (current == wanted) return;
  TPictureWriter select;
  uint32_t newSlot = 0;
  if (fields.empty()) {
    select.U32(emf::kStockObject | stock);
  } else {
    // The new object takes the other slot of the pair, as the old one is still selected and keeps
    // its handle until the select below. A pen thus starts in slot 1, moves to 2, then back to 1.
    newSlot = slot == firstSlot ? firstSlot + 1 : firstSlot;
    TPictureWriter create;
    create.U32(newSlot);
    create.Bytes(fields);
    Emit(createType, create.Out());
    select.U32(newSlot);
  }
  Emit(emf::kSelectObject, select.Out());
  // The old object is deleted only after another has been selected in its place. Slot 0 stands for
  // a stock object, or none so far, and has nothing to delete.
  if (slot) {
    TPictureWriter remove;
    remove.U32(slot);
    Emit(emf::kDeleteObject, remove.Out());
  }
  slot = newSlot;
  current = std::move(wanted);
}

void TEmfCanvas::SyncClip() {
  const TDrawState& s = State();
  const TSyncedClip state{s.Clipped, s.Clip, s.ClipPath};
  if (syncedClip_ && syncedClip_->SameRecords(state)) return;
  syncedClip_ = state;
  std::string wanted = s.Clipped ? std::to_string(s.Clip.Left) + "," + std::to_string(s.Clip.Top) + "," +
                                       std::to_string(s.Clip.Right) + "," + std::to_string(s.Clip.Bottom)
                                 : "none";
  wanted += "/" + std::to_string(reinterpret_cast<uintptr_t>(s.ClipPath.get()));
  if (clip_ == wanted) return;
  clip_ = wanted;
  // Clip coordinates are in surface units, so the records below must be read under the default
  // mapping. The caller has to bring the drawing's own mapping back afterwards.
  SyncMapping(TMapping{});
  TPictureWriter reset;
  // The clip records that follow can only narrow the region, so the former clip is dropped first;
  // otherwise a clip could never grow again.
  reset.U32(0);
  reset.U32(emf::kRgnCopy);
  Emit(emf::kExtSelectClipRgn, reset.Out());
  if (s.Clipped) {
    TPictureWriter rect;
    WriteRect(rect, s.Clip);
    Emit(emf::kIntersectClipRect, rect.Out());
  }
  if (s.ClipPath) {
    // No offset here, unlike in DrawPath: the clip path is in surface units already.
    EmitPath(*s.ClipPath, {0, 0});
    TPictureWriter mode;
    mode.U32(kClipAnd);
    Emit(emf::kSelectClipPath, mode.Out());
  }
}

TMapping TEmfCanvas::Recorded() const {
  TMapping m = State().Mapping;
  if (m.Mode == MM_ISOTROPIC) m.Mode = MM_ANISOTROPIC;
  const TPoint shift = Shift();
  // With a context origin of 10 and a viewport origin of 5, a scaled mapping records 15, as Shift
  // is zero. An unscaled one records 5, and Placed adds the 10 to each coordinate instead.
  m.ViewportOrg = {m.ViewportOrg.X + State().Origin.X - shift.X, m.ViewportOrg.Y + State().Origin.Y - shift.Y};
  return m;
}

void TEmfCanvas::SyncMapping(const TMapping& wanted) {
  if (mapping_ == wanted) return;
  if (mapping_.Mode != wanted.Mode) {
    TPictureWriter mode;
    mode.U32(uint32_t(wanted.Mode));
    Emit(emf::kSetMapMode, mode.Out());
    // The mirror goes through the same mode change, so that the loop below compares with the
    // values that hold after it and not with those from before.
    SetMappingMode(mapping_, wanted.Mode);
  }
  const struct {
    TPoint TMapping::*Field;
    uint32_t Type;
  } fields[] = {{&TMapping::WindowExt, emf::kSetWindowExtEx}, {&TMapping::ViewportExt, emf::kSetViewportExtEx},
                {&TMapping::WindowOrg, emf::kSetWindowOrgEx}, {&TMapping::ViewportOrg, emf::kSetViewportOrgEx}};
  for (const auto& f : fields) {
    if (mapping_.*f.Field == wanted.*f.Field) continue;
    TPictureWriter out;
    WritePoint(out, (wanted.*f.Field).X, (wanted.*f.Field).Y);
    Emit(f.Type, out.Out());
  }
  mapping_ = wanted;
}

void TEmfCanvas::SyncPlacement() {
  // The clip must come first: when it writes records it leaves the default mapping set, and the
  // next call then restores the one for drawing.
  SyncClip();
  SyncMapping(Recorded());
}

// An object whose state gives the record already selected needs no fields
// built: a picture of many rectangles changes only its brush between them.
void TEmfCanvas::SyncObjects(const TSyncedObjects& state) {
  const TSyncedObjects* synced = syncedObjects_ ? &*syncedObjects_ : nullptr;
  const bool pen = !synced || !synced->SamePen(state), brush = !synced || !synced->SameBrush(state),
             font = !synced || !(synced->Font == state.Font);
  if (!pen && !brush && !font) return;
  if (pen) {
    uint32_t penType = emf::kCreatePen;
    SyncObject(pen_, penSlot_, kPenSlot, penType, state.NoPen ? std::string() : PenFields(state.Pen, penType),
               emf::kNullPen);
  }
  if (brush) {
    TPictureWriter fields;
    // A clear brush leaves the fields empty, which makes SyncObject choose the stock null brush.
    if (!state.Brush.Clear) {
      fields.U32(0);
      fields.U32(Rgb(state.Brush.Color));
      fields.U32(0);
    }
    SyncObject(brush_, brushSlot_, kBrushSlot, emf::kCreateBrushIndirect, fields.Out(), emf::kNullBrush);
  }
  if (font) SyncObject(font_, fontSlot_, kFontSlot, emf::kExtCreateFontIndirectW, FontFields(state.Font), 0);
  syncedObjects_ = state;
}

void TEmfCanvas::Sync(bool nullPen) {
  SyncPlacement();
  const TDrawState& s = State();
  const bool noPen = nullPen || s.Pen.Style == TPenStyle::psClear;
  const TSyncedObjects state{s.Pen, noPen, s.Brush, s.Font};
  SyncObjects(state);
  // The mirrors start at -1 in 64 bits, a value that no 32-bit colour or mode can equal, so the
  // first Sync writes all three.
  auto mode = [this](int64_t& current, int64_t wanted, uint32_t type) {
    if (current == wanted) return;
    current = wanted;
    TPictureWriter out;
    out.U32(uint32_t(wanted));
    Emit(type, out.Out());
  };
  mode(textColor_, Rgb(s.TextColor), emf::kSetTextColor);
  mode(bkColor_, Rgb(s.BkColor), emf::kSetBkColor);
  mode(bkMode_, s.BkMode == TBkMode::bmTransparent ? 1 : 2, emf::kSetBkMode);
}

void TEmfCanvas::FillRect(const TRect& rect) {
  // A clear brush or an empty rectangle returns before Sync and leaves no records at all.
  if (State().Brush.Clear || rect.Width() <= 0 || rect.Height() <= 0) return;
  Sync(true);
  // A rectangle without a pen leaves out its right and bottom edges.
  TPictureWriter out;
  // A 10 by 5 rectangle at 0,0 is written as 0,0,11,6 and so fills columns 0 to 9 and rows 0 to 4.
  WriteRect(out, Placed({rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1}));
  Emit(emf::kRectangle, out.Out());
}

void TEmfCanvas::Rectangle(const TRect& rect) {
  Sync();
  TPictureWriter out;
  WriteRect(out, Placed(rect));
  Emit(emf::kRectangle, out.Out());
}

void TEmfCanvas::Ellipse(const TRect& rect) {
  Sync();
  TPictureWriter out;
  WriteRect(out, Placed(rect));
  Emit(emf::kEllipse, out.Out());
}

void TEmfCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  Sync();
  TPictureWriter out;
  WriteRect(out, Placed(rect));
  out.I32(cornerWidth);
  out.I32(cornerHeight);
  Emit(emf::kRoundRect, out.Out());
}

void TEmfCanvas::Polygon(const std::vector<TPoint>& points) {
  Sync();
  std::vector<TPoint> placed;
  for (const TPoint& p : points) placed.push_back(Placed(p));
  TPictureWriter out;
  // The bounds are taken from the shifted points, the same ones that are written below.
  WriteRect(out, BoundsOf(placed));
  out.U32(uint32_t(placed.size()));
  for (const TPoint& p : placed) WritePoint(out, p.X, p.Y);
  Emit(emf::kPolygon, out.Out());
}

void TEmfCanvas::Line(TPoint from, TPoint to) {
  Sync();
  TPictureWriter move, line;
  from = Placed(from);
  to = Placed(to);
  WritePoint(move, from.X, from.Y);
  WritePoint(line, to.X, to.Y);
  Emit(emf::kMoveToEx, move.Out());
  Emit(emf::kLineTo, line.Out());
}

void TEmfCanvas::SetPixel(int x, int y, TColor color) {
  // One pixel of the surface, whatever a logical unit measures there.
  const TPoint at = ToSurface(TPoint{x, y});
  TSurfaceScope surface(*this);
  TBrushState saved = State().Brush;
  State().Brush = {color, false};
  FillRect({at.X, at.Y, at.X + 1, at.Y + 1});
  // Only the state is put back, not the brush selected in the metafile. The next Sync sees the
  // difference and selects the caller's brush again.
  State().Brush = saved;
}

void TEmfCanvas::ExtTextOut(int x, int y, const TRect* clip, const std::string& text,
                            const std::vector<int>* advances) {
  Sync();
  // Given advances are used as far as they reach; characters past their end, or all of them
  // without a list, get their measured width. There is one width per byte of text, which must
  // match the count of UTF-16 units written below.
  std::vector<int> widths;
  for (size_t i = 0; i < text.size(); ++i)
    widths.push_back(advances && i < advances->size() ? (*advances)[i] : Measure().TextExtent(text.substr(i, 1)).X);
  std::u16string units = Cp1252ToUtf16(text);
  // Rounds the text up to a multiple of 4 bytes, so that the advances after it are aligned: 3
  // units take 6 bytes and are padded to 8.
  const uint32_t textBytes = uint32_t((units.size() * 2 + 3) / 4 * 4);
  constexpr uint32_t kTextAt = 76;  // the fields before the text, with the type and size
  x += Shift().X;
  y += Shift().Y;
  int total = 0;
  for (int w : widths) total += w;
  TPictureWriter out;
  // The bounds run over the sum of the advances, with the height of "Ag" standing for the line.
  WriteRect(out, {x, y, x + total, y + Measure().TextExtent("Ag").Y});
  out.U32(1);  // compatible graphics mode
  WriteFloat(out, 0);
  WriteFloat(out, 0);
  out.I32(x);
  out.I32(y);
  out.U32(uint32_t(units.size()));
  out.U32(kTextAt);
  out.U32(clip ? emf::kEtoClipped : 0);
  WriteRect(out, clip ? Placed(*clip) : TRect{});
  // The advances follow the padded text, so 3 units put them at 76 + 8 = 84.
  out.U32(kTextAt + textBytes);
  for (char16_t unit : units) out.U16(uint16_t(unit));
  out.Bytes(std::string(textBytes - units.size() * 2, '\0'));
  for (int w : widths) out.I32(w);
  Emit(emf::kExtTextOutW, out.Out());
}

void TEmfCanvas::CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) {
  StretchRect(source, sourceRect, {dest.X, dest.Y, dest.X + sourceRect.Width(), dest.Y + sourceRect.Height()});
}

void TEmfCanvas::StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) {
  AlphaBlend(source, sourceRect, destRect, 255);
}

void TEmfCanvas::AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) {
  // Pixels need no pen, brush or font, so the clip and mapping are enough.
  SyncPlacement();
  // The raster has the size of the source part. Any scaling is left to the player, which gets the
  // source size and the destination size in one record.
  auto part = NewPictureRaster(sourceRect.Width(), sourceRect.Height());
  part->AlphaBlend(source, sourceRect, {0, 0, part->Width(), part->Height()}, alpha);
  std::string dib = EncodeDib(*part, false);
  constexpr uint32_t kInfoAt = 80, kInfoBytes = 40;
  const TRect dest = Placed(destRect);
  TPictureWriter out;
  WriteRect(out, dest);
  out.I32(dest.Left);
  out.I32(dest.Top);
  out.I32(0);
  out.I32(0);
  out.I32(part->Width());
  out.I32(part->Height());
  out.U32(kInfoAt);
  out.U32(kInfoBytes);
  out.U32(kInfoAt + kInfoBytes);
  // The encoded bitmap is its 40-byte header followed by the bits, so the bits start at 120 and
  // their size leaves the header out.
  out.U32(uint32_t(dib.size() - kInfoBytes));
  out.U32(0);
  out.U32(emf::kSrcCopy);
  out.I32(dest.Width());
  out.I32(dest.Height());
  out.Bytes(dib);
  Emit(emf::kStretchDIBits, out.Out());
}

void TEmfCanvas::GradientFill(const TRect& rect, TColor color1, TColor color2, bool horizontal) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  SyncPlacement();
  const TRect placed = Placed(rect);
  TPictureWriter out;
  // Bounds include their last pixel, hence the minus 1; the vertices below keep the right and
  // bottom edges as they are.
  WriteRect(out, {placed.Left, placed.Top, placed.Right - 1, placed.Bottom - 1});
  out.U32(2);
  out.U32(1);
  out.U32(horizontal ? emf::kGradientRectH : emf::kGradientRectV);
  const struct {
    int X, Y;
    TColor Color;
  } vertices[] = {{placed.Left, placed.Top, color1}, {placed.Right, placed.Bottom, color2}};
  for (const auto& v : vertices) {
    out.I32(v.X);
    out.I32(v.Y);
    const uint32_t rgb = Rgb(v.Color);
    // The shifts pick red, green and blue in that order, and each 8-bit value moves to the high
    // byte of 16: 0x80 becomes 0x8000.
    for (int shift : {0, 8, 16}) out.U16(uint16_t(((rgb >> shift) & 0xFF) << 8));
    out.U16(0xFF00);
  }
  // The single rectangle names its corners by vertex index: 0 is the upper left, 1 the lower
  // right.
  out.U32(0);
  out.U32(1);
  Emit(emf::kGradientFill, out.Out());
}

void TEmfCanvas::EmitAlphaBlend(TCairoDC& pixels, const TRect& at) {
  // The pixels as a 32-bit DIB whose colours carry their alpha, bottom row first.
  constexpr uint32_t kInfoAt = 108, kInfoBytes = 40;
  const int w = pixels.Width(), h = pixels.Height();
  const uint32_t bitsBytes = uint32_t(w) * uint32_t(h) * 4;
  // The target box is in surface coordinates, so it must not pass through the drawing's mapping.
  // The default one stays set until the next SyncPlacement.
  SyncMapping(TMapping{});
  const TRect& dest = at;
  TPictureWriter out;
  WriteRect(out, {dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1});
  for (int32_t v : {dest.Left, dest.Top, w, h}) out.I32(v);
  // Constant alpha is 255 because the pixels already carry their translucency; a lower value would
  // fade them twice.
  for (uint8_t v : {uint8_t(0), uint8_t(0), uint8_t(255), emf::kAcSrcAlpha}) out.U8(v);
  out.I32(0);
  out.I32(0);
  // The identity transform.
  for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) WriteFloat(out, v);
  out.U32(0);
  out.U32(0);
  out.U32(kInfoAt);
  out.U32(kInfoBytes);
  out.U32(kInfoAt + kInfoBytes);
  out.U32(bitsBytes);
  out.I32(w);
  out.I32(h);
  for (int32_t v : {int32_t(kInfoBytes), w, h}) out.I32(v);
  out.U16(1);
  out.U16(32);
  out.U32(0);
  out.U32(bitsBytes);
  // The header's last 16 bytes; the fields from its size up to here take 24 of the 40.
  out.Bytes(std::string(16, '\0'));
  const uint32_t* p = pixels.Pixels();
  // The index is worked out in 64 bits so that a large raster does not overflow an int.
  for (int row = h - 1; row >= 0; --row)
    for (int x = 0; x < w; ++x) out.U32(p[int64_t{row} * w + x]);
  Emit(emf::kAlphaBlend, out.Out());
}

// Finds the box the path's ink covers, paints it on a raster of that size and records the result
// as one blend. Only the clip is synced here, as EmitAlphaBlend sets the mapping itself. A path
// without ink adds no blend record.
template <class Paint>
void TEmfCanvas::EmitPainted(const TPath& path, double strokeWidth, Paint paint) {
  SyncClip();
  const TRect ink = Measure().InkBox(path, strokeWidth);
  if (ink.Width() <= 0 || ink.Height() <= 0) return;
  TRect box = ToSurface(ink);
  // A scaled box rounds its corners: one pixel more keeps the smoothed edges.
  if (State().Mapping.Scaled()) box = {box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1};
  auto pixels = NewPictureRaster(box.Width(), box.Height());
  pixels->State().Font = State().Font;
  pixels->State().Mapping = State().Mapping;
  // Moves the box's corner to the raster's 0,0 while paint keeps using the caller's logical units.
  // With an unscaled origin of 100 and a box at 130, the origin becomes -30, and a point at 30
  // lands on column 0.
  pixels->State().Origin = {State().Origin.X - box.Left, State().Origin.Y - box.Top};
  paint(*pixels);
  EmitAlphaBlend(*pixels, box);
}

void TEmfCanvas::FillPath(const TPath& path, const TPathBrush& brush) {
  if (brush.Gradient || brush.Alpha != 255)
    return EmitPainted(path, 0, [&](TCairoDC& pixels) { pixels.FillPath(path, brush); });
  // DrawPath takes its colours from the state, so the brush is swapped in for the call and the
  // whole state restored after it.
  TDrawState saved = State();
  State().Brush = {brush.Color, false};
  State().Pen.Style = TPenStyle::psClear;
  DrawPath(path, true, false);
  State() = saved;
}

void TEmfCanvas::StrokePath(const TPath& path, TColor color, uint8_t alpha, double width) {
  if (alpha != 255)
    return EmitPainted(path, width, [&](TCairoDC& pixels) { pixels.StrokePath(path, color, alpha, width); });
  TDrawState saved = State();
  // A stroke is at least one pixel wide: 0.4 becomes 1 and 2.6 becomes 3. Only pens wider than one
  // pixel are geometric and so record the flat caps and mitred joins.
  int pixels = std::max(1, int(std::lrint(width)));
  State().Pen = {color, pixels, TPenStyle::psSolid, pixels > 1, TPenCap::pcFlat, TPenJoin::pjMiter};
  DrawPath(path, false, true);
  State() = saved;
}

void TEmfCanvas::EmitFigures(const TPath& path, TPoint offset) {
  for (const TPathElement& e : path.Elements()) {
    TPictureWriter out;
    double x = e.X + offset.X, y = e.Y + offset.Y;
    switch (e.Kind) {
      case TPathElement::peMove: WritePoint(out, x, y); Emit(emf::kMoveToEx, out.Out()); break;
      case TPathElement::peLine: WritePoint(out, x, y); Emit(emf::kLineTo, out.Out()); break;
      case TPathElement::peClose: Emit(emf::kCloseFigure, {}); break;
      case TPathElement::peCurve: {
        // The curve starts at the current point, so just the two control points and the end are
        // written.
        std::vector<TPoint> points = {{int(std::lrint(e.X1 + offset.X)), int(std::lrint(e.Y1 + offset.Y))},
                                      {int(std::lrint(e.X2 + offset.X)), int(std::lrint(e.Y2 + offset.Y))},
                                      {int(std::lrint(x)), int(std::lrint(y))}};
        WriteRect(out, BoundsOf(points));
        out.U32(3);
        for (const TPoint& p : points) WritePoint(out, p.X, p.Y);
        Emit(emf::kPolyBezierTo, out.Out());
        break;
      }
      case TPathElement::peArc:
        WritePoint(out, x, y);
        out.U32(uint32_t(std::lrint(e.Radius)));
        WriteFloat(out, float(e.Start));
        WriteFloat(out, float(e.Sweep));
        Emit(emf::kAngleArc, out.Out());
        break;
      // The outline is made at x, y, which include the offset already; passing it on would move
      // the text twice.
      case TPathElement::peText: EmitFigures(Measure().TextOutline(x, y, e.Text), {0, 0}); break;
    }
  }
}

// Between the two brackets only figure records are written. State records belong before the path,
// which is why the callers sync first.
void TEmfCanvas::EmitPath(const TPath& path, TPoint offset) {
  Emit(emf::kBeginPath, {});
  EmitFigures(path, offset);
  Emit(emf::kEndPath, {});
}

void TEmfCanvas::DrawPath(const TPath& path, bool fill, bool stroke) {
  if (!fill && !stroke) return;
  Sync();
  // Must follow Sync directly, since the closing record below acts on the path just defined with
  // the pen and brush selected by then.
  EmitPath(path, Shift());
  TPictureWriter bounds;
  WriteRect(bounds, {});
  Emit(fill && stroke ? emf::kStrokeAndFillPath : fill ? emf::kFillPath : emf::kStrokePath, bounds.Out());
}

}  // namespace kuv
