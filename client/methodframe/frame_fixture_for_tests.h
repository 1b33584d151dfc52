#pragma once
// Tests and benchmarks only: a method frame named "Analise", 1000 x 600 on
// a form, over the result fields of a method view held in memory, measuring
// text with the recording context (6 pixels a character, 13 a line), with
// timers on a manual clock.
#include <memory>
#include <vector>

#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"
#include "server/common/recordset/recordset.h"

namespace kuv::test {

// A view named after a transaction whose interface nobody has to know.
class TNamedMethodView : public TkuvMethodView {
 public:
  std::string Transaction;
  const std::string& GetTransaction() const override { return Transaction; }
};

template <class TView = TkuvMethodView, class TFrame = TkuvMethodFrame>
struct TFrameOnViewForm {
  TManualClock Clock;
  TWinControl Form;
  TFrame Frame;
  TView View;

  TFrameOnViewForm() {
    SetWindowClock(&Clock);
    RegisterStandardFrameControls();
    Form.SetBounds(0, 0, 1000, 600);
    Frame.SetName("Analise");
    Frame.SetParent(&Form);
    Frame.SetBounds(0, 0, 1000, 600);
    Frame.SetMeasureContext(std::make_unique<TRecordingDC>());
    Frame.SetViewType(TViewType::vtFields);
    Form.HandleNeeded();
  }
  ~TFrameOnViewForm() {
    Frame.SetMethodView(nullptr);
    SetWindowClock(nullptr);
  }
  void Bind(std::unique_ptr<TkuvRecordset> rows) {
    View.SetClientRecordset(rows.release());
    View.Open();
    Frame.SetMethodView(&View);
  }
  // One tick of the window clock, with the timers it makes due.
  void Tick() {
    Clock.Advance(1);
    ProcessMessages();
  }
  std::vector<TControl*> Controls() const {
    std::vector<TControl*> controls;
    for (int i = 0; i < Frame.FieldInfoCount(); ++i) controls.push_back(Frame.FieldControl(i));
    return controls;
  }
};

using TFrameOnForm = TFrameOnViewForm<>;

}  // namespace kuv::test
