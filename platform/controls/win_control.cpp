#include "platform/controls/win_control.h"

#include <algorithm>
#include <string>

#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/scroll_box.h"
#include "platform/controls/top_level_windows.h"
#include "platform/core/exception.h"
#include "platform/graphics/device_context.h"

namespace kuv {

namespace {

// The form that sees the control's keys before it does, or nullptr.
TWinControl* KeyPreviewFormOf(TWinControl& control) {
  TCustomForm* form = GetParentForm(&control);
  return form && form != &control && form->KeyPreview() ? form : nullptr;
}

// The window whose drawing is locked on this thread.
thread_local TWinControl* lockedWindow = nullptr;

// The position by which controls of one alignment are taken in turn: those
// nearest the edge they cling to come first.
int32_t AlignOrder(const TControl& c) {
  const TRect& r = c.BoundsRect();
  switch (c.Align()) {
    case TAlign::alTop: return r.Top;
    case TAlign::alBottom: return -r.Bottom;
    case TAlign::alLeft: return r.Left;
    case TAlign::alRight: return -r.Right;
    default: return 0;
  }
}

// Up to this many aligned controls are sorted without a buffer.
constexpr size_t kInPlaceSortLimit = 16;
constexpr int kAlignPasses = 3;  // handlers that keep changing what they align stop there

// Stable, in place, quadratic: for a few elements.
template <class Less>
void InsertionSort(std::vector<TControl*>& items, Less less) {
  for (size_t i = 1; i < items.size(); ++i)
    for (size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

// Places one control in what remains and takes its strip off.
void PlaceAligned(TControl& c, TRect& rest) {
  int32_t w = std::min(c.Width(), std::max(rest.Width(), 0));
  int32_t h = std::min(c.Height(), std::max(rest.Height(), 0));
  switch (c.Align()) {
    case TAlign::alTop:
      c.SetBounds(rest.Left, rest.Top, rest.Width(), c.Height());
      rest.Top += h;
      break;
    case TAlign::alBottom:
      c.SetBounds(rest.Left, rest.Bottom - h, rest.Width(), c.Height());
      rest.Bottom -= h;
      break;
    case TAlign::alLeft:
      c.SetBounds(rest.Left, rest.Top, c.Width(), rest.Height());
      rest.Left += w;
      break;
    case TAlign::alRight:
      c.SetBounds(rest.Right - w, rest.Top, c.Width(), rest.Height());
      rest.Right -= w;
      break;
    case TAlign::alClient: c.SetBounds(rest.Left, rest.Top, rest.Width(), rest.Height()); break;
    default: break;
  }
}

}  // namespace

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  return IsRectEmpty(r) ? TRect{} : r;
}

bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect UnionRect(const TRect& a, const TRect& b) {
  if (IsRectEmpty(a)) return b;
  if (IsRectEmpty(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TWinControl::TWinControl() { SetControlStyle(ControlStyle() | csAcceptsControls); }

TWinControl::~TWinControl() {
  Destroying();
  // The focus is dropped while the children still lead up here.
  if (TWinControl* p = Parent()) p->LoseFocusWithin(this);
  DestroyHandle();
  if (lockedWindow == this) lockedWindow = nullptr;
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
}

HWND TWinControl::Handle() {
  if (handle_) return handle_;
  if (TWinControl* p = Parent()) p->HandleNeeded();
  // Making the parent's window made this one too.
  if (handle_) return handle_;
  handle_ = RegisterWindow(this);
  Perform(WM_CREATE);
  // Windowed children follow their parent onto the screen.
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->HandleNeeded();
  Invalidate();
  return handle_;
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->DestroyHandle();
  Perform(WM_DESTROY);
  DestroyWnd();
  DestroyOwnedWindows(handle_);
  UnregisterWindow(handle_);
  handle_ = 0;
  update_ = {};
}

void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT:
      if (message.WParam) {
        PaintHandler(*reinterpret_cast<TDeviceContext*>(message.WParam));
      } else {
        TPaintStruct paint;
        if (BeginPaint(paint)) PaintHandler(*paint.DC);
        EndPaint(paint);
      }
      return;
    case WM_PRINTCLIENT:
      if (message.WParam) PaintHandler(*reinterpret_cast<TDeviceContext*>(message.WParam));
      return;
    case WM_PRINT:
      if (message.WParam) Print(*reinterpret_cast<TDeviceContext*>(message.WParam), message.LParam);
      return;
    case WM_ERASEBKGND: return EraseBackground(message);
    case WM_SETFOCUS: return DoEnter();
    case WM_KILLFOCUS: return DoExit();
    case WM_KEYDOWN:
    case WM_KEYUP: {
      uint16_t key = uint16_t(message.WParam);
      TShiftState shift = TShiftState(message.LParam);
      TWinControl* preview = KeyPreviewFormOf(*this);
      if (message.Msg == WM_KEYUP) {
        if (preview) preview->KeyUp(key, shift);
        if (key) KeyUp(key, shift);
        return;
      }
      // Offered to the windows around the control, up to its form, before the control sees it.
      for (TWinControl *form = DialogRoot(), *around = Parent(); form != this && around; around = around->Parent()) {
        if (around->Perform(CM_CHILDKEY, key, shift)) return;
        if (around == form) break;
      }
      if (preview) preview->KeyDown(key, shift);
      if (!key) return;
      KeyDown(key, shift);
      // A tab nobody took moves the focus, unless the control wants tabs.
      if (key == VK_TAB && !(Perform(WM_GETDLGCODE) & DLGC_WANTTAB))
        DialogRoot()->Perform(WM_NEXTDLGCTL, (shift & ssShift) ? 1 : 0);
      // Enter and Escape left over are offered to the form's buttons.
      if ((key == VK_RETURN || key == VK_ESCAPE) && !(Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS)) {
        TMessage dialogKey{CM_DIALOGKEY, key, shift, 0};
        BroadcastToTree(*Root(), dialogKey);
      }
      return;
    }
    case WM_NEXTDLGCTL:
      SelectNext(FocusedControl(), message.WParam == 0);
      return;
    case WM_CHAR: {
      char key = char(message.WParam);
      if (TWinControl* preview = KeyPreviewFormOf(*this)) preview->KeyPress(key);
      if (key) KeyPress(key);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (TabStop() && CanFocus() && !Focused()) SetFocus();
      break;
    default: break;
  }
  TControl::WndProc(message);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t&, TShiftState) {}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::EraseBackground(TMessage& message) {
  auto& dc = *reinterpret_cast<TDeviceContext*>(message.WParam);
  dc.SaveDC();
  dc.State().Brush = {Color(), false};
  dc.FillRect(ClientRect());
  dc.RestoreDC();
  message.Result = 1;
}

void TWinControl::PaintHandler(TDeviceContext& dc) {
  PaintWindow(dc);
  PaintControls(dc);
}

void TWinControl::PaintControls(TDeviceContext& dc) {
  for (TControl* c : controls_) {
    if (c->IsWindowed() || !c->Visible()) continue;
    dc.SaveDC();
    dc.IntersectClipRect(c->BoundsRect());
    dc.State().Origin.X += c->Left();
    dc.State().Origin.Y += c->Top();
    if (!IsRectEmpty(dc.State().Clip)) c->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
    dc.RestoreDC();
  }
}

void TWinControl::InvalidateRect(const TRect* rect, bool erase) {
  if (!handle_ || (ComponentState() & (csLoading | csDestroying))) return;
  TRect area = IntersectRect(rect ? *rect : ClientRect(), ClientRect());
  if (IsRectEmpty(area)) return;
  update_ = UnionRect(update_, area);
  erase_ = erase_ || erase;
  // Child windows repaint what their parent paints over.
  for (TControl* c : controls_)
    if (c->IsWindowed() && c->Visible()) {
      TRect inChild = area.Offset(-c->Left(), -c->Top());
      static_cast<TWinControl*>(c)->InvalidateRect(&inChild, erase);
    }
}

TRect TWinControl::VisibleClientRect() const {
  TRect visible = ClientRect();
  for (const TWinControl* c = this; c->Parent(); c = c->Parent()) {
    if (!c->Visible()) return {};
    // The parent's client area in this control's coordinates.
    TPoint offset = ClientOrigin();
    TPoint parentOrigin = c->Parent()->ClientOrigin();
    TRect parentArea = c->Parent()->ClientRect().Offset(parentOrigin.X - offset.X, parentOrigin.Y - offset.Y);
    visible = IntersectRect(visible, parentArea);
  }
  return Visible() ? visible : TRect{};
}

TDeviceContext* TWinControl::BeginPaint(TPaintStruct& paint) {
  paint.Paint = IntersectRect(update_, VisibleClientRect());
  paint.Erase = erase_;
  update_ = {};
  erase_ = false;
  const TWinControl* root = Root();
  paint.DC = IsRectEmpty(paint.Paint) ? nullptr : root->surface_;
  if (!paint.DC) return nullptr;
  TPoint origin = ClientOrigin(), rootOrigin = root->ClientOrigin();
  paint.DC->SaveDC();
  paint.DC->State().Origin = {origin.X - rootOrigin.X, origin.Y - rootOrigin.Y};
  paint.DC->State().Clipped = false;
  paint.DC->IntersectClipRect(paint.Paint);
  if (paint.Erase) Perform(WM_ERASEBKGND, reinterpret_cast<uintptr_t>(paint.DC));
  return paint.DC;
}

void TWinControl::EndPaint(const TPaintStruct& paint) {
  if (paint.DC) paint.DC->RestoreDC();
}

bool LockWindowUpdate(TWinControl* window) {
  if (window && lockedWindow && lockedWindow != window) return false;
  lockedWindow = window;
  return true;
}

bool IsWindowUpdateLocked(const TWinControl* window) {
  for (const TWinControl* w = window; w && lockedWindow; w = w->Parent())
    if (w == lockedWindow) return true;
  return false;
}

void TWinControl::PaintInvalid() {
  if (!Visible() || IsWindowUpdateLocked(this)) return;
  if (NeedsPaint()) Perform(WM_PAINT);
  for (TControl* c : controls_)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->PaintInvalid();
}

void TWinControl::Update() {
  if (handle_) PaintInvalid();
}

void TWinControl::PaintTree(TDeviceContext& dc) {
  Perform(WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&dc));
  Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  for (TControl* c : controls_) {
    if (!c->IsWindowed() || !c->Visible()) continue;
    dc.SaveDC();
    dc.IntersectClipRect(c->BoundsRect());
    dc.State().Origin.X += c->Left();
    dc.State().Origin.Y += c->Top();
    if (!IsRectEmpty(dc.State().Clip)) static_cast<TWinControl*>(c)->PaintTree(dc);
    dc.RestoreDC();
  }
}

void TWinControl::Print(TDeviceContext& dc, intptr_t flags) {
  if ((flags & PRF_CHECKVISIBLE) && !Visible()) return;
  auto dcParam = reinterpret_cast<uintptr_t>(&dc);
  if (flags & PRF_ERASEBKGND) Perform(WM_ERASEBKGND, dcParam);
  if (flags & PRF_CLIENT) Perform(WM_PRINTCLIENT, dcParam);
  for (TControl* c : controls_) {
    if (!(flags & PRF_CHILDREN) || !c->IsWindowed() || !c->Visible()) continue;
    dc.SaveDC();
    dc.IntersectClipRect(c->BoundsRect());
    dc.State().Origin.X += c->Left();
    dc.State().Origin.Y += c->Top();
    if (!IsRectEmpty(dc.State().Clip)) c->Perform(WM_PRINT, dcParam, flags);
    dc.RestoreDC();
  }
  // The frame lies over the window's edge (there is no area outside the
  // client one here), so it goes last.
  if (flags & PRF_NONCLIENT) Perform(WM_NCPAINT, dcParam);
}

void TWinControl::PaintTo(TDeviceContext& dc, int x, int y) {
  dc.SaveDC();
  dc.State().Origin.X += x;
  dc.State().Origin.Y += y;
  dc.IntersectClipRect(ClientRect());
  SetControlState(ControlState() | csPaintCopy);
  PaintTree(dc);
  SetControlState(ControlState() & ~csPaintCopy);
  dc.RestoreDC();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  if (handle_ && control->IsWindowed()) static_cast<TWinControl*>(control)->HandleNeeded();
  control->RequestParentAlign();
}

void TWinControl::RemoveControl(TControl* control) {
  LoseFocusWithin(control);
  if (control->IsWindowed()) static_cast<TWinControl*>(control)->DestroyHandle();
  std::erase(controls_, control);
  control->parent_ = nullptr;
  if (control->Align() != TAlign::alNone) AlignControls();
}

TWinControl* TWinControl::Root() {
  TWinControl* r = this;
  while (r->Parent()) r = r->Parent();
  return r;
}

const TWinControl* TWinControl::Root() const { return const_cast<TWinControl*>(this)->Root(); }

TWinControl* TWinControl::DialogRoot() {
  TWinControl* r = this;
  while (r->Parent() && !(r->ControlStyle() & csDialogRoot)) r = r->Parent();
  return r;
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

namespace {
// Every scrolling window around the focused control, nearest first, brings
// it into view: a field reached by Tab, a click or a refusal lies in sight.
void ScrollInViewAround(TWinControl& focused) {
  for (TWinControl* p = focused.Parent(); p; p = p->Parent())
    if (auto* scrolling = dynamic_cast<TScrollingWinControl*>(p)) scrolling->AutoScrollInView(&focused);
}
}  // namespace

void TWinControl::SetFocus() {
  if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  TWinControl* root = Root();
  TWinControl* from = root->focused_;
  if (from != this) {
    root->focused_ = this;
    FocusChanged(from, this);
  }
  // A handler of the change may have sent the focus on; the one that keeps it is shown.
  if (root->focused_ == this) ScrollInViewAround(*this);
}

namespace {

bool Contains(const TControl* outer, const TControl* inner) {
  for (const TControl* c = inner; c; c = c->Parent())
    if (c == outer) return true;
  return false;
}

// The parents of control, nearest first, up to the first that also holds other.
std::vector<TWinControl*> ParentsNotHolding(const TControl* control, const TControl* other) {
  std::vector<TWinControl*> chain;
  for (TWinControl* c = control ? control->Parent() : nullptr; c && !Contains(c, other); c = c->Parent())
    chain.push_back(c);
  return chain;
}

}  // namespace

void TWinControl::FocusChanged(TWinControl* from, TWinControl* to) {
  // The windows around the old and the new focus hear that the focus left
  // or entered them, as a window holding the focus hears it, before the
  // handlers run so that one moving the focus again does not change the walk.
  const std::vector<TWinControl*> left = ParentsNotHolding(from, to);
  const std::vector<TWinControl*> entered = ParentsNotHolding(to, from);
  if (from) {
    from->Perform(WM_KILLFOCUS, to ? to->handle_ : 0);
    if (!Contains(from, to)) from->FocusLeft();
  }
  for (TWinControl* c : left) {
    c->Perform(CM_EXIT);
    c->FocusLeft();
  }
  for (auto it = entered.rbegin(); it != entered.rend(); ++it) (*it)->Perform(CM_ENTER);
  if (to) to->Perform(WM_SETFOCUS, from ? from->handle_ : 0);
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  int order = 0;
  for (TControl* c : Parent()->controls_) {
    if (c == this) return order;
    if (c->IsWindowed()) ++order;
  }
  return -1;
}

void TWinControl::SetTabOrder(int order) {
  TWinControl* parent = Parent();
  if (!parent) return;
  std::vector<TControl*>& list = parent->controls_;
  std::erase(list, static_cast<TControl*>(this));
  // Before the order-th windowed sibling, or last.
  auto at = list.end();
  int seen = 0;
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->IsWindowed() && seen++ == order) {
      at = it;
      break;
    }
  list.insert(at, this);
}

void TWinControl::TabStops(std::vector<TWinControl*>& stops) {
  for (TControl* c : controls_) {
    if (!c->IsWindowed() || !c->Visible() || !c->Enabled()) continue;
    auto* w = static_cast<TWinControl*>(c);
    if (w->tabStop_) stops.push_back(w);
    w->TabStops(stops);
  }
}

TWinControl* TWinControl::SelectNext(TWinControl* current, bool forward) {
  std::vector<TWinControl*> stops;
  TabStops(stops);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), current);
  size_t n = stops.size(), index;
  if (it == stops.end()) index = forward ? 0 : n - 1;
  else index = (size_t(it - stops.begin()) + (forward ? 1 : n - 1)) % n;
  stops[index]->SetFocus();
  return stops[index];
}

bool BroadcastToTree(TWinControl& root, TMessage& message) {
  for (int i = 0; i < root.ControlCount(); ++i) {
    TControl* control = root.Controls(i);
    control->WindowProc(message);
    if (message.Result) return true;
    if (control->IsWindowed() && BroadcastToTree(*static_cast<TWinControl*>(control), message)) return true;
  }
  return false;
}

bool TWinControl::Focused() const { return FocusedControl() == this; }

TWinControl* TWinControl::FocusedControl() const { return Root()->focused_; }

void TWinControl::LoseFocusWithin(const TControl* leaving) {
  TWinControl* root = Root();
  for (const TControl* c = root->focused_; c; c = c->Parent())
    if (c == leaving) {
      TWinControl* from = root->focused_;
      root->focused_ = nullptr;
      // Windows on their way out hear nothing more than the focus loss.
      if (leaving->ComponentState() & csDestroying) from->Perform(WM_KILLFOCUS, 0);
      else FocusChanged(from, nullptr);
      return;
    }
}

void TWinControl::AlignControls() {
  if (ComponentState() & csLoading) return;
  // A child resized by this align may show or hide another (a handler of
  // its resize): the align runs again with it, a few times at most.
  if (aligning_) return void(realign_ = true);
  aligning_ = true;
  for (int pass = 0; pass < kAlignPasses; ++pass) {
    realign_ = false;
    AlignOnce();
    if (!realign_) break;
  }
  aligning_ = false;
}

void TWinControl::AlignOnce() {
  std::vector<TControl*> order;
  for (TControl* c : controls_)
    if (c->Visible() && c->Align() != TAlign::alNone && c->Align() != TAlign::alCustom) order.push_back(c);
  const auto before = [](const TControl* a, const TControl* b) {
    if (a->Align() != b->Align()) return a->Align() < b->Align();
    return AlignOrder(*a) < AlignOrder(*b);
  };
  // This runs at every resize of every window, and most align a handful of
  // controls: those are sorted in place (stably) without the merge buffer.
  if (order.size() > kInPlaceSortLimit)
    std::stable_sort(order.begin(), order.end(), before);
  else
    InsertionSort(order, before);
  TRect rest = ClientRect();
  AdjustClientRect(rest);
  for (TControl* c : order) PlaceAligned(*c, rest);
}

}  // namespace kuv
