// The sample frames: the parameters of the sales analysis form and of the
// customer registration wizard, 1000 x 600 on a form, measuring text with
// the recording context (6 pixels a character, 13 a line), so that their
// layout is the same on every machine.
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "client/ui/gallery_samples.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {

namespace {

// Timers run on a clock of their own while the frame lives.
void DrawParametersFrame(TDeviceContext& dc, const std::string& server, const char* name,
                         const char* transaction) {
  TManualClock clock;
  SetWindowClock(&clock);
  RegisterStandardFrameControls();
  {
    TWinControl form;
    form.SetBounds(0, 0, 1000, 600);
    TkuvMethodFrame frame;
    frame.SetName(name);
    frame.SetParent(&form);
    frame.SetBounds(0, 0, 1000, 600);
    frame.SetMeasureContext(std::make_unique<TRecordingDC>());
    frame.SetViewType(TViewType::vtParams);
    form.HandleNeeded();
    TkuvMethodView view;
    view.Server = server;
    view.SetTransaction(transaction);
    frame.SetMethodView(&view);
    frame.PaintTo(dc, 0, 0);
    frame.SetMethodView(nullptr);
  }
  SetWindowClock(nullptr);
}

}  // namespace

std::vector<TGallerySample> FrameSamples(const std::string& server) {
  return {{"frame-vendas-analise-1000", 1000, 600,
           [server](TDeviceContext& dc) { DrawParametersFrame(dc, server, "Analise", "quillomar.vendas.Analise"); }},
          {"frame-clientes-cadastro-wizard", 1000, 600, [server](TDeviceContext& dc) {
             DrawParametersFrame(dc, server, "Cadastro", "quillomar.clientes.Cadastro");
           }}};
}

}  // namespace kuv
