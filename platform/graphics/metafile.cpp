#include "platform/graphics/metafile.h"

#include <cstring>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/picture_bytes.h"

namespace kuv {

namespace {

constexpr const char* kMetafileWhat = "Metafile";
enum : uint16_t { kFillRect = 1, kRectangle = 2, kLine = 3, kText = 4, kPicture = 5, kEllipse = 6 };

TRect ReadRect(TPictureReader& in) {
  TRect r;
  r.Left = in.I32();
  r.Top = in.I32();
  r.Right = in.I32();
  r.Bottom = in.I32();
  return r;
}

void WriteRect(TPictureWriter& out, const TRect& r) {
  out.I32(r.Left);
  out.I32(r.Top);
  out.I32(r.Right);
  out.I32(r.Bottom);
}

void ReadShapeState(TPictureReader& in, TDrawState& s) {
  s.Pen.Color = in.I32();
  s.Pen.Width = in.I32();
  s.Brush.Color = in.I32();
  s.Brush.Clear = in.U8() != 0;
}

void WriteShapeState(TPictureWriter& out, const TDrawState& s) {
  out.I32(s.Pen.Color);
  out.I32(s.Pen.Width);
  out.I32(s.Brush.Color);
  out.U8(s.Brush.Clear ? 1 : 0);
}

// Reads one record and, with a context, draws it; without one it only
// checks the record. One reader serves loading and playing.
void PlayRecord(const TMetafile::TRecord& record, TDeviceContext* dc) {
  TPictureReader in(record.Payload, kMetafileWhat);
  TDrawState s;
  switch (record.Type) {
    case kFillRect: {
      TRect r = ReadRect(in);
      s.Brush.Color = in.I32();
      if (dc) dc->State().Brush = s.Brush, dc->FillRect(r);
      break;
    }
    case kRectangle:
    case kEllipse: {
      TRect r = ReadRect(in);
      ReadShapeState(in, s);
      if (dc) {
        dc->State().Pen = s.Pen;
        dc->State().Brush = s.Brush;
        record.Type == kRectangle ? dc->Rectangle(r) : dc->Ellipse(r);
      }
      break;
    }
    case kLine: {
      TPoint from{in.I32(), 0};
      from.Y = in.I32();
      TPoint to{in.I32(), 0};
      to.Y = in.I32();
      s.Pen.Color = in.I32();
      s.Pen.Width = in.I32();
      if (dc) dc->State().Pen = s.Pen, dc->Line(from, to);
      break;
    }
    case kText: {
      int x = in.I32(), y = in.I32();
      s.TextColor = in.I32();
      s.Font.Points = in.I32();
      s.Font.Bold = in.U8() != 0;
      s.Font.Italic = in.U8() != 0;
      s.Font.Name = std::string(in.Bytes(in.U16()));
      std::string text(in.Bytes(in.U32()));
      if (dc) {
        dc->State().TextColor = s.TextColor;
        dc->State().Font = s.Font;
        dc->State().BkMode = TBkMode::bmTransparent;
        dc->TextOut(x, y, text);
      }
      break;
    }
    case kPicture: {
      TRect dest = ReadRect(in);
      int32_t w = in.I32(), h = in.I32();
      uint8_t alpha = in.U8();
      CheckPictureSize(w, h);
      if (int64_t{w} * h * 4 != int64_t(in.Remaining()))
        throw Exception("Metafile is not valid: picture record of " + std::to_string(w) + " x " + std::to_string(h));
      if (dc) {
        auto raster = NewPictureRaster(w, h);
        std::string_view bytes = in.Bytes(in.Remaining());
        std::memcpy(raster->Pixels(), bytes.data(), bytes.size());
        raster->PixelsChanged();
        dc->AlphaBlend(*raster, {0, 0, w, h}, dest, alpha);
      }
      break;
    }
    default:
      throw Exception("Metafile is not valid: record type " + std::to_string(record.Type));
  }
}

// The context of TMetafile::NewCanvas: each drawing call becomes a record.
class TMetafileCanvas : public TDeviceContext {
 public:
  explicit TMetafileCanvas(TMetafile& metafile) : metafile_(metafile) {}

  void FillRect(const TRect& rect) override {
    TPictureWriter out;
    WriteRect(out, Placed(rect));
    out.I32(State().Brush.Color);
    Add(kFillRect, out);
  }
  void Rectangle(const TRect& rect) override { Shape(kRectangle, rect); }
  void Ellipse(const TRect& rect) override { Shape(kEllipse, rect); }
  void Line(TPoint from, TPoint to) override {
    TPictureWriter out;
    out.I32(from.X + State().Origin.X);
    out.I32(from.Y + State().Origin.Y);
    out.I32(to.X + State().Origin.X);
    out.I32(to.Y + State().Origin.Y);
    out.I32(State().Pen.Color);
    out.I32(State().Pen.Width);
    Add(kLine, out);
  }
  void SetPixel(int x, int y, TColor color) override {
    TBrushState saved = State().Brush;
    State().Brush = {color, false};
    FillRect({x, y, x + 1, y + 1});
    State().Brush = saved;
  }
  TColor GetPixel(int, int) override { return clNone; }
  void TextOut(int x, int y, const std::string& text) override {
    TPictureWriter out;
    out.I32(x + State().Origin.X);
    out.I32(y + State().Origin.Y);
    out.I32(State().TextColor);
    out.I32(State().Font.Points);
    out.U8(State().Font.Bold ? 1 : 0);
    out.U8(State().Font.Italic ? 1 : 0);
    out.U16(static_cast<uint16_t>(State().Font.Name.size()));
    out.Bytes(State().Font.Name);
    out.U32(static_cast<uint32_t>(text.size()));
    out.Bytes(text);
    Add(kText, out);
  }
  TPoint TextExtent(const std::string& text) override { return Measure().TextExtent(text); }
  int TextAscent() override { return Measure().TextAscent(); }
  void CopyRect(TDeviceContext& source, const TRect& sourceRect, TPoint dest) override {
    StretchRect(source, sourceRect, {dest.X, dest.Y, dest.X + sourceRect.Width(), dest.Y + sourceRect.Height()});
  }
  void StretchRect(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect) override {
    Picture(source, sourceRect, destRect, 255);
  }
  void AlphaBlend(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) override {
    Picture(source, sourceRect, destRect, alpha);
  }
  void GradientFill(const TRect&, TColor, TColor, bool) override { Unsupported("GradientFill"); }
  void Polygon(const std::vector<TPoint>&) override { Unsupported("Polygon"); }
  void RoundRect(const TRect&, int, int) override { Unsupported("RoundRect"); }
  void FillPath(const TPath&, const TPathBrush&) override { Unsupported("FillPath"); }
  void StrokePath(const TPath&, TColor, uint8_t, double) override { Unsupported("StrokePath"); }
  void DrawPath(const TPath&, bool, bool) override { Unsupported("DrawPath"); }
  void ExtTextOut(int, int, const TRect*, const std::string&, const std::vector<int>*) override {
    Unsupported("ExtTextOut");
  }

 private:
  [[noreturn]] static void Unsupported(const char* what) {
    throw Exception(std::string("A metafile does not record ") + what);
  }
  TRect Placed(const TRect& r) { return r.Offset(State().Origin.X, State().Origin.Y); }
  void Add(uint16_t type, TPictureWriter& out) { metafile_.AddRecord({type, std::move(out.Out())}); }
  void Shape(uint16_t type, const TRect& rect) {
    TPictureWriter out;
    WriteRect(out, Placed(rect));
    WriteShapeState(out, State());
    Add(type, out);
  }
  void Picture(TDeviceContext& source, const TRect& sourceRect, const TRect& destRect, uint8_t alpha) {
    auto part = NewPictureRaster(sourceRect.Width(), sourceRect.Height());
    part->CopyRect(source, sourceRect, {0, 0});
    TPictureWriter out;
    WriteRect(out, Placed(destRect));
    out.I32(part->Width());
    out.I32(part->Height());
    out.U8(alpha);
    out.Bytes(std::string_view(reinterpret_cast<const char*>(part->Pixels()), size_t(part->Width()) * part->Height() * 4));
    Add(kPicture, out);
  }
  // Text is measured as a raster context measures it.
  TCairoDC& Measure() {
    if (!measure_) measure_ = std::make_unique<TCairoDC>(1, 1);
    measure_->State().Font = State().Font;
    return *measure_;
  }

  TMetafile& metafile_;
  std::unique_ptr<TCairoDC> measure_;
};

}  // namespace

void TMetafile::SetSize(int width, int height) {
  CheckPictureSize(width, height);
  width_ = width;
  height_ = height;
  encoded_.clear();
}

void TMetafile::AddRecord(TRecord record) {
  records_.push_back(std::move(record));
  encoded_.clear();
}

void TMetafile::LoadFromStream(TStream& stream) {
  std::string bytes = ReadRestOfStream(stream);
  TPictureReader in(bytes, kMetafileWhat);
  if (in.Bytes(4) != "KMF1") throw Exception("Metafile is not valid: not a metafile of this system");
  int32_t w = in.I32(), h = in.I32();
  uint32_t count = in.U32();
  std::vector<TRecord> records;
  for (uint32_t i = 0; i < count; ++i) {
    TRecord record;
    record.Type = in.U16();
    record.Payload = std::string(in.Bytes(in.U32()));
    PlayRecord(record, nullptr);
    records.push_back(std::move(record));
  }
  SetSize(w, h);
  records_ = std::move(records);
  encoded_ = std::move(bytes);
}

void TMetafile::SaveToStream(TStream& stream) {
  if (encoded_.empty()) {
    TPictureWriter out;
    out.Bytes("KMF1");
    out.I32(width_);
    out.I32(height_);
    out.U32(static_cast<uint32_t>(records_.size()));
    for (const TRecord& r : records_) {
      out.U16(r.Type);
      out.U32(static_cast<uint32_t>(r.Payload.size()));
      out.Bytes(r.Payload);
    }
    encoded_ = std::move(out.Out());
  }
  stream.WriteBuffer(encoded_.data(), static_cast<int64_t>(encoded_.size()));
}

void TMetafile::Play(TDeviceContext& dc) const {
  for (const TRecord& r : records_) {
    dc.SaveDC();
    PlayRecord(r, &dc);
    dc.RestoreDC();
  }
}

std::unique_ptr<TCairoDC> TMetafile::Rasterize() {
  auto raster = NewPictureRaster(width_, height_);
  Play(*raster);
  return raster;
}

void TMetafile::Draw(TDeviceContext& dc, const TRect& dest) {
  if (Empty()) return;
  auto raster = Rasterize();
  dc.AlphaBlend(*raster, {0, 0, width_, height_}, dest, 255);
}

void TMetafile::Assign(TGraphic& source) {
  SetSize(source.Width(), source.Height());
  records_.clear();
  auto canvas = NewCanvas();
  source.Draw(*canvas, {0, 0, width_, height_});
}

std::unique_ptr<TDeviceContext> TMetafile::NewCanvas() { return std::make_unique<TMetafileCanvas>(*this); }

}  // namespace kuv
