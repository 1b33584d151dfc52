#pragma once
// A picture on a page, stretched into its bounds. Record keys after the
// simple solid shape's:
//   "CM" integer  CopyMode (read default 0xCC0020, source copy)
//   "PF" integer  PixelFormat (read default 3, 8 bits per pixel)
//   "G"  integer  picture index, only when a picture is set (read default -1)
#include "reports/rendering/pages/gm_shape_objects.h"

namespace kuv {

class TGmGraphicObject : public TGmSimpleSolidShape {
 public:
  static constexpr int32_t kSourceCopy = 0xCC0020;
  static constexpr uint8_t kPixelFormat8 = 3, kPixelFormat32 = 7;

  using TGmSimpleSolidShape::TGmSimpleSolidShape;
  int32_t ObjectID() const override { return gmGraphic; }
  TGraphic* Graphic() const { return graphic_; }
  // Shares a copy of the picture through the picture list: an icon is drawn
  // into a bitmap first, a picture of a class the list does not keep
  // becomes a JPEG picture. A bitmap gives its pixel format.
  void SetGraphic(TGraphic& picture);
  // Nothing without a picture.
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;

  int32_t CopyMode = kSourceCopy;  // kept and written; the canvas always copies
  uint8_t PixelFormat = kPixelFormat8;

 private:
  TGraphic* graphic_ = nullptr;
};

}  // namespace kuv
