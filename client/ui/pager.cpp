/*
 * Keeps a row or column of selectors in step with the pages they show. Changes to selectors pass
 * through TSelectors::Changed to SelectorsChanged, which lays out, aligns and repaints, unless
 * updates are held. Selecting runs through TSelector::SetSelected, which deselects the others,
 * shows the page and reports to the pager. TPagerPage children take over the selector list:
 * RebuildFromPages makes it anew when a page comes or goes. Layout stores the header sizes that
 * alignment and painting read later, so it has to run before them.
 */
#include "client/ui/pager.h"

#include <algorithm>

#include "client/ui/paint_manager.h"
#include "client/ui/pager_page.h"
#include "client/ui/pager_painter_data.h"
#include "client/ui/pager_painters.h"
#include "client/ui/simple_painter.h"
#include "platform/core/exception.h"
#include "platform/controls/message_queue.h"
#include "platform/graphics/cairo_dc.h"
#include "server/common/hash/object.h"
#include "server/common/objects/control_adapter.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

namespace {

constexpr uintptr_t kPagerBusyTimerId = 1;

// Right and bottom edges are outside, so a point on the border of two adjoining tabs belongs to
// one of them.
bool PagerRectHolds(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

}  // namespace

// Selectors.

TSelector::~TSelector() {
  TPager& pager = Pager();
  // The pager holds a plain pointer, which would dangle after this.
  if (pager.selected_ == this) pager.selected_ = nullptr;
  // Gives back this selector's share of the busy count, so that the timer can stop.
  if (busy_) pager.BusyChanged(false);
  if (pager.AutoFreeItemData()) delete itemData_;
}

TPager& TSelector::Pager() const { return collection_.Pager(); }

int TSelector::Index() const { return collection_.IndexOf(this); }

void TSelector::Changed() { collection_.Changed(); }

void TSelector::SetCaption(const std::string& caption) {
  caption_ = ExpandMacroCaption(caption);
  Changed();
}

void TSelector::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void TSelector::SetPage(TControl* page) {
  page_ = page;
  if (!page) return;
  // Asks to be told when the page is freed; TPager::Notification then clears page_.
  page->FreeNotification(&Pager());
  page->SetVisible(selected_);
}

// Runs in a fixed order: the before handler, deselecting the others, this selector's flag and
// page, the pager, then the after and click handlers. Deselected selectors pass through here too
// and fire their own handlers.
void TSelector::SetSelected(bool selected) {
  TPager& pager = Pager();
  if (OnBeforeLoadPage) OnBeforeLoadPage(&pager);
  if (selected) {
    // While updates are held, the selectors deselected here skip SelectorSelected, and the layout
    // waits for EndUpdate.
    collection_.BeginUpdate();
    for (int i = 0; i < collection_.Count(); ++i)
      if (TSelector* other = collection_.Items(i); other != this && other->selected_) other->SetSelected(false);
    collection_.EndUpdate();
  }
  selected_ = selected;
  if (page_) {
    page_->SetVisible(selected);
    // The page keeps its own flag, from which RebuildFromPages restores the selection on new
    // selectors.
    if (pager.IsPage(page_)) static_cast<TPagerPage*>(page_)->SetSelected(selected);
  }
  if (!collection_.Updating()) pager.SelectorSelected(this);
  if (OnAfterLoadPage) OnAfterLoadPage(&pager);
  if (OnClick) OnClick(&pager);
}

void TSelector::SetBusy(bool busy) {
  // The pager counts changes, so setting the same state twice must not reach it.
  if (busy == busy_) return;
  busy_ = busy;
  Pager().BusyChanged(busy);
}

TSelector* TSelectors::Items(int index) const {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return items_[size_t(index)].get();
}

TSelector* TSelectors::Add() {
  items_.push_back(std::make_unique<TSelector>(*this));
  Changed();
  return items_.back().get();
}

void TSelectors::Delete(int index) {
  Items(index);  // checks the index
  // Taken out of the list before it is freed, so that code run by the destructor does not meet a
  // half-destroyed entry.
  auto gone = std::move(items_[size_t(index)]);
  items_.erase(items_.begin() + index);
  gone.reset();
  Changed();
}

void TSelectors::Clear() {
  // Freed one by one from the end, so that each destructor finds the rest in place.
  while (!items_.empty()) {
    auto gone = std::move(items_.back());
    items_.pop_back();
    gone.reset();
  }
  Changed();
}

int TSelectors::IndexOf(const TSelector* selector) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == selector) return int(i);
  return -1;
}

void TSelectors::EndUpdate() {
  // Holds may nest: the outermost EndUpdate triggers the one layout, and a surplus call does
  // nothing.
  if (updates_ > 0 && --updates_ == 0) Changed();
}

void TSelectors::Changed() {
  if (updates_ == 0) pager_.SelectorsChanged();
}

// The pager.

TPager::TPager() {
  SetColor(clBtnFace);
  font_.Points = 10;
}

TPager::~TPager() {
  Destroying();
  // Pages may outlive the pager; with pager_ cleared, their destructors do not call back into it.
  for (TPagerPage* page : pages_) page->pager_ = nullptr;
  pages_.clear();
  selected_ = nullptr;
  // Done while the pager's fields still exist, because the selector destructors read them and call
  // BusyChanged.
  selectors_.Clear();
}

void TPager::SetStyle(TPagerStyle style) {
  style_ = style;
  SelectorsChanged();
}

void TPager::SetLeftGap(int gap) {
  leftGap_ = gap;
  SelectorsChanged();
}

void TPager::SetNumberOfLines(int lines) {
  numberOfLines_ = lines;
  SelectorsChanged();
}

void TPager::SetAlign(TAlign align) {
  TBackground::SetAlign(align);
  SelectorsChanged();
}

void TPager::Loaded() {
  TBackground::Loaded();
  // RebuildFromPages does nothing during loading, so pages inserted then get their selectors here.
  if (generated_) RebuildFromPages();
  SelectorsChanged();
}

void TPager::SelectorsChanged() {
  if (ComponentState() & (csLoading | csDestroying)) return;
  // AdjustClientRect uses headerHeight_ and tabsRight_, so the layout must be fresh before the
  // controls are aligned.
  LayoutSelectors();
  AlignControls();
  Invalidate();
}

void TPager::SelectorSelected(TSelector* selector) {
  if (ComponentState() & csDestroying) return;
  // A deselection clears the pointer only if it still names this selector, and it does not fire
  // OnChange.
  if (!selector->Selected()) {
    if (selected_ == selector) selected_ = nullptr;
    return SelectorsChanged();
  }
  SelectorsChanged();
  selected_ = selector;
  if (OnChange) OnChange(this);
}

void TPager::BusyChanged(bool busy) {
  if (ComponentState() & csDestroying) return;
  // The timer starts with the first busy selector and stops with the last, however many there are
  // between.
  if (busy && ++busyCount_ == 1) SetTimer(Handle(), kPagerBusyTimerId, kBusyInterval);
  if (!busy && --busyCount_ == 0 && HandleAllocated()) KillTimer(Handle(), kPagerBusyTimerId);
  Invalidate();
}

void TPager::InvalidateSelected() {
  if (selected_) InvalidateRect(&selected_->Bounds, false);
}

bool TPager::IsPage(const TControl* control) const {
  return std::find(pages_.begin(), pages_.end(), control) != pages_.end();
}

void TPager::PageInserted(TPagerPage* page) {
  // The new page is already among the controls, so a count of 1 means it is the only one.
  const bool first = ControlCount() == 1;
  pages_.push_back(page);
  generated_ = true;
  RebuildFromPages();
  if (first) SelectorsChanged();
}

void TPager::PageRemoved(TPagerPage* page) {
  std::erase(pages_, page);
  if (!(ComponentState() & csDestroying)) RebuildFromPages();
}

void TPager::PageCaptionChanged(TPagerPage* page) {
  for (int i = 0; i < selectors_.Count(); ++i)
    if (TSelector* selector = selectors_.Items(i); selector->Page() == page) selector->SetCaption(page->Caption());
}

void TPager::RebuildFromPages() {
  if (ComponentState() & csLoading) return;
  // The hold turns the many changes below into one layout at EndUpdate.
  selectors_.BeginUpdate();
  selectors_.Clear();
  for (TPagerPage* page : pages_) {
    TSelector* selector = selectors_.Add();
    selector->SetCaption(page->Caption());
    selector->SetPage(page);
    selector->SetSelected(page->Selected());
    // With updates held, SetSelected did not report to SelectorSelected, so the pointer is set
    // here. Clear left it null when it freed the old selectors.
    if (page->Selected() && !selected_) selected_ = selector;
  }
  selectors_.EndUpdate();
}

void TPager::Notification(TComponent* component, TOperation operation) {
  TBackground::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Drops the pointers to a control that is going away; the selector itself stays.
  for (int i = 0; i < selectors_.Count(); ++i)
    if (TSelector* selector = selectors_.Items(i); selector->Page() == component) selector->page_ = nullptr;
}

void TPager::DestroyWnd() {
  // The timer belongs to the window handle and is stopped while that handle still exists.
  if (busyCount_ > 0) KillTimer(Handle(), kPagerBusyTimerId);
  TBackground::DestroyWnd();
}

void TPager::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER && message.WParam == kPagerBusyTimerId) return Invalidate();
  // A true answer means the focus has been moved already, so the key ends here. Otherwise the base
  // class handles the Tab as usual.
  if (message.Msg == CM_CHILDKEY && message.WParam == VK_TAB && selectPageByTab_ &&
      TabOutOfPage(TShiftState(message.LParam))) {
    message.Result = 1;
    return;
  }
  TBackground::WndProc(message);
}

// Painting.

// The toolkit's own painters know nothing of pagers: they count as no painter.
IntfPtr<IPainter> TPager::Painter() {
  IntfPtr<IPainter> painter = PaintManager().GetControlPainter(this);
  if (painter && !IsBuiltInPainter(painter.get())) return painter;
  if (Vertical()) return IntfPtr<IPainter>(NewCOMObject<TPagerPainterVert>());
  return IntfPtr<IPainter>(NewCOMObject<TPagerPainterHorz>());
}

// Uses the same offsets as AdjustClientRect; the two must change together.
TRect TPager::PageRect() const {
  TRect rect = ClientRect();
  if (Vertical()) rect.Left += 10 + tabsRight_;
  else rect.Top += headerHeight_;
  return rect;
}

// Paints in layers: the background, the visible selectors in index order, then the parts that
// belong to the page area.
void TPager::RenderBackground(TDeviceContext& dc, int width, int height) {
  IntfPtr<IPainter> painter = Painter();
  IntfPtr<IControl> self = ControlInterface(this);
  IntfPtr<TPagerPainterData> data(new TPagerPainterData(*this));
  painter->Paint(self.get(), &dc, static_cast<IPagerPainterData*>(data.get()), {0, 0, width, height}, "pager-pre");
  for (int i = 0; i < selectors_.Count(); ++i) {
    TSelector* selector = selectors_.Items(i);
    if (!selector->Visible()) continue;
    const TRect& b = selector->Bounds;
    IntfPtr<TSelectorPainterData> selectorData(new TSelectorPainterData(*this, *selector));
    dc.SaveDC();
    // The origin moves to the tab's corner, so the painter draws every selector from 0,0.
    dc.State().Origin.X += b.Left;
    dc.State().Origin.Y += b.Top;
    painter->Paint(self.get(), &dc, static_cast<IPagerPainterData*>(selectorData.get()), {0, 0, b.Width(), b.Height()},
                   "selector");
    dc.RestoreDC();
  }
  const TRect page = PageRect();
  if (Vertical()) painter->Paint(self.get(), &dc, static_cast<IPagerPainterData*>(data.get()), page, "pager-post");
  // Generated pages fill the area themselves, so a page frame is painted just for other child
  // controls.
  if (ControlCount() > 0 && !generated_)
    painter->Paint(self.get(), &dc, static_cast<IPagerPainterData*>(data.get()), page, "page");
}

// Layout.

void TPager::JustifyRow(int first, int last, int rowHeight, int rightMargin) {
  int sum = 0;
  TSelector* lastShown = nullptr;
  for (int i = first; i <= last; ++i)
    if (TSelector* s = selectors_.Items(i); s->Visible()) sum += s->Bounds.Width();
  // Covers a row without visible tabs, including an empty range, and keeps lastShown from being
  // null below.
  if (sum <= 0) return;
  const int64_t room = int64_t(ClientRect().Width()) - leftGap_ - rightMargin;
  int x = leftGap_;
  for (int i = first; i <= last; ++i) {
    TSelector* s = selectors_.Items(i);
    if (!s->Visible()) continue;
    // The product is taken in 64 bits so that it cannot overflow before the division.
    const int width = int(int64_t(s->Bounds.Width()) * room / sum);
    s->Bounds = {x, s->Bounds.Top, x + width, s->Bounds.Top + rowHeight};
    x += width;
    lastShown = s;
  }
  // Division rounds down: three tabs of 50 in 200 get 66 each, 198 in all. The last one takes the
  // missing 2.
  lastShown->Bounds.Right = ClientRect().Width() - rightMargin;
}

// Measures the captions, breaks them into rows, then adjusts the rows for the style. The margins
// come from the painter, so another painter can change the layout.
void TPager::LayoutSelectors() {
  // SetBounds at the end can come back here through BoundsChanged; the flag stops that second run.
  if ((ComponentState() & csDestroying) || layingOut_ || selectors_.Count() == 0) return;
  layingOut_ = true;
  struct TLayoutGuard {
    bool& Flag;
    // Clears the flag on every way out, an exception included.
    ~TLayoutGuard() { Flag = false; }
  } guard{layingOut_};

  TCairoDC measure(1, 1);
  measure.State().Font = font_;
  // Captions are measured in bold whatever their state, so selecting a tab does not change its
  // width.
  measure.State().Font.Bold = true;
  TRect m{};
  Painter()->Measure(ControlInterface(this).get(), &measure, nullptr, m, "pager-margin");
  const bool vertical = Vertical();
  const int clientWidth = ClientRect().Width();
  const int startX = vertical ? m.Left : leftGap_ + m.Left;
  int x = startX, rowTop = m.Top, rowsBottom = m.Bottom, rowHeight = 0, rowStart = 0;
  tabsRight_ = 0;
  wrapped_ = false;
  const int count = selectors_.Count();
  for (int i = 0; i < count; ++i) {
    TSelector* s = selectors_.Items(i);
    if (!s->Visible()) {
      s->Bounds = {};
      continue;
    }
    const TPoint text = measure.TextExtent(s->Caption());
    int width = text.X + 13, height = numberOfLines_ * text.Y + 7;
    if (vertical) {
      width = ControlCount() > 0 ? text.X + 13 : clientWidth;
      height = numberOfLines_ * text.Y + 9;
    }
    // With a client width of 200 and a right margin of 10, a tab of 50 at x 150 would end at 200,
    // past 190, and starts a new row. In the vertical style each further tab gets its own row.
    if ((clientWidth - m.Right < x + width || vertical) && x > 0) {
      wrapped_ = true;
      // The finished row ends at i - 1. Hidden tabs within it are skipped by JustifyRow.
      if (!vertical) JustifyRow(rowStart, i - 1, rowHeight, m.Right);
      rowTop += rowHeight;
      rowsBottom += rowHeight;
      rowHeight = 0;
      x = startX;
      rowStart = i;
    }
    rowHeight = std::max(rowHeight, height);
    s->Bounds = {x, rowTop, x + width, rowTop + rowHeight};
    x += width;
    tabsRight_ = std::max(tabsRight_, x);
  }
  rowsBottom += rowHeight;
  // A single row keeps its natural widths; once there are several, the last is stretched like the
  // others.
  if (wrapped_ && !vertical) JustifyRow(rowStart, count - 1, rowHeight, m.Right);
  headerHeight_ = rowsBottom + 1;

  if (vertical) {
    // All tabs get the width of the widest, known only after the loop above.
    for (int i = 0; i < count; ++i)
      if (TSelector* s = selectors_.Items(i); s->Visible())
        s->Bounds.Right = s->Bounds.Left + tabsRight_ + 10 - m.Right - m.Left;
  } else {
    // The selected row goes next to the page.
    TSelector* selected = nullptr;
    for (int i = 0; i < count && !selected; ++i)
      if (TSelector* s = selectors_.Items(i); s->Visible() && s->Selected()) selected = s;
    // Rows rotate rather than swap. Take three rows of 20, a top margin of 0 and a bottom margin
    // of 2: headerHeight_ is 63 and wrapAt 60. With the first row selected, shift is 63 - 2 - 20 =
    // 41, so tops 0, 20 and 40 become 41, 61 and 81. The last two wrap to 1 and 21.
    const int shift = selected ? headerHeight_ - m.Bottom - selected->Bounds.Bottom : 0;
    const int wrapAt = rowsBottom - m.Bottom;
    for (int i = 0; i < count; ++i) {
      TSelector* s = selectors_.Items(i);
      if (!s->Visible()) continue;
      int top = s->Bounds.Top + shift;
      if (top >= wrapAt) top -= wrapAt;
      s->Bounds = {s->Bounds.Left, top, s->Bounds.Right, top + s->Bounds.Height()};
    }
  }

  // A bar without child controls, aligned to the top or bottom, takes its height from its rows.
  // The height comparison avoids a needless SetBounds.
  const bool edgeAligned = Align() == TAlign::alTop || Align() == TAlign::alBottom;
  if (!(ComponentState() & csLoading) && edgeAligned && ControlCount() == 0 && Height() != headerHeight_)
    SetBounds(Left(), Top(), Width(), headerHeight_);
}

void TPager::AdjustClientRect(TRect& rect) {
  if (ControlCount() == 0) return;
  if (Vertical()) rect.Left += 10 + tabsRight_;
  else rect.Top += headerHeight_;
  // Generated pages get the whole area; other controls are inset by 2 pixels plus the painter's
  // page margin.
  if (generated_) return;
  TRect margin{};
  Painter()->Measure(ControlInterface(this).get(), nullptr, nullptr, margin, "page-margin");
  rect = {rect.Left + 2 + margin.Left, rect.Top + 2 + margin.Top, rect.Right - 2 - margin.Right,
          rect.Bottom - 2 - margin.Bottom};
}

void TPager::BoundsChanged() {
  // A new width can change the number of rows, so the header sizes are renewed before the base
  // class acts.
  LayoutSelectors();
  TBackground::BoundsChanged();
}

// Mouse and keys.

TSelector* TPager::SelectorAt(TPoint point) const {
  for (int i = 0; i < selectors_.Count(); ++i)
    if (TSelector* s = selectors_.Items(i); s->Visible() && PagerRectHolds(s->Bounds, point)) return s;
  return nullptr;
}

void TPager::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TBackground::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  TSelector* selector = SelectorAt({x, y});
  if (!selector) return;
  if (CanFocus()) SetFocus();
  // A click on the current tab takes the focus but does not load its page again.
  if (selector == selected_) return;
  selector->SetSelected(true);
  if (selector->OnClick) selector->OnClick(this);
}

// The Tab goes to the neighbouring selector's page when the focus would
// leave the current page (forward) or go back past its first control.
bool TPager::TabOutOfPage(TShiftState shift) {
  TWinControl* focused = FocusedControl();
  // The page must be windowed for the cast below.
  if (!selected_ || !focused || !selected_->Page() || !selected_->Page()->IsWindowed()) return false;
  auto* page = static_cast<TWinControl*>(selected_->Page());
  bool inPage = false;
  // The walk starts at the parent, so focus on the page itself does not count as being inside it.
  for (TControl* c = focused->Parent(); c && !inPage; c = c->Parent()) inPage = c == page;
  if (!inPage) return false;
  std::vector<TWinControl*> stops;
  page->TabStops(stops);
  auto it = std::find(stops.begin(), stops.end(), focused);
  if (it == stops.end()) return false;
  const int index = selectors_.IndexOf(selected_);
  if (!(shift & ssShift)) {
    if (it + 1 != stops.end()) return false;  // the next control lies inside the page
    for (int i = index + 1; i < selectors_.Count(); ++i)
      if (TSelector* next = selectors_.Items(i); next->Visible()) {
        next->SetSelected(true);
        return false;  // the Tab itself moves the focus on into the new page
      }
    return false;
  }
  // Going back needs the focus on the page's first stop and a selector before this one.
  if (it != stops.begin() || index <= 0) return false;
  for (int i = index - 1; i >= 0; --i) {
    TSelector* prior = selectors_.Items(i);
    // Hidden selectors are passed over: from the third page with the second hidden, Shift+Tab goes
    // to the first.
    if (!prior->Visible()) continue;
    prior->SetSelected(true);
    std::vector<TWinControl*> priorStops;
    // Asked after SetSelected, when the page has been made visible.
    if (prior->Page() && prior->Page()->IsWindowed()) static_cast<TWinControl*>(prior->Page())->TabStops(priorStops);
    if (!priorStops.empty()) priorStops.back()->SetFocus();
    // Tells WndProc to end the key here; passed on, it would move the focus once more.
    return true;
  }
  return false;
}

}  // namespace kuv
