#pragma once
// TFlatCheckBox: a check box with three states that the standard painters
// draw, with a short animation on the window clock when it changes: five
// pictures at AnimationPos 0, 25, 50, 75 and 100, 15 ms apart.
#include <cstdint>
#include <string>

#include "platform/controls/custom_control.h"

namespace kuv {

enum class TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
enum class TLeftRight : uint8_t { taLeftJustify, taRightJustify };

class TFlatCheckBox : public TCustomControl {
 public:
  static constexpr uint32_t kAnimationStep = 15;  // milliseconds between pictures

  TFlatCheckBox();

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  void SetChecked(bool checked) { SetState(checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight alignment);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool allowGrayed);
  // Draws the box without its caption.
  bool Labeless() const { return labeless_; }
  void SetLabeless(bool labeless);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // The state before the last toggle, and how far the change has been shown (0-100).
  TCheckBoxState PreviousState() const { return previousState_; }
  int AnimationPos() const { return animationPos_; }

  // Unchecked becomes grayed (when allowed) or checked, checked unchecked,
  // grayed checked; the change is shown in five pictures.
  void Toggle();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatCheckBox");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override { Invalidate(); }
  void DoExit() override { Invalidate(); }
  void Moved() override;

 private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  TCheckBoxState previousState_ = TCheckBoxState::cbUnchecked;
  TLeftRight alignment_ = TLeftRight::taRightJustify;
  bool allowGrayed_ = false;
  bool labeless_ = false;
  std::string caption_;
  int animationPos_ = 100;
};

}  // namespace kuv
