#pragma once
// TControl: a component with a place in the control tree: a windowed parent,
// bounds relative to the parent's client area, an alignment that lets the
// parent lay it out, visibility and the enabled state. Every control has a
// message procedure (WindowProc, replaceable for subclassing, WndProc by
// default) through which mouse, size, move and paint messages reach it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/component.h"
#include "platform/controls/messages.h"
#include "platform/controls/rect.h"
#include "platform/graphics/color.h"

namespace kuv {

class TWinControl;

// How the parent places a control: along an edge of what remains of its
// client area, over all of it, or not at all (alNone, alCustom).
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// Control style: what kind of control it is.
using TControlStyle = uint32_t;
constexpr TControlStyle csAcceptsControls = 0x01;
constexpr TControlStyle csCaptureMouse = 0x02;
constexpr TControlStyle csClickEvents = 0x04;
constexpr TControlStyle csOpaque = 0x08;  // covers its whole area when it paints
constexpr TControlStyle csDoubleClicks = 0x10;
// Takes the tab keys of the windows inside it (forms, also forms inside frames).
constexpr TControlStyle csDialogRoot = 0x20;

// Control state: what it is doing now.
using TControlState = uint32_t;
constexpr TControlState csLButtonDown = 0x01;
constexpr TControlState csClicked = 0x02;
constexpr TControlState csCustomPaint = 0x04;
constexpr TControlState csPaintCopy = 0x08;

// Cursor shapes (the platform's numbers).
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHandPoint = -21;

class TControl;
using TWndMethod = std::function<void(TMessage&)>;
using TNotifyEvent = std::function<void(TControl*)>;
using TMouseEvent = std::function<void(TControl*, TMouseButton, TShiftState, int32_t, int32_t)>;

class TDeviceContext;
struct TCanvasFont;

class TControl : public TComponent {
 public:
  TControl();
  // Leaves the parent and gives up the mouse capture.
  ~TControl() override;

  // The message procedure; assign to subclass, keeping the old one to call on.
  TWndMethod WindowProc;
  // Sends a message through WindowProc and answers its result.
  intptr_t Perform(uint32_t msg, uintptr_t wparam = 0, intptr_t lparam = 0);

  TControlStyle ControlStyle() const { return style_; }
  void SetControlStyle(TControlStyle style) { style_ = style; }
  TControlState ControlState() const { return state_; }
  void SetControlState(TControlState state) { state_ = state; }

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }
  // The text a hint window shows over the control.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  // The font of the control's text. With ParentFont (the default) it is the
  // parent's, followed as that changes; setting a font clears ParentFont.
  const TCanvasFont& Font() const;
  void SetFont(const TCanvasFont& font);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool on);

  // Moves the control to the start of its parent's children: the first
  // painted, under the others.
  void SendToBack();

  // Asks for a repaint of the control's area.
  virtual void Invalidate();
  // Invalidates and paints at once.
  void Repaint();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  // After the size changed and the children were laid out.
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  std::function<void(TControl*, TShiftState, int32_t, int32_t)> OnMouseMove;

  TWinControl* Parent() const { return parent_; }
  // Moves the control to the end of the new parent's children (nullptr: no parent).
  void SetParent(TWinControl* parent);
  // Whether the control holds children (a windowed control).
  virtual bool IsWindowed() const { return false; }

  int32_t Left() const { return bounds_.Left; }
  int32_t Top() const { return bounds_.Top; }
  int32_t Width() const { return bounds_.Width(); }
  int32_t Height() const { return bounds_.Height(); }
  const TRect& BoundsRect() const { return bounds_; }
  // Negative sizes become 0. An aligned control asks its parent to lay out again.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // The client area in the control's own coordinates.
  virtual TRect ClientRect() const { return {0, 0, Width(), Height()}; }
  // Where the client area's (0, 0) lies on the screen: a control without a
  // parent stands at its own Left and Top.
  TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TControl");
    TComponent::AddClassNames(names);
  }
  // The default message procedure.
  virtual void WndProc(TMessage& message);
  // After the bounds changed (WM_SIZE; a windowed control lays its children out).
  virtual void BoundsChanged() {}
  // After the control moved within its parent (WM_MOVE).
  virtual void Moved() {}
  // After the control went to another parent (or none).
  virtual void ParentChanged() {}
  virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void Click();
  virtual void DblClick();
  // Paints a control that has no window of its own, in its own coordinates.
  virtual void PaintControl(TDeviceContext&) {}
  // After Font changed, set or taken from the parent.
  virtual void FontChanged() {}

 private:
  friend class TWinControl;
  void RequestParentAlign();
  void MouseMessage(TMessage& message);
  // Takes font when it differs and tells the children.
  void ChangeFont(const TCanvasFont& font);
  void TakeParentFont();

  TControlStyle style_ = csCaptureMouse | csClickEvents | csDoubleClicks;
  TControlState state_ = 0;
  TColor color_ = clBtnFace;
  TCursor cursor_ = crDefault;
  std::string hint_;
  std::unique_ptr<TCanvasFont> font_;  // nullptr: the default font
  bool parentFont_ = true;

  TWinControl* parent_ = nullptr;
  TRect bounds_;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  bool enabled_ = true;
};

}  // namespace kuv

namespace kuv {

// The control that holds the mouse capture on this thread (nullptr: none).
TControl* GetCaptureControl();
// Gives the capture to control (nullptr releases it); the one losing it gets WM_CAPTURECHANGED.
void SetCaptureControl(TControl* control);
// The control the pointer is over on this thread (nullptr: none).
TControl* GetMouseControl();
// The pointer is now over control; the one it was over before gets WM_MOUSELEAVE.
void SetMouseControl(TControl* control);

}  // namespace kuv
