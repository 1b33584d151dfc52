#pragma once
// Our own drawings of the frame images, for a style library that has none
// (the simple painters' images draw nothing): a painter image that draws
// the picture named by the resource it was loaded from, scaled to the rect.
#include <string>

#include "client/ui/painter_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TFrameImageDrawing : public TCOMObject, public IPainterImage {
  KUV_COM_INTERFACES(TCOMObject, IPainterImage)
 public:
  void LoadFromResource(uintptr_t, const char* resourceName) override { name_ = resourceName; }
  void Draw(TDeviceContext* dc, const TRect& rect) override;

 private:
  std::string name_;
};

}  // namespace kuv
