#pragma once
// TLinkPainter: the look of link bars when no style library paints them.
// "background" fills the rectangle with the context's brush (the bar selects
// its background colour); "link" draws the caption centred past the link's
// picture in the bar's font, underlined while hot, framed while pressed and
// with a dotted frame while focused. Measuring "link" gives the caption's
// size without its "&" marks.
#include "client/ui/painter_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TLinkPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
  void Measure(IControl* control, TDeviceContext* dc, IInterface* data, TRect& rect, const char* part) override;
  bool Query(IControl*, const char*) override { return false; }
};

}  // namespace kuv
