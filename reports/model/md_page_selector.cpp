#include "reports/model/md_page_selector.h"

#include "platform/text/ansi_case.h"
#include "reports/model/md_images.h"
#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {

TCanvasFont SelectorTabFont() {
  TCanvasFont font;
  font.Name = "Small Fonts";
  font.Points = 6;
  return font;
}

TMDPageSelector::TMDPageSelector() { SetVisible(false); }

TMDPageSelector::~TMDPageSelector() {
  Destroying();
  target_.reset();
}

IntfPtr<IMDDataArea> TMDPageSelector::GetSelectedDataArea() { return Supports<IMDDataArea>(target_.get()); }

std::vector<TRect> TMDPageSelector::GetRegion() {
  const int32_t w = ClientRect().Width(), h = ClientRect().Height(), g = GripSize, t = TabHeight;
  return {
      {g, g, w, g + 3},                  // the band's top
      {g, h - t - 3, w, h - t},          // bottom
      {g, g + 3, g + 3, h - t - 3},      // left
      {w - 3, g + 3, w, h - t - 3},      // right
      {g + 1, h - t, g + TabWidth, h},   // the tab
      GetGripRect(),                     // the grip
  };
}

TRect TMDPageSelector::GetFrameRect(const TRect& itemRect) {
  return {itemRect.Left - 3 - GripSize, itemRect.Top - 3 - GripSize, itemRect.Right + 3, itemRect.Bottom + 3 + TabHeight};
}

bool TMDPageSelector::InRegion(TPoint point) const {
  for (const TRect& r : region_)
    if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom) return true;
  return false;
}

void TMDPageSelector::ShowFor(const std::string& caption, IMDPageItem* item, const TRect& itemRect) {
  if (!item) {
    target_.reset();
    SetVisible(false);
    return;
  }
  tabCaption_ = AnsiUpperCase(caption);
  TCanvas measure(&SharedMeasureDC());
  measure.Font = SelectorTabFont();
  TabWidth = measure.TextWidth(caption) + 6;
  const TRect frame = GetFrameRect(itemRect);
  TControl::SetBounds(frame.Left, frame.Top, frame.Width(), frame.Height());
  region_ = GetRegion();
  if (TWinControl* parent = Parent(); parent && parent->Controls(parent->ControlCount() - 1) != this) {
    SetParent(nullptr);  // back in as the last child: in front of the others
    SetParent(parent);
  }
  SetVisible(true);
  Invalidate();
  target_ = item;
}

void TMDPageSelector::BoundsChanged() {
  TWinControl::BoundsChanged();
  if (!(ComponentState() & csDestroying)) region_ = GetRegion();
}

void TMDPageSelector::WndProc(TMessage& message) {
  if (message.Msg == WM_NCHITTEST) {
    const TPoint at{static_cast<int16_t>(message.LParam & 0xFFFF), static_cast<int16_t>((message.LParam >> 16) & 0xFFFF)};
    if (!InRegion(at)) {
      message.Result = HTTRANSPARENT;
      return;
    }
  }
  TWinControl::WndProc(message);
}

void TMDPageSelector::EraseBackground(TMessage& message) {
  if (auto* dc = reinterpret_cast<TDeviceContext*>(message.WParam)) PaintSelector(*dc);
  message.Result = 1;
}

void TMDPageSelector::PaintSelector(TDeviceContext& dc) {
  const int32_t h = ClientRect().Height(), g = GripSize, t = TabHeight;
  dc.SaveDC();
  // Each region part is painted clipped to itself: the band gets the hatch.
  for (size_t part = 0; part < 4; ++part) {
    const TRect r = region_.size() > part ? region_[part] : TRect{};
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    const auto hatch = MakeHatch(r.Width(), r.Height(), clBtnShadow, clWhite);
    dc.CopyRect(*hatch, {0, 0, r.Width(), r.Height()}, {r.Left, r.Top});
  }
  const auto grip = MakeSelectorGrip();
  dc.CopyRect(*grip, {0, 0, g, g}, {0, 0});
  TCanvas canvas(&dc);
  const TRect tab{g + 1, h - t, g + TabWidth, h};
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(tab);
  canvas.Pen.Color = clBtnShadow;
  canvas.Polyline({{tab.Left, tab.Top}, {tab.Left, tab.Bottom - 1}, {tab.Right - 1, tab.Bottom - 1}, {tab.Right - 1, tab.Top - 1}});
  canvas.Font = SelectorTabFont();
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect text{tab.Left + 1, tab.Top, tab.Right - 1, tab.Bottom - 1};
  canvas.DrawText(tabCaption_, text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc.RestoreDC();
}

void TMDPageSelector::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const TRect grip = GetGripRect();
  if (x >= grip.Left && x < grip.Right && y >= grip.Top && y < grip.Bottom) {
    if (OnGripClick) OnGripClick(*this);
  } else {
    drag_.Press(*this, ClientRect(), x, y);
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TMDPageSelector::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (drag_.Armed()) drag_.Move(*this, x, y);
  TWinControl::MouseMove(shift, x, y);
}

void TMDPageSelector::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (drag_.Armed()) drag_.Release(*this, x, y);
  TWinControl::MouseUp(button, shift, x, y);
}

void TMDDropSelector::WndProc(TMessage& message) {
  if (message.Msg == WM_NCHITTEST) {
    message.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::WndProc(message);
}

void TMDDropSelector::Paint() {
  Canvas().Brush.Color = clAqua;
  Canvas().Brush.Style = TBrushStyle::bsSolid;
  Canvas().FillRect(ClientRect());
}

}  // namespace kuv::Reports
