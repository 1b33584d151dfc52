#pragma once
// TWinControl: a control that holds child controls, lays out the aligned ones
// and can take the focus. The focused control is kept by the top of the tree.
#include <vector>

#include "platform/controls/control.h"

namespace kuv {

class TWinControl : public TControl {
 public:
  TWinControl() = default;
  // Children stay alive (their owner frees them) but lose this parent.
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // Raises "List index out of bounds (<index>)".
  TControl* Controls(int index) const;

  // Visible and enabled, up to the top of the tree.
  bool CanFocus() const;
  // Raises "Cannot focus a disabled or invisible window" unless CanFocus.
  void SetFocus();
  bool Focused() const;
  // The focused control under the top of this control's tree, or nullptr.
  TWinControl* FocusedControl() const;

  // Places the aligned visible children: alTop, alBottom, alLeft and alRight
  // ones (each group in order of position) take strips off the edges of the
  // client area; alClient ones fill what remains.
  void AlignControls();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TWinControl");
    TControl::AddClassNames(names);
  }
  void BoundsChanged() override { AlignControls(); }

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  TWinControl* Root();
  const TWinControl* Root() const;
  // Drops the focus when it lies on this control or inside it.
  void LoseFocusWithin(const TControl* leaving);

  std::vector<TControl*> controls_;
  TWinControl* focused_ = nullptr;  // kept by the top of the tree only
  bool aligning_ = false;
};

}  // namespace kuv
