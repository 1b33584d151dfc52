#pragma once
// Tests only: a painter that keeps every cell it is asked to paint, as the
// adapter presents it.
#include <string>
#include <vector>

#include "reports/dashboards/grid/painter_cell.h"
#include "server/common/objects/com_object.h"

namespace kuv::test {

class TRecordingCellPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  struct TCall {
    std::string Part;
    TRect Rect;
    int32_t State = -1, Kind = 0, Level = 0, Index = 0;
    bool NoText = false;
    TColor Colour = 0;
    std::string Text;
    // The cell came through the control, with no painter data.
    bool ThroughControl = false;
  };
  std::vector<TCall> Calls;

  void Paint(IControl* control, TDeviceContext*, IInterface* data, const TRect& rect, const char* part) override {
    TCall call;
    call.Part = part;
    call.Rect = rect;
    if (IntfPtr<IPainterCell> cell = Supports<IPainterCell>(control)) {
      IntfPtr<IString> text;
      cell->GetText(text);
      call = {part, rect, cell->GetState(), cell->GetKind(), cell->GetLevel(), cell->GetIndex(),
              cell->GetNoText(), cell->GetColour(), IStringToStr(text.get()), data == nullptr};
    }
    Calls.push_back(call);
  }
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

}  // namespace kuv::test
