#pragma once
// TWinControl: a control with a window of its own. It holds child controls,
// lays out the aligned ones and can take the focus (kept by the top of the
// tree). Its window handle exists once created; it keeps an update rectangle
// that invalidation grows and the paint cycle clears: the window gets
// WM_PAINT, erases its background and paints itself, then the controls
// without windows on it, then each child window in turn, every one clipped
// to its parents' client areas. The top window of a tree paints onto the
// surface it is given (headless: a bitmap, no screen).
#include <memory>
#include <vector>

#include "platform/controls/control.h"

namespace kuv {

class TDeviceContext;
class TMainThreadQueue;

// What BeginPaint hands out: the context to paint on (nullptr without a
// surface) and the rectangle to paint, in client coordinates.
struct TPaintStruct {
  TDeviceContext* DC = nullptr;
  TRect Paint;
  bool Erase = false;
};

class TWinControl : public TControl {
 public:
  TWinControl();
  // Children stay alive (their owner frees them) but lose this parent.
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // Raises "List index out of bounds (<index>)".
  TControl* Controls(int index) const;

  // Visible and enabled, up to the top of the tree.
  bool CanFocus() const;
  // Raises "Cannot focus a disabled or invisible window" unless CanFocus.
  // The window losing the focus gets WM_KILLFOCUS, the new one WM_SETFOCUS;
  // the parents the focus leaves get CM_EXIT, those it enters CM_ENTER;
  // each window left wholly then hears FocusLeft.
  void SetFocus();
  bool Focused() const;
  // The focused control under the top of this control's tree, or nullptr.
  TWinControl* FocusedControl() const;

  // Tab order: the position among the parent's windowed children.
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  int TabOrder() const;
  void SetTabOrder(int order);
  // Focuses the next (or previous) tab stop after current in the tree, in
  // tab order, wrapping around; answers it or nullptr when there is none.
  TWinControl* SelectNext(TWinControl* current, bool forward);
  // The nearest window up from this one (itself included) with
  // csDialogRoot, else the top of the tree.
  TWinControl* DialogRoot();
  // The visible, enabled tab stops inside this window, in tab order.
  void TabStops(std::vector<TWinControl*>& stops);

  // Places the aligned visible children: alTop, alBottom, alLeft and alRight
  // ones (each group in order of position) take strips off the edges of the
  // client area; alClient ones fill what remains.
  void AlignControls();
  void Loaded() override {
    TControl::Loaded();
    AlignControls();
  }

  // The window: made on first need (the parents' first), with the thread
  // that makes it as its owner; WM_CREATE follows.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded() { (void)Handle(); }
  // Sends WM_DESTROY and drops the handles of this window and its children.
  void DestroyHandle();

  // The paint cycle. Invalidation (nothing without a handle) grows the update
  // rectangle of this window and of the child windows it covers.
  void InvalidateRect(const TRect* rect, bool erase = true);
  void Invalidate() override { InvalidateRect(nullptr); }
  const TRect& UpdateRect() const { return update_; }
  bool NeedsPaint() const { return update_.Right > update_.Left && update_.Bottom > update_.Top; }
  // Paints this window and its child windows where they are invalid.
  void Update();
  // The surface of a top window (not owned; nullptr: none, nothing is painted).
  void SetSurface(TDeviceContext* surface) { surface_ = surface; }
  TDeviceContext* Surface() const { return surface_; }
  // During WM_PAINT without a context: the window's context, clipped to what
  // is visible of it and invalid; the update rectangle is cleared and the
  // background erased. EndPaint gives the context's state back.
  TDeviceContext* BeginPaint(TPaintStruct& paint);
  void EndPaint(const TPaintStruct& paint);

  // Extended window styles (WS_EX_...).
  uint32_t ExStyle() const { return exStyle_; }
  void SetExStyle(uint32_t exStyle) { exStyle_ = exStyle; }

  // WM_PRINT: the background, the client area, the child windows and the
  // frame (WM_NCPAINT with dc) into dc, as the PRF_ flags ask.
  void Print(TDeviceContext& dc, intptr_t flags);

  // Paints the control with its children into dc, its top-left corner at
  // (x, y) of dc's coordinates, whatever lies on its surface.
  void PaintTo(TDeviceContext& dc, int x, int y);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TWinControl");
    TControl::AddClassNames(names);
  }
  void BoundsChanged() override { AlignControls(); }
  // The part of the client area that aligned children share; all of it here.
  virtual void AdjustClientRect(TRect&) {}
  void WndProc(TMessage& message) override;
  // WM_PAINT on a given context: PaintWindow, then the children without windows.
  virtual void PaintHandler(TDeviceContext& dc);
  // Paints the window itself; nothing in the base.
  virtual void PaintWindow(TDeviceContext&) {}
  // WM_ERASEBKGND: fills the client area with the control's colour; answers 1.
  virtual void EraseBackground(TMessage& message);
  // Paints the visible children without windows that meet dc's clip.
  void PaintControls(TDeviceContext& dc);
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter() {}
  virtual void DoExit() {}
  // The focus left this window and every window inside it: after
  // WM_KILLFOCUS when the window held the focus itself, after CM_EXIT when
  // a window inside it did. A move into a child (a grid's in-place editor)
  // or back is no leaving. Windows on their way out hear nothing.
  virtual void FocusLeft() {}
  // Sent to the window before it goes (handle still there).
  virtual void DestroyWnd() {}

 public:
  std::function<void(TControl*, uint16_t&, TShiftState)> OnKeyDown;
  std::function<void(TControl*, char&)> OnKeyPress;

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  TWinControl* Root();
  const TWinControl* Root() const;
  // Drops the focus when it lies on this control or inside it.
  void LoseFocusWithin(const TControl* leaving);
  void FocusChanged(TWinControl* from, TWinControl* to);
  // What of the client area shows through the parents, in client coordinates.
  TRect VisibleClientRect() const;
  // Sends WM_PAINT where this window and its children are invalid.
  void PaintInvalid();
  // PaintTo's walk: dc's origin at this window's client (0, 0), clip set.
  void PaintTree(TDeviceContext& dc);
  // One pass of AlignControls over the aligned children.
  void AlignOnce();

  std::vector<TControl*> controls_;
  TWinControl* focused_ = nullptr;  // kept by the top of the tree only
  bool aligning_ = false;
  bool realign_ = false;  // a child's change asked for an align while one ran
  bool tabStop_ = false;
  HWND handle_ = 0;
  std::shared_ptr<TMainThreadQueue> queue_;  // the owning thread's
  TRect update_;
  bool erase_ = false;
  TDeviceContext* surface_ = nullptr;
  uint32_t exStyle_ = 0;
};

// Sends message to every control under root, depth first in child order,
// until one answers it (Result not 0); answers whether one did.
bool BroadcastToTree(TWinControl& root, TMessage& message);

// Locks drawing in one window of the thread (and its children): it stays
// invalid until unlocked, however often it is told to update. nullptr
// unlocks; locking while another window is locked answers false.
bool LockWindowUpdate(TWinControl* window);
// Whether window or one of its parents is locked.
bool IsWindowUpdateLocked(const TWinControl* window);

// The rectangle both rectangles cover (empty when they do not meet).
TRect IntersectRect(const TRect& a, const TRect& b);
bool IsRectEmpty(const TRect& r);
// The smallest rectangle around both; an empty one adds nothing.
TRect UnionRect(const TRect& a, const TRect& b);

}  // namespace kuv
