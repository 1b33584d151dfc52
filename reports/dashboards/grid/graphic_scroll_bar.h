#pragma once
// TGraphicScrollBar: a scroll bar drawn inside another control, without a
// window: two arrow buttons and a thumb of one arrow's length. Positions run
// from 0 to Max - 1; an arrow held down steps at once, again after 300 ms
// and then every 70 ms; dragging the thumb moves in steps of SmallChange.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/controls/timer.h"
#include "reports/dashboards/grid/parented_graphic_control.h"

namespace kuv {

class TGraphicScrollBar : public TParentedGraphicControl {
 public:
  enum TPart : uint8_t { spNone = 0, spFirstArrow = 1, spThumb = 2, spSecondArrow = 3 };
  static constexpr uint32_t kFirstRepeatDelay = 300;
  static constexpr uint32_t kRepeatInterval = 70;

  TGraphicScrollBar();

  int32_t Position() const { return position_; }
  // Clamped to Max - 1 first, then to 0.
  void SetPosition(int32_t value);
  int32_t Max() const { return max_; }
  void SetMax(int32_t value);
  int32_t SmallChange() const { return small_change_; }
  void SetSmallChange(int32_t value);
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool value);
  TPart PressedPart() const { return pressed_; }
  // The thickness of an arrow button along the bar.
  static int32_t ArrowSize();
  TRect PartRect(TPart part) const;
  // Raised after Position, Max or SmallChange changed.
  std::function<void(TGraphicScrollBar*)> OnChange;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TGraphicScrollBar");
    TParentedGraphicControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void PaintControl(TDeviceContext& dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  void Changed();
  void StepArrow();
  void RepeatTick();

  int32_t position_ = 0;
  int32_t max_ = 0;
  bool horizontal_ = false;
  TPart pressed_ = spNone;
  int32_t grab_x_ = 0;
  int32_t grab_y_ = 0;
  std::unique_ptr<TTimer> repeat_timer_;
  int32_t small_change_ = 1;
};

}  // namespace kuv
