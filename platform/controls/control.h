#pragma once
// TControl: a component with a place in the control tree: a windowed parent,
// bounds relative to the parent's client area, an alignment that lets the
// parent lay it out, visibility and the enabled state.
#include <cstdint>

#include "platform/controls/component.h"
#include "platform/controls/rect.h"

namespace kuv {

class TWinControl;

// How the parent places a control: along an edge of what remains of its
// client area, over all of it, or not at all (alNone, alCustom).
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

class TControl : public TComponent {
 public:
  TControl() = default;
  // Leaves the parent.
  ~TControl() override;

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

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TControl");
    TComponent::AddClassNames(names);
  }
  // After the bounds changed (a windowed control lays its children out).
  virtual void BoundsChanged() {}
  // After the control moved within its parent.
  virtual void Moved() {}

 private:
  friend class TWinControl;
  void RequestParentAlign();

  TWinControl* parent_ = nullptr;
  TRect bounds_;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  bool enabled_ = true;
};

}  // namespace kuv
