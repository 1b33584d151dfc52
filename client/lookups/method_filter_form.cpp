/*
 * Hands out the background interface and paints it: CopyBackground fills the rectangle's size from
 * the target's origin, ignoring its position, and then puts the caller's brush back.
 */
#include "client/lookups/method_filter_form.h"

namespace kuv {

bool TMethodFilterForm::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IBackgroundOwner>()) {
    *obj = static_cast<IBackgroundOwner*>(this);
    return true;
  }
  return TDropDownForm::GetInterface(iid, obj);
}

void TMethodFilterForm::CopyBackground(TDeviceContext* dc, const TRect& rect) {
  TBrushState saved = dc->State().Brush;
  dc->State().Brush = TBrushState{clWhite, false};
  dc->FillRect({0, 0, rect.Width(), rect.Height()});
  dc->State().Brush = saved;
}

}  // namespace kuv
