#pragma once
// The two bases of controls that draw themselves on a canvas: TCustomControl
// has a window of its own, TGraphicControl paints on its parent's. Paint
// runs with the canvas attached to the context of the paint message, in the
// control's own coordinates, and ControlState has csCustomPaint meanwhile.
#include "platform/controls/win_control.h"
#include "platform/graphics/canvas.h"

namespace kuv {

class TCustomControl : public TWinControl {
 public:
  TCanvas& Canvas() { return canvas_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCustomControl");
    TWinControl::AddClassNames(names);
  }
  void PaintWindow(TDeviceContext& dc) override;
  virtual void Paint() {}

 private:
  TCanvas canvas_;
};

class TGraphicControl : public TControl {
 public:
  TCanvas& Canvas() { return canvas_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TGraphicControl");
    TControl::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override;
  virtual void Paint() {}

 private:
  TCanvas canvas_;
};

// Runs paint with canvas attached to dc and csCustomPaint set on control;
// both are undone even when paint raises.
void PaintOnCanvas(TControl& control, TCanvas& canvas, TDeviceContext& dc, const std::function<void()>& paint);

}  // namespace kuv
