#include "client/ui/dm_panel.h"

#include <array>
#include <typeindex>
#include <unordered_map>

#include "client/ui/paint_manager.h"
#include "client/ui/panel_painter.h"
#include "client/ui/parent_background.h"
#include "client/ui/simple_painter.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

const char* PanelStyleName(TdmPanelStyle style) {
  static constexpr std::array<const char*, 9> kNames = {"psNone",       "psContent",        "psHeader",
                                                         "psFooter",     "psBackground",     "psGridBackground",
                                                         "psTransparent", "psMenu",           "psWindow"};
  return kNames[static_cast<size_t>(style)];
}

TdmCustomPanel::TdmCustomPanel() {
  // OnClick belongs to the header band alone, not to every release of the mouse.
  SetControlStyle(ControlStyle() & ~csClickEvents);
}

bool TdmCustomPanel::GetInterface(const TGUID& iid, void** obj) {
  // With a reference, as every query answers (descendants may count them).
  if (iid == IIDOf<ITextControl>()) {
    *obj = static_cast<ITextControl*>(this);
    AddRef();
    return true;
  }
  if (iid == IIDOf<IPanelStyle>()) {
    *obj = static_cast<IPanelStyle*>(this);
    AddRef();
    return true;
  }
  return TBackground::GetInterface(iid, obj);
}

void TdmCustomPanel::Changed() {
  if (HandleAllocated()) Invalidate();
}

void TdmCustomPanel::SetStyle(TdmPanelStyle style) {
  style_ = style;
  Changed();
}

void TdmCustomPanel::SetAutoStyle(bool autoStyle) {
  autoStyle_ = autoStyle;
  Changed();
}

void TdmCustomPanel::SetShowCaption(bool show) {
  showCaption_ = show;
  Changed();
}

void TdmCustomPanel::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
  CaptionChanged();
}

namespace {

// A panel's class names are fixed by its type, so its most derived name is
// learned once per type: the lookups of every resize, move and client-area
// query then build no list of names.
const std::string& PanelClassName(const TdmCustomPanel& panel) {
  thread_local std::unordered_map<std::type_index, std::string> names;
  const auto [at, added] = names.try_emplace(typeid(panel));
  if (added) at->second = panel.ClassName();
  return at->second;
}

}  // namespace

// The toolkit's own painters know nothing of panels: they count as no painter.
IntfPtr<IPainter> TdmCustomPanel::Painter() {
  IntfPtr<IPainter> painter = PaintManager().GetControlPainter(this, PanelClassName(*this));
  // The fallback painter keeps no state: one per thread serves every panel.
  thread_local const IntfPtr<IPainter> fallback(NewCOMObject<TPanelPainter>());
  return !painter || IsBuiltInPainter(painter.get()) ? fallback : painter;
}

void TdmCustomPanel::RenderBackground(TDeviceContext& dc, int width, int height) {
  const TRect whole{0, 0, width, height};
  if (style_ == TdmPanelStyle::psNone) {
    dc.State().Brush = {Color(), false};
    dc.FillRect(whole);
    return TBackground::RenderBackground(dc, width, height);
  }
  IntfPtr<IBackgroundOwner> owner;
  IntfPtr<IControl> ownerControl;
  if (style_ == TdmPanelStyle::psBackground && FindBackgroundOwner(this, owner, ownerControl)) {
    // The owner's whole picture, laid from the panel's own place.
    TRect ownerClient;
    ownerControl->GetClientRect(ownerClient);
    const TPoint origin = ClientOrigin();
    PaintParentBackground(this, &dc, {origin.X, origin.Y, origin.X + ownerClient.Width(), origin.Y + ownerClient.Height()});
    return;
  }
  Painter()->Paint(ControlInterface(this).get(), &dc, nullptr, whole, PanelStyleName(style_));
}

bool TdmCustomPanel::IsTranslucent() { return Painter()->Query(ControlInterface(this).get(), "istranslucent"); }

void TdmCustomPanel::AdjustClientRect(TRect& rect) {
  TRect margins{0, showCaption_ ? kCaptionHeight : 0, 0, 0};
  Painter()->Measure(ControlInterface(this).get(), nullptr, nullptr, margins, "margins");
  rect = {rect.Left + margins.Left, rect.Top + margins.Top, rect.Right - margins.Right, rect.Bottom - margins.Bottom};
}

void TdmCustomPanel::BoundsChanged() {
  TRect dims{};
  Painter()->Measure(ControlInterface(this).get(), nullptr, nullptr, dims, "renderdims");
  SetRenderSize(dims.Right, dims.Bottom);
  TBackground::BoundsChanged();
}

void TdmCustomPanel::Moved() {
  TBackground::Moved();  // passes the move on to child windows when translucent
  if (IsTranslucent()) Invalidate();
}

void TdmCustomPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TBackground::MouseDown(button, shift, x, y);
  if (style_ == TdmPanelStyle::psHeader && y < kHeaderClickHeight && OnClick) OnClick(this);
}

}  // namespace kuv
