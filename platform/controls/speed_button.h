#pragma once
// TSpeedButton: a button without a window that shows a glyph and a caption
// and clicks when the mouse is released over it after a press on it. Its
// hint is the control's own.
#include <memory>
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/graphics/graphic.h"

namespace kuv {

class TSpeedButton : public TGraphicControl {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  TGraphic* Glyph() const { return glyph_.get(); }
  // Takes the picture; the previous one is freed.
  void SetGlyph(std::unique_ptr<TGraphic> glyph);
  bool Down() const { return down_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSpeedButton");
    TGraphicControl::AddClassNames(names);
  }
  // The face, the glyph at the left, the caption after it; sunk while pressed unless flat.
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  std::string caption_;
  bool flat_ = false;
  bool down_ = false;
  std::unique_ptr<TGraphic> glyph_;
};

}  // namespace kuv
