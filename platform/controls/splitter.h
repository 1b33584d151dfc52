#pragma once
// TSplitter: a thin bar aligned between two controls; dragging it resizes
// the control on its aligned side (the sibling of the same alignment whose
// edge it touches), never below MinSize. The parent's alignment then moves
// the bar along.
#include "platform/controls/custom_control.h"

namespace kuv {

class TSplitter : public TGraphicControl {
 public:
  TSplitter();

  int32_t MinSize = 30;
  // After a drag ends.
  TNotifyEvent OnMoved;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSplitter");
    TGraphicControl::AddClassNames(names);
  }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  // The sibling the bar resizes, or nullptr.
  TControl* FindTarget() const;
  bool Horizontal() const { return Align() == TAlign::alLeft || Align() == TAlign::alRight; }
  // A point of the bar in the parent's coordinates, along the bar's axis.
  int32_t ParentCoordinate(int32_t x, int32_t y) const { return Horizontal() ? x + Left() : y + Top(); }

  TControl* target_ = nullptr;
  int32_t start_ = 0;
  int32_t startSize_ = 0;
};

}  // namespace kuv
