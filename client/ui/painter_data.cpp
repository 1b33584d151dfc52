/*
 * Derives a check box's down and determinate flags from its state number, and answers its two
 * extra interfaces before falling back to the control adapter.
 */
#include "client/ui/painter_data.h"

namespace kuv {

TCheckBoxAdapter::TCheckBoxAdapter(TControl* checkBox, std::string caption, int32_t option1, int32_t state,
                                   int32_t option2)
    : TControlAdapter(checkBox), caption_(std::move(caption)), option1_(option1), state_(state), option2_(option2) {
  SetDown(state == 1);
  // State 2 is neither down nor determinate; state 0 is determinate and not down.
  SetDeterminate(state < 2);
}

int32_t TCheckBoxAdapter::QueryInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<ICheckBoxState>()) {
    *obj = static_cast<ICheckBoxState*>(this);
  } else if (iid == IIDOf<ITextControl>()) {
    *obj = static_cast<ITextControl*>(this);
  } else {
    return TControlAdapter::QueryInterface(iid, obj);
  }
  AddRef();
  return S_OK;
}

}  // namespace kuv
