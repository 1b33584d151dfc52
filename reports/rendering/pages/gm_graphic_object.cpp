/*
 * Shows a picture through a plain pointer to an entry of the shared picture list, which holds the
 * copy. SetGraphic swaps one entry for another, and a record stores only the entry's index. The
 * picture list must therefore be loaded before the objects that look their pictures up in it.
 */
#include "reports/rendering/pages/gm_graphic_object.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/text/ansi_case.h"

namespace kuv {

void TGmGraphicObject::SetGraphic(TGraphic& picture) {
  std::unique_ptr<TGraphic> converted;
  // JPEG, metafile and bitmap pictures leave converted null and go to the list as they are.
  if (TGmGraphicList::KindOf(picture) == TGmGraphicList::gkOther) {
    if (AnsiSameText(picture.ClassName(), "TIcon")) converted = std::make_unique<TBitmap>();
    else if (!AnsiSameText(picture.ClassName(), "TBitmap")) converted = std::make_unique<TJpegImage>();
  }
  if (converted) converted->Assign(picture);
  if (graphic_) Resources().Graphics.Release(graphic_);
  graphic_ = Resources().Graphics.AddGraphic(converted ? *converted : picture);
  // For a picture kept as JPEG or metafile, PixelFormat keeps its earlier value.
  if (graphic_ && AnsiSameText(graphic_->ClassName(), "TBitmap")) PixelFormat = kPixelFormat32;
  Changed();
}

void TGmGraphicObject::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  if (!graphic_ || graphic_->Empty()) return;
  graphic_->Draw(canvas.Selected(), DeviceRect(info.PpiX, info.PpiY));
}

void TGmGraphicObject::LoadFromValueList(const TGmValueList& list) {
  TGmSimpleSolidShape::LoadFromValueList(list);
  CopyMode = list.GetInteger("CM", kSourceCopy);
  PixelFormat = uint8_t(list.GetInteger("PF", kPixelFormat8));
  // Adds no reference here, as the list gives each picture one when it loads.
  graphic_ = Resources().Graphics.Get(list.GetInteger("G", -1));
}

void TGmGraphicObject::SaveToValueList(TGmValueList& list) const {
  TGmSimpleSolidShape::SaveToValueList(list);
  list.SetInteger("CM", CopyMode);
  list.SetInteger("PF", PixelFormat);
  if (graphic_) list.SetInteger("G", Resources().Graphics.IndexOf(graphic_));
}

}  // namespace kuv
