/*
 * Starts a page hidden and answers requests for the page interface itself, passing any other
 * interface request on to the scroll box.
 */
#include "client/methodframe/frame_client.h"

namespace kuv {

TFrameClient::TFrameClient() { SetVisible(false); }

int32_t TFrameClient::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TFrameClient::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IFramePage>()) {
    *obj = static_cast<IFramePage*>(this);
    return true;
  }
  return TdmScrollBox::GetInterface(iid, obj);
}

}  // namespace kuv
