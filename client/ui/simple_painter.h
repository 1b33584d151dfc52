#pragma once
// The painters used when no style library provides one: a painter that
// outlines every part with a dotted black pen on white, images that draw
// nothing, and the paint manager that hands them out.
#include "client/ui/painter_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TSimplePainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  // The white brush and a dotted black pen of width 1 stay selected, as a
  // selection into the device context does.
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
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
  // Every name gets the manager's one painter, made on the first call.
  void FindPainter(const char* name, IntfPtr<IPainter>& painter) override;

 private:
  IntfPtr<IPainter> painter_;
};

}  // namespace kuv
