// The drop-down form's sample: a drop-down with its edit, faded in with its
// shadow below the edit of its form, as the screen shows them.
#include "client/ui/drop_down_form.h"
#include "client/ui/gallery_samples.h"
#include "platform/controls/edit.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/screen_compositor.h"

namespace kuv {

namespace {

TEdit* AddSampleEdit(TWinControl& owner, const TRect& bounds, const std::string& text) {
  TEdit* edit = owner.Own(std::make_unique<TEdit>());
  edit->SetParent(&owner);
  edit->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  edit->SetText(text);
  return edit;
}

class TSampleDropDown : public TDropDownForm {
 public:
  TSampleDropDown() {
    SetBounds(0, 0, 120, 60);
    SetColor(clWhite);
    SetActiveControl(Edit = AddSampleEdit(*this, {10, 10, 110, 30}, ""));
  }
  TEdit* Edit;
};

// On a 320 x 240 screen whose clock steps the fade; the screen, the clock
// and the active window are put back after.
void DrawDropDownSample(TDeviceContext& dc) {
  const TScreenInfo savedScreen = Screen();
  Screen().Width = 320;
  Screen().Height = 240;
  TManualClock clock;
  SetWindowClock(&clock);
  {
    TForm owner;
    owner.SetBounds(20, 20, 260, 180);
    owner.SetColor(RGB(236, 233, 216));
    owner.SetBorderStyle(TFormBorderStyle::bsSingle);
    TEdit* edit = AddSampleEdit(owner, {20, 20, 140, 41}, "Filtro");
    owner.SetActiveControl(edit);
    owner.Show();
    TSampleDropDown dropDown;
    const TPoint at = edit->ClientToScreen({0, 0});
    dropDown.Popup(&owner, {at.X, at.Y, at.X + edit->Width(), at.Y + edit->Height()}, -1, -1, false, false);
    for (int i = 0; i < 4; ++i) {
      clock.Advance(TDropShadow::kFadeInterval);
      ProcessMessages();
    }
    dropDown.Edit->SetText("Nome");  // typed once it has the focus, so not selected
    std::unique_ptr<TCairoDC> screen = ComposeScreen();
    dc.AlphaBlend(*screen, {0, 0, 320, 240}, {0, 0, 320, 240}, 255);
    dropDown.Close();
  }
  SetActiveWindow(nullptr);
  SetWindowClock(nullptr);
  Screen() = savedScreen;
}

}  // namespace

std::vector<TGallerySample> DropDownSamples() { return {{"drop_down_form", 320, 240, DrawDropDownSample}}; }

}  // namespace kuv
