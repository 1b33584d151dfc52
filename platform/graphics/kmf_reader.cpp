// The metafiles this system saved before its metafiles were enhanced
// metafiles: read, and replayed into a new metafile, so that they are saved
// in the new form.
//
// File (little-endian): 0 "KMF1" | 4 i32 width | 8 i32 height | 12 u32 record count |
// 16 records, each: u16 type | u32 payload size | payload:
//   1 fill rectangle: rect (4 x i32: left, top, right, bottom) | i32 brush colour
//   2 rectangle:      rect | i32 pen colour | i32 pen width | i32 brush colour | u8 brush clear
//   3 line:           i32 x1 | i32 y1 | i32 x2 | i32 y2 | i32 pen colour | i32 pen width
//   4 text:           i32 x | i32 y | i32 colour | i32 points | u8 bold | u8 italic |
//                     u16 font name length | name | u32 text length | text
//   5 picture:        rect (destination) | i32 width | i32 height | u8 alpha |
//                     width x height u32 pixels (premultiplied 0xAARRGGBB), rows top down
//   6 ellipse:        as 2
#include "platform/graphics/kmf_reader.h"

#include <cstring>

#include "platform/graphics/graphic.h"
#include "platform/graphics/picture_bytes.h"

namespace kuv {

namespace {

constexpr const char* kKmfWhat = "Metafile";
enum : uint16_t { kFillRect = 1, kRectangle = 2, kLine = 3, kText = 4, kPicture = 5, kEllipse = 6 };


void ReadShapeState(TPictureReader& in, TDrawState& s) {
  s.Pen.Color = in.I32();
  s.Pen.Width = in.I32();
  s.Brush.Color = in.I32();
  s.Brush.Clear = in.U8() != 0;
}


}  // namespace

void PlayKmfRecord(const TKmfRecord& record, TDeviceContext* dc) {
  TPictureReader in(record.Payload, kKmfWhat);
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


TKmfContent ReadKmf(std::string_view bytes) {
  TPictureReader in(bytes, kKmfWhat);
  if (in.Bytes(4) != "KMF1") throw Exception("Metafile is not valid: not a metafile of this system");
  TKmfContent content;
  content.Width = in.I32();
  content.Height = in.I32();
  uint32_t count = in.U32();
  for (uint32_t i = 0; i < count; ++i) {
    TKmfRecord record;
    record.Type = in.U16();
    record.Payload = std::string(in.Bytes(in.U32()));
    PlayKmfRecord(record, nullptr);
    content.Records.push_back(std::move(record));
  }
  return content;
}

}  // namespace kuv
