#pragma once
// The painters of the toolkit itself, used when no style library provides
// one: the plain painter the simple paint manager hands out (plain_painter.h),
// and the outlining painter that draws every part as a dotted black frame on
// white (for tests that look at where parts go, not at their look). Images
// of the simple paint manager draw nothing.
#include "client/ui/painter_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

// A painter of the toolkit itself. It knows the standard parts only: a
// control with parts of its own (a pager, a panel, a link bar) takes one as
// no painter and paints with its own.
class TBuiltInPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

bool IsBuiltInPainter(IPainter* painter);

class TSimplePainter : public TBuiltInPainter {
 public:
  // The white brush and a dotted black pen of width 1 stay selected, as a
  // selection into the device context does.
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
};

class TSimplePainterImage : public TCOMObject, public IPainterImage {
  KUV_COM_INTERFACES(TCOMObject, IPainterImage)
 public:
  void LoadFromResource(uintptr_t, const char*) override {}
  void Draw(TDeviceContext*, const TRect&) override {}
};

class TSimplePaintManager : public TCOMObject, public IPaintManager {
  KUV_COM_INTERFACES(TCOMObject, IPaintManager)
 public:
  void CreatePainterImage(IntfPtr<IPainterImage>& image) override;
  // Every name gets the manager's one plain painter, made on the first call.
  void FindPainter(const char* name, IntfPtr<IPainter>& painter) override;

 private:
  IntfPtr<IPainter> painter_;
};

}  // namespace kuv
