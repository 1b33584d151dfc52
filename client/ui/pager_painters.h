#pragma once
// The pager's own looks, used when no style library paints pagers:
// TPagerPainterHorz draws rounded-flat tabs above the page, with the
// selected tab white and joined to it; TPagerPainterVert draws a column of
// gradient buttons with cut and softened corners. Both paint the parts
// "pager-pre", "selector", "pager-post" and "page", measure nothing and
// answer no question.
#include "client/ui/painter_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

// The colour of the selected tab's band (horizontal) and of a selected button (vertical).
constexpr TColor kPagerSelectedColor = 3132415;

class TPagerPainterHorz : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

class TPagerPainterVert : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

}  // namespace kuv
