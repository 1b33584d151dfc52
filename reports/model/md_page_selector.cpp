/*
 * Draws the frame that marks the selected item, accepts mouse hits only on the frame's own parts,
 * and turns a press there into a grip click or a drag. ShowFor drives it: it measures the caption,
 * picks the tab's side, places the control and rebuilds region_, which hit testing and painting
 * then share. TabWidth and tabAbove_ have to be set before that, because the frame, tab and region
 * rectangles are derived from them. The drop selector shares only the hit-test answer, which it
 * gives everywhere.
 */
#include "reports/model/md_page_selector.h"

#include "platform/text/ansi_case.h"
#include "reports/model/md_images.h"
#include "reports/model/md_measure_dc.h"

namespace kuv::Reports {

// Shared by ShowFor, which measures with it, and PaintSelector, which draws with it; different
// fonts would make TabWidth wrong for the drawn text.
TCanvasFont SelectorTabFont() {
  TCanvasFont font;
  font.Name = "Small Fonts";
  font.Points = 6;
  return font;
}

TMDPageSelector::TMDPageSelector() { SetVisible(false); }

TMDPageSelector::~TMDPageSelector() {
  // Runs while this is still a TMDPageSelector, so virtual calls made from here reach its
  // overrides with the members intact.
  Destroying();
  target_.reset();
}

IntfPtr<IMDDataArea> TMDPageSelector::GetSelectedDataArea() { return Supports<IMDDataArea>(target_.get()); }

// PaintSelector hatches the first four entries by index, so the band parts must stay in front of
// the tab and grip. In a 119 by 80 client with the tab below, b is 69 and the band encloses
// 16..116 by 16..66, exactly a 100 by 50 item.
std::vector<TRect> TMDPageSelector::GetRegion() {
  const int32_t w = ClientRect().Width(), g = GripSize;
  const int32_t b = ClientRect().Height() - (tabAbove_ ? 0 : TabHeight);  // the band's bottom
  return {
      {g, g, w, g + 3},          // the band's top
      {g, b - 3, w, b},          // bottom
      {g, g + 3, g + 3, b - 3},  // left
      {w - 3, g + 3, w, b - 3},  // right
      GetTabRect(),
      GetGripRect(),
  };
}

// With the default sizes, an item at {100, 50, 200, 100} gives {84, 34, 203, 114} with the tab
// below and a bottom of 103 with it above.
TRect TMDPageSelector::GetFrameRect(const TRect& itemRect) {
  return {itemRect.Left - 3 - GripSize, itemRect.Top - 3 - GripSize, itemRect.Right + 3,
          itemRect.Bottom + 3 + (tabAbove_ ? 0 : TabHeight)};
}

TRect TMDPageSelector::GetTabRect() const {
  // The tab above uses the strip beside the grip, here y 2 to 13, so the frame needs no extra
  // height; this holds while TabHeight does not exceed GripSize.
  const int32_t g = GripSize, t = TabHeight, h = ClientRect().Height();
  return tabAbove_ ? TRect{g + 1, g - t, g + TabWidth, g} : TRect{g + 1, h - t, g + TabWidth, h};
}

bool TMDPageSelector::TabBelowCovers(const TRect& itemRect, const TControl* item) const {
  TWinControl* host = Parent();
  if (!host) return false;
  // The same place GetTabRect yields once the frame is set: for an item with left 100 and bottom
  // 100, the tab starts at (98, 103) in the parent. Screen coordinates make controls of different
  // parents comparable.
  const TPoint origin = host->ClientToScreen({itemRect.Left - 3 + 1, itemRect.Bottom + 3});
  const TRect tab{origin.X, origin.Y, origin.X + TabWidth - 1, origin.Y + TabHeight};
  auto holdsItem = [item](const TControl& control) {
    for (const TControl* c = item; c; c = c->Parent())
      if (c == &control) return true;
    return false;
  };
  // Only containers that hold the item are opened; other controls are tested as whole boxes, so
  // their children need no visit.
  std::vector<const TWinControl*> open{host};
  while (!open.empty()) {
    const TWinControl* parent = open.back();
    open.pop_back();
    for (int32_t i = 0; i < parent->ControlCount(); ++i) {
      const TControl* control = parent->Controls(i);
      // The selector may still stand at its previous place, so it must not count as an obstacle to
      // itself.
      if (control == this || control == item || !control->Visible() ||
          dynamic_cast<const TMDDropSelector*>(control))
        continue;
      if (holdsItem(*control)) {
        if (auto* holder = dynamic_cast<const TWinControl*>(control)) open.push_back(holder);
        continue;
      }
      const TPoint at = parent->ClientToScreen({control->Left(), control->Top()});
      const TRect box{at.X, at.Y, at.X + control->Width(), at.Y + control->Height()};
      // Strict comparisons: boxes that merely share an edge do not overlap.
      if (box.Left < tab.Right && tab.Left < box.Right && box.Top < tab.Bottom && tab.Top < box.Bottom) return true;
    }
  }
  return false;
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
  // Must precede TabBelowCovers, which tests a tab of this width.
  TabWidth = measure.TextWidth(tabCaption_) + 6;  // what is drawn: the upper case is wider
  tabAbove_ = TabBelowCovers(itemRect, dynamic_cast<TControl*>(item->GetObject()));
  const TRect frame = GetFrameRect(itemRect);
  TControl::SetBounds(frame.Left, frame.Top, frame.Width(), frame.Height());
  // A new caption can change the tab's width while the bounds stay equal, so the region is not
  // left to BoundsChanged alone.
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
    // The halves are signed: a low word of 0xFFFB is x = -5, not 65531.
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
  // Reports the background as handled, since the whole selector is painted here.
  message.Result = 1;
}

void TMDPageSelector::PaintSelector(TDeviceContext& dc) {
  const int32_t g = GripSize;
  dc.SaveDC();
  // Each region part is painted clipped to itself: the band gets the hatch.
  for (size_t part = 0; part < 4; ++part) {
    const TRect r = region_.size() > part ? region_[part] : TRect{};
    // A client too small for the band gives negative sizes: at width 10 the top part would be -3
    // wide.
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    const auto hatch = MakeHatch(r.Width(), r.Height(), clBtnShadow, clWhite);
    dc.CopyRect(*hatch, {0, 0, r.Width(), r.Height()}, {r.Left, r.Top});
  }
  const auto grip = MakeSelectorGrip();
  dc.CopyRect(*grip, {0, 0, g, g}, {0, 0});
  TCanvas canvas(&dc);
  const TRect tab = GetTabRect();
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(tab);
  canvas.Pen.Color = clBtnShadow;
  // Outlined on the three sides away from the band.
  if (tabAbove_)
    canvas.Polyline({{tab.Left, tab.Bottom - 1}, {tab.Left, tab.Top}, {tab.Right - 1, tab.Top}, {tab.Right - 1, tab.Bottom}});
  else
    canvas.Polyline({{tab.Left, tab.Top}, {tab.Left, tab.Bottom - 1}, {tab.Right - 1, tab.Bottom - 1}, {tab.Right - 1, tab.Top - 1}});
  canvas.Font = SelectorTabFont();
  canvas.Brush.Style = TBrushStyle::bsClear;
  // Keeps the text off the outline. A text 34 wide gives TabWidth 40, a tab 39 wide and 37 for the
  // text, so it fits without an ellipsis.
  TRect text{tab.Left + 1, tab.Top + (tabAbove_ ? 1 : 0), tab.Right - 1, tab.Bottom - (tabAbove_ ? 0 : 1)};
  canvas.DrawText(tabCaption_, text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc.RestoreDC();
}

void TMDPageSelector::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const TRect grip = GetGripRect();
  // The grip wins over the drag: a press on it never arms drag_ here.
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
