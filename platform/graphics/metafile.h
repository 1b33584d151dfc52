#pragma once
// TMetafile: the vector picture, a list of drawing records replayed into a
// device context, written as our own records. Metafiles of other programs
// are not read.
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
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/device_context.h"
#include "platform/graphics/graphic.h"

namespace kuv {

class TMetafile : public TGraphic {
 public:
  struct TRecord {
    uint16_t Type = 0;
    std::string Payload;
  };

  const char* ClassName() const override { return "TMetafile"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Raises "Invalid image size (W x H)" beyond the pictures' limits.
  void SetSize(int width, int height);

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Replays the records into a raster of the picture's size, stretched into dest.
  void Draw(TDeviceContext& dc, const TRect& dest) override;
  // The source's size, and the source drawn at (0, 0) as one picture record.
  void Assign(TGraphic& source) override;
  std::unique_ptr<TCairoDC> Rasterize() override;

  // Replays the records into dc at its origin.
  void Play(TDeviceContext& dc) const;
  // A context whose drawing is appended to this metafile's records.
  std::unique_ptr<TDeviceContext> NewCanvas();
  const std::vector<TRecord>& Records() const { return records_; }
  void AddRecord(TRecord record);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TRecord> records_;
  std::string encoded_;  // the bytes read, written back unchanged
};

}  // namespace kuv
