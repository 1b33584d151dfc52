#pragma once
// TParentedGraphicControl: a control without a window placed inside another
// windowless control (its Container) or straight in a windowed control.
// Left, Top, Width and Height are its logical bounds, in the container's
// coordinates; since the container has no window either, the real bounds in
// the window are the logical ones moved by the container's logical Left and
// Top. The control is parented to the container's window only while the
// container is visible, so hiding a container takes its children off the
// window without touching their own visibility.
#include <cstdint>

#include "platform/controls/control.h"

namespace kuv {

class TContainerGraphicControl;

class TParentedGraphicControl : public TControl {
 public:
  TParentedGraphicControl();
  ~TParentedGraphicControl() override;

  TContainerGraphicControl* Container() const { return container_; }
  // A windowless container or a windowed control (nullptr: none); any other
  // control raises "Invalid parent class".
  void SetContainer(TControl* control);

  // The logical bounds (the real ones are BoundsRect).
  int32_t Left() const { return logical_.Left; }
  int32_t Top() const { return logical_.Top; }
  int32_t Width() const { return logical_.Width(); }
  int32_t Height() const { return logical_.Height(); }
  void SetLeft(int32_t value);
  void SetTop(int32_t value);
  void SetWidth(int32_t value);
  void SetHeight(int32_t value);
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  // Places the control by its logical bounds and follows the container's visibility.
  virtual void UpdateBounds();
  // The container, else the parent window.
  TControl* Host() const;
  // Repaints rect (control coordinates) in the window, without erasing.
  void InvalidateArea(const TRect& rect);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TParentedGraphicControl");
    TControl::AddClassNames(names);
  }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void LeaveContainer();

  TContainerGraphicControl* container_ = nullptr;
  TRect logical_;
};

}  // namespace kuv
