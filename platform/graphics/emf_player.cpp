/*
 * Walks a run of enhanced-metafile records and replays them on a device context, or only checks
 * them when the context is null. PlayEmfRecords cuts the bytes into records by the size each one
 * states and hands them to a single TEmfPlayer, which reads the type and picks a handler. Handlers
 * read the fields they need in record order before they look at the context, so a short record
 * fails in a checking pass as well. Pens, brushes and fonts wait in a table from their create
 * record on; selecting one copies it into the context's draw state, which later shapes and text
 * use.
 */
#include "platform/graphics/emf_player.h"

#include <cstring>
#include <map>
#include <variant>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/emf_format.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/picture_bytes.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

constexpr const char* kEmfWhat = "Metafile";
constexpr size_t kMaxLogicalFontName = 32;

[[noreturn]] void Invalid(const std::string& why) { throw Exception("Metafile is not valid: " + why); }

// A coordinate or size far beyond any page.
bool IsFar(int64_t v) {
  // 2^28 leaves room for sums: a position and a size that both pass add up to at most 2^29, which
  // still fits a 32-bit int.
  constexpr int64_t kFar = int64_t{1} << 28;
  return v < -kFar || v > kFar;
}

TPoint ReadPoint(TPictureReader& in) {
  TPoint p;
  p.X = in.I32();
  p.Y = in.I32();
  return p;
}

float ReadFloat(TPictureReader& in) {
  uint32_t bits = in.U32();
  float value;
  // Copying the bits reinterprets them without breaking the aliasing rules: 0x3F800000 becomes
  // 1.0.
  std::memcpy(&value, &bits, 4);
  return value;
}

// The mask drops the top byte, leaving the three colour channels.
TColor ReadColor(TPictureReader& in) { return TColor(in.U32() & 0xFFFFFF); }

TPenStyle PenStyleOf(uint32_t style) {
  // Only the low four bits name the dash pattern. The bits above them hold cap, join and pen type,
  // which ExtCreatePen decodes itself.
  switch (style & 0xF) {
    case emf::kPsDash: return TPenStyle::psDash;
    case emf::kPsDot: return TPenStyle::psDot;
    case emf::kPsDashDot: return TPenStyle::psDashDot;
    case emf::kPsDashDotDot: return TPenStyle::psDashDotDot;
    case emf::kPsNull: return TPenStyle::psClear;
    default: return TPenStyle::psSolid;
  }
}

using TGdiObject = std::variant<TPenState, TBrushState, TFontState>;

// One pass over the records, with the metafile's object table.
class TEmfPlayer {
 public:
  // The context is borrowed: it must outlive the player, and null means check without drawing.
  explicit TEmfPlayer(TDeviceContext* dc) : dc_(dc) {}

  // Draws one record (its bytes with type and size); false at the end of file.
  bool Play(std::string_view record) {
    TPictureReader in(record, kEmfWhat);
    uint32_t type = in.U32();
    // The size is passed over because PlayEmfRecords has already cut the record to it.
    in.U32();
    switch (type) {
      case emf::kEof: return false;
      case emf::kPolyBezier: case emf::kPolygon: case emf::kPolyline: case emf::kPolyBezierTo:
      case emf::kPolylineTo: Poly(type, in); break;
      // The value is read as an argument, before Set looks at the context, so the field is
      // consumed in a checking pass too.
      case emf::kSetBkMode: Set([&](TDrawState& s, uint32_t v) { s.BkMode = v == 1 ? TBkMode::bmTransparent
                                                                                   : TBkMode::bmOpaque; }, in.U32());
        break;
      case emf::kSetTextColor: Set([](TDrawState& s, TColor c) { s.TextColor = c; }, ReadColor(in)); break;
      case emf::kSetBkColor: Set([](TDrawState& s, TColor c) { s.BkColor = c; }, ReadColor(in)); break;
      case emf::kSetMapMode: { uint32_t mode = in.U32(); if (dc_) dc_->SetMapMode(int(mode)); break; }
      case emf::kSetWindowExtEx: case emf::kSetViewportExtEx: case emf::kSetWindowOrgEx:
      case emf::kSetViewportOrgEx: Mapping(type, ReadPoint(in)); break;
      case emf::kMoveToEx: { TPoint p = ReadPoint(in); if (dc_) dc_->MoveTo(p.X, p.Y); break; }
      case emf::kLineTo: { TPoint p = ReadPoint(in); if (dc_) dc_->LineTo(p.X, p.Y); break; }
      case emf::kIntersectClipRect: { TRect r = ReadRect(in); if (dc_) dc_->IntersectClipRect(r); break; }
      case emf::kSaveDC: if (dc_) dc_->SaveDC(); break;
      case emf::kRestoreDC: in.I32(); if (dc_) dc_->RestoreDC(); break;
      case emf::kSelectObject: Select(in.U32()); break;
      case emf::kCreatePen: CreatePen(in); break;
      case emf::kExtCreatePen: ExtCreatePen(in); break;
      case emf::kCreateBrushIndirect: CreateBrush(in); break;
      case emf::kExtCreateFontIndirectW: CreateFont(in); break;
      // Erasing an unknown handle does nothing. A deleted object that is still selected stays in
      // effect, because Select copied it into the draw state.
      case emf::kDeleteObject: objects_.erase(in.U32()); break;
      case emf::kAngleArc: AngleArc(in); break;
      case emf::kEllipse: case emf::kRectangle: case emf::kRoundRect: Shape(type, in); break;
      case emf::kArc: case emf::kChord: case emf::kPie: ArcShape(type, in); break;
      case emf::kBeginPath: if (dc_) dc_->BeginPath(); break;
      case emf::kEndPath: if (dc_) dc_->EndPath(); break;
      case emf::kCloseFigure: if (dc_) dc_->CloseFigure(); break;
      case emf::kFillPath: case emf::kStrokeAndFillPath: case emf::kStrokePath: UsePath(type, in); break;
      case emf::kSelectClipPath: SelectClipPath(in.U32()); break;
      case emf::kExtSelectClipRgn: SelectClipRegion(in); break;
      case emf::kStretchDIBits: StretchDIBits(record, in); break;
      case emf::kExtTextOutW: ExtTextOut(record, in); break;
      case emf::kAlphaBlend: AlphaBlend(record, in); break;
      case emf::kGradientFill: GradientFill(in); break;
      default: break;  // outside the subset drawn here
    }
    return true;
  }

 private:
  template <class Apply, class Value>
  void Set(Apply apply, Value value) {
    if (dc_) apply(dc_->State(), value);
  }

  // Extents and origins of the mapping mode, in the metafile's logical units.
  void Mapping(uint32_t type, TPoint p) {
    // The same pair of integers serves as a width and height for the extents and as a position for
    // the origins.
    if (!dc_) return;
    if (type == emf::kSetWindowExtEx) dc_->SetWindowExtEx(p.X, p.Y);
    else if (type == emf::kSetViewportExtEx) dc_->SetViewportExtEx(p.X, p.Y);
    else if (type == emf::kSetWindowOrgEx) dc_->SetWindowOrgEx(p.X, p.Y);
    else dc_->SetViewportOrgEx(p.X, p.Y);
  }

  void Poly(uint32_t type, TPictureReader& in) {
    ReadRect(in);
    uint32_t count = in.U32();
    // A point takes 8 bytes, so 20 bytes left allow 2 points. Testing by division before the
    // vector is made keeps a huge count from overflowing a product or reserving memory the record
    // cannot fill.
    if (count > in.Remaining() / 8) in.Truncated();
    std::vector<TPoint> points(count);
    for (TPoint& p : points) p = ReadPoint(in);
    if (!dc_) return;
    switch (type) {
      case emf::kPolyBezier: dc_->PolyBezier(points); break;
      case emf::kPolygon: dc_->PolygonOrFigure(points); break;
      case emf::kPolyline: dc_->Polyline(points); break;
      case emf::kPolyBezierTo: dc_->PolyBezierTo(points); break;
      default: dc_->PolylineTo(points); break;
    }
  }

  void Select(uint32_t handle) {
    if (!dc_) return;
    TDrawState& s = dc_->State();
    // With the stock bit set the rest of the handle is a fixed index, not a key of the table: 0 to
    // 4 are solid brushes from white to black, so 2 gives RGB(128, 128, 128), and 6 and 7 are the
    // white and black pens. The null brush and null pen change only the clear setting and keep the
    // colour. Other indices leave the state alone.
    if (handle & emf::kStockObject) {
      uint32_t stock = handle & ~emf::kStockObject;
      static const TColor kStockBrushes[] = {clWhite, RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), clBlack};
      if (stock < 5) s.Brush = {kStockBrushes[stock], false};
      else if (stock == emf::kNullBrush) s.Brush.Clear = true;
      else if (stock == 6 || stock == 7) s.Pen = {stock == 6 ? clWhite : clBlack, 1, TPenStyle::psSolid};
      else if (stock == emf::kNullPen) s.Pen.Style = TPenStyle::psClear;
      return;
    }
    auto found = objects_.find(handle);
    if (found == objects_.end()) return;  // an object of a kind not drawn here
    // The variant holds one kind at a time, so just one of these three tests succeeds and the
    // other two parts of the state stay as they were.
    if (auto* pen = std::get_if<TPenState>(&found->second)) s.Pen = *pen;
    if (auto* brush = std::get_if<TBrushState>(&found->second)) s.Brush = *brush;
    if (auto* font = std::get_if<TFontState>(&found->second)) s.Font = *font;
  }

  void CreatePen(TPictureReader& in) {
    uint32_t handle = in.U32();
    TPenState pen;
    pen.Style = PenStyleOf(in.U32());
    // The width is stored as a point. Its X counts, raised to at least 1 so that a width of 0
    // still draws a line, and its Y is passed over below.
    pen.Width = std::max(1, in.I32());
    in.I32();
    pen.Color = ReadColor(in);
    objects_[handle] = pen;
  }

  void ExtCreatePen(TPictureReader& in) {
    uint32_t handle = in.U32();
    // Skips the place and size of a pattern bitmap, which is not used here.
    for (int i = 0; i < 4; ++i) in.U32();
    uint32_t style = in.U32();
    TPenState pen;
    // The field is unsigned. Capping it at 65536 before the conversion keeps the int positive.
    pen.Width = int(std::min<uint32_t>(in.U32(), 1 << 16));
    in.U32();
    pen.Color = ReadColor(in);
    pen.Style = PenStyleOf(style);
    pen.Geometric = style & emf::kPsGeometric;
    // Cap and join sit in separate four-bit groups of the style, 0xF00 and 0xF000. A value not
    // matched here falls back to round.
    pen.Cap = (style & 0xF00) == emf::kPsEndcapSquare ? TPenCap::pcSquare
              : (style & 0xF00) == emf::kPsEndcapFlat ? TPenCap::pcFlat
                                                      : TPenCap::pcRound;
    pen.Join = (style & 0xF000) == emf::kPsJoinMiter ? TPenJoin::pjMiter
               : (style & 0xF000) == emf::kPsJoinBevel ? TPenJoin::pjBevel
                                                       : TPenJoin::pjRound;
    // A pen that is not geometric is one unit wide whatever its record says, so this must come
    // after both fields are read.
    if (!pen.Geometric) pen.Width = 1;
    objects_[handle] = pen;
  }

  void CreateBrush(TPictureReader& in) {
    uint32_t handle = in.U32();
    uint32_t style = in.U32();
    // Style 1 is the clear brush. Other styles become a solid brush of the record's colour, and
    // the hatch that follows is skipped. Braces evaluate their parts in order, so the colour is
    // read at its place.
    TBrushState brush{ReadColor(in), style == 1};
    in.U32();
    objects_[handle] = brush;
  }

  void CreateFont(TPictureReader& in) {
    uint32_t handle = in.U32();
    TFontState font;
    int32_t height = in.I32();
    in.I32();
    font.Escapement = in.I32() % 3600;  // a whole turn at most
    in.I32();
    // Weights run in hundreds: 700 counts as bold, 400 does not.
    font.Bold = in.I32() >= 600;
    font.Italic = in.U8();
    font.Underline = in.U8();
    font.StrikeOut = in.U8();
    in.U8();
    in.U32();
    std::u16string face;
    // The name ends at the first zero or after 32 units, so one that fills its field without a
    // terminator is still accepted.
    for (size_t i = 0; i < kMaxLogicalFontName; ++i) {
      char16_t unit = char16_t(in.U16());
      if (unit == 0) break;
      face += unit;
    }
    font.Name = Utf16ToCp1252(face);
    // The height in pixels as points at 72 pixels per inch: a point is then a pixel.
    font.Points = int(std::min<int64_t>(std::abs(int64_t{height}), 1 << 16));
    font.PixelsPerInch = 72;
    objects_[handle] = font;
  }

  void AngleArc(TPictureReader& in) {
    TPoint centre = ReadPoint(in);
    uint32_t radius = in.U32();
    // Declarators in one declaration are evaluated left to right, so start is read before sweep.
    // Other handlers here rely on the same order, and reordering the names would swap the fields.
    float start = ReadFloat(in), sweep = ReadFloat(in);
    if (dc_) dc_->AngleArc(centre.X, centre.Y, radius, start, sweep);
  }

  // Only a rounded rectangle has corner sizes after its bounds, so they are read for that type
  // alone. For a plain rectangle the pen last put in the state decides: when it is clear, {0, 0,
  // 10, 5} is filled as {0, 0, 9, 4}.
  void Shape(uint32_t type, TPictureReader& in) {
    TRect r = ReadRect(in);
    int cornerWidth = type == emf::kRoundRect ? in.I32() : 0, cornerHeight = type == emf::kRoundRect ? in.I32() : 0;
    if (!dc_) return;
    if (type == emf::kEllipse) return dc_->Ellipse(r);
    if (type == emf::kRoundRect) return dc_->RoundRect(r, cornerWidth, cornerHeight);
    // A rectangle without a pen leaves out its right and bottom edges.
    if (dc_->State().Pen.Style == TPenStyle::psClear) return dc_->FillRect({r.Left, r.Top, r.Right - 1, r.Bottom - 1});
    dc_->Rectangle(r);
  }

  void ArcShape(uint32_t type, TPictureReader& in) {
    TRect r = ReadRect(in);
    TPoint start = ReadPoint(in), end = ReadPoint(in);
    if (!dc_) return;
    if (type == emf::kArc) dc_->Arc(r, start, end);
    else if (type == emf::kChord) dc_->Chord(r, start, end);
    else dc_->Pie(r, start, end);
  }

  // The path itself is kept by the context, built up by the records between the begin and end of
  // the path. The bounds in this record are read but not used.
  void UsePath(uint32_t type, TPictureReader& in) {
    ReadRect(in);
    if (!dc_) return;
    if (type == emf::kFillPath) dc_->FillPathBracket();
    else if (type == emf::kStrokePath) dc_->StrokePathBracket();
    else dc_->StrokeAndFillPathBracket();
  }

  void SelectClipPath(uint32_t mode) {
    if (!dc_) return;
    // Copy mode replaces the clip, so the old one is marked as gone before the path is applied.
    if (mode == emf::kRgnCopy) dc_->State().Clipped = false;
    dc_->SelectClipPathBracket();
  }

  // Only the empty region, which removes the clip, is drawn here.
  void SelectClipRegion(TPictureReader& in) {
    uint32_t bytes = in.U32(), mode = in.U32();
    if (!dc_ || bytes != 0 || mode != emf::kRgnCopy) return;
    dc_->State().Clipped = false;
    dc_->SelectClipPath(nullptr);
  }

  // Where a picture record's bitmap goes: the part of the bitmap and the
  // rectangle on the page, and where the bitmap lies in the record.
  struct TPlacedBits {
    TPoint Dest, Source;
    int32_t SourceWidth = 0, SourceHeight = 0, DestWidth = 0, DestHeight = 0;
    // Offsets count from the first byte of the record, its type field included. They hold raw
    // input until DrawBits has checked them.
    uint32_t InfoAt = 0, InfoBytes = 0, BitsAt = 0, BitsBytes = 0;
  };

  // Decodes the record's bitmap and blends its part into the page (when drawing).
  void DrawBits(std::string_view record, const TPlacedBits& p, TDibAlpha alpha, uint8_t constantAlpha) {
    // Each offset is tested before it is subtracted, so the differences cannot wrap. Adding the
    // 32-bit fields could: an offset of 8 and a length of 0xFFFFFFFC would sum to 4 and pass.
    if (p.InfoAt > record.size() || p.InfoBytes > record.size() - p.InfoAt || p.BitsAt > record.size() ||
        p.BitsBytes > record.size() - p.BitsAt)
      Invalid("picture outside its record");
    // Header and pixels may lie apart in the record. Joined like this, the pixels begin at
    // InfoBytes.
    std::string dib =
        std::string(record.substr(p.InfoAt, p.InfoBytes)) + std::string(record.substr(p.BitsAt, p.BitsBytes));
    auto raster = DecodeDib(dib, false, p.InfoBytes, alpha);
    // The source part must lie within the decoded bitmap, which is why decoding happens even
    // without a context. Its ends are summed in 64 bits because both terms may be near the 32-bit
    // limit. Destination sizes may be negative, but IsFar bounds them so that the sums below fit.
    if (p.Source.X < 0 || p.Source.Y < 0 || p.SourceWidth < 0 || p.SourceHeight < 0 ||
        int64_t{p.Source.X} + p.SourceWidth > raster->Width() ||
        int64_t{p.Source.Y} + p.SourceHeight > raster->Height() || IsFar(p.Dest.X) || IsFar(p.Dest.Y) ||
        IsFar(p.DestWidth) || IsFar(p.DestHeight))
      Invalid("picture placed outside its bitmap or the page");
    // Position and size become edges: a 4 x 2 destination at (1, 1) is passed as {1, 1, 5, 3}.
    if (dc_)
      dc_->AlphaBlend(*raster, {p.Source.X, p.Source.Y, p.Source.X + p.SourceWidth, p.Source.Y + p.SourceHeight},
                      {p.Dest.X, p.Dest.Y, p.Dest.X + p.DestWidth, p.Dest.Y + p.DestHeight}, constantAlpha);
  }

  void StretchDIBits(std::string_view record, TPictureReader& in) {
    ReadRect(in);
    TPlacedBits p;
    p.Dest = ReadPoint(in);
    p.Source = ReadPoint(in);
    p.SourceWidth = in.I32(), p.SourceHeight = in.I32();
    p.InfoAt = in.U32(), p.InfoBytes = in.U32(), p.BitsAt = in.U32(), p.BitsBytes = in.U32();
    // Colour usage and raster operation are passed over. The destination size comes only after
    // them, apart from its position.
    in.U32();
    in.U32();
    p.DestWidth = in.I32(), p.DestHeight = in.I32();
    DrawBits(record, p, TDibAlpha::daStraight, 255);
  }

  void AlphaBlend(std::string_view record, TPictureReader& in) {
    ReadRect(in);
    TPlacedBits p;
    p.Dest = ReadPoint(in);
    p.DestWidth = in.I32(), p.DestHeight = in.I32();
    // The blend operation and its flags are skipped; the two bytes after them are the constant
    // alpha and the pixel format.
    in.U8();
    in.U8();
    uint8_t constantAlpha = in.U8(), format = in.U8();
    p.Source = ReadPoint(in);
    in.Bytes(24 + 4 + 4);  // source transform, background colour, usage
    p.InfoAt = in.U32(), p.InfoBytes = in.U32(), p.BitsAt = in.U32(), p.BitsBytes = in.U32();
    p.SourceWidth = in.I32(), p.SourceHeight = in.I32();
    // Without the source-alpha flag the pixels' own alpha is ignored and the constant alone weighs
    // the picture. With it the colours are taken as already multiplied: a red of 128 at alpha 128
    // and constant 255 gives (255, 127, 127) over white.
    DrawBits(record, p, format & emf::kAcSrcAlpha ? TDibAlpha::daPremultiplied : TDibAlpha::daIgnored,
             constantAlpha);
  }

  void GradientFill(TPictureReader& in) {
    ReadRect(in);
    uint32_t vertexCount = in.U32(), count = in.U32(), mode = in.U32();
    constexpr size_t kVertexBytes = 16, kRectangleBytes = 8;
    // Two 4-byte coordinates and four 2-byte channels make the 16 bytes of a vertex.
    if (vertexCount > in.Remaining() / kVertexBytes) in.Truncated();
    struct TVertex {
      TPoint At;
      TColor Color;
    };
    std::vector<TVertex> vertices(vertexCount);
    for (TVertex& v : vertices) {
      v.At = ReadPoint(in);
      if (IsFar(v.At.X) || IsFar(v.At.Y)) Invalid("gradient outside the page");
      uint8_t rgb[3];
      // Channels are stored in 16 bits and the high byte is kept, so 0xFF00 becomes 255. The
      // fourth channel, alpha, is skipped.
      for (uint8_t& channel : rgb) channel = uint8_t(in.U16() >> 8);
      in.U16();
      v.Color = RGB(rgb[0], rgb[1], rgb[2]);
    }
    if (mode != emf::kGradientRectH && mode != emf::kGradientRectV) return;  // triangles are not drawn here
    if (count > in.Remaining() / kRectangleBytes) in.Truncated();
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t first = in.U32(), second = in.U32();
      // The indices come from the record and must be checked before use. The number in the message
      // is that of the rectangle, not of the vertex.
      if (first >= vertices.size() || second >= vertices.size()) Invalid("gradient vertex " + std::to_string(i));
      // The first vertex gives the left and top edges and the starting colour, the second the
      // right and bottom edges and the final colour.
      const TVertex &a = vertices[first], &b = vertices[second];
      if (dc_)
        dc_->GradientFill({a.At.X, a.At.Y, b.At.X, b.At.Y}, a.Color, b.Color, mode == emf::kGradientRectH);
    }
  }

  void ExtTextOut(std::string_view record, TPictureReader& in) {
    ReadRect(in);
    // Skips the graphics mode and the two scale factors.
    in.U32();
    in.U32();
    in.U32();
    TPoint at = ReadPoint(in);
    uint32_t count = in.U32(), textAt = in.U32(), options = in.U32();
    // The clip rectangle is read whatever the options say, since the offset of the advances
    // follows it; it is used only with the clipped option.
    TRect clip = ReadRect(in);
    uint32_t advancesAt = in.U32();
    // Both offsets count from the start of the record, so each array gets its own reader over the
    // whole record and the two may lie in either order.
    TPictureReader text(record, kEmfWhat), dx(record, kEmfWhat);
    text.Seek(textAt);
    if (count > text.Remaining() / 2) text.Truncated();
    std::u16string units(count, u'\0');
    for (char16_t& unit : units) unit = char16_t(text.U16());
    std::vector<int> advances;
    // An offset of zero means the record has no advances, and the context then gets null instead
    // of a list. Otherwise there is one 4-byte advance for each UTF-16 unit.
    if (advancesAt) {
      dx.Seek(advancesAt);
      if (count > dx.Remaining() / 4) dx.Truncated();
      for (uint32_t i = 0; i < count; ++i) advances.push_back(dx.I32());
    }
    if (dc_)
      dc_->ExtTextOut(at.X, at.Y, (options & emf::kEtoClipped) ? &clip : nullptr, Utf16ToCp1252(units),
                      advancesAt ? &advances : nullptr);
  }

  TDeviceContext* dc_;
  // Keyed by the handle in the create record; creating under a handle already in use replaces the
  // object.
  std::map<uint32_t, TGdiObject> objects_;
};

}  // namespace

TEmfRecordsRead PlayEmfRecords(std::string_view records, TDeviceContext* dc) {
  TEmfPlayer player(dc);
  TEmfRecordsRead read;
  // Bytes is both the running total and the position of the next record. The end-of-file record is
  // left out of both totals: records of 16 and 24 bytes before it give a Count of 2 and 40 Bytes.
  while (read.Bytes < records.size()) {
    TPictureReader head(records.substr(read.Bytes), kEmfWhat);
    head.U32();
    uint32_t size = head.U32();
    // A size below 8 could not cover the type and size fields, and a size of 0 would keep the loop
    // on the same record forever.
    if (size < 8 || size % 4 != 0) Invalid("record size " + std::to_string(size));
    // Comparing with the bytes left, rather than adding the size to the position, cannot overflow.
    if (size > records.size() - read.Bytes) head.Truncated();
    if (!player.Play(records.substr(read.Bytes, size))) break;
    read.Bytes += size;
    ++read.Count;
  }
  return read;
}

}  // namespace kuv
