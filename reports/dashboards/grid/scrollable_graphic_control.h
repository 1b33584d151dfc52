#pragma once
// TScrollableGraphicControl: a windowless container with a horizontal and
// a vertical windowless scroll bar of its own. With both bars visible each
// is shortened by the other's thickness - 1 and the corner between them is
// painted in the button face colour.
#include <cstdint>
#include <memory>

#include "reports/dashboards/grid/container_graphic_control.h"
#include "reports/dashboards/grid/graphic_scroll_bar.h"

namespace kuv {

class TScrollableGraphicControl : public TContainerGraphicControl {
 public:
  TScrollableGraphicControl();
  ~TScrollableGraphicControl() override;

  TGraphicScrollBar& HorzBar() const { return *horz_bar_; }
  TGraphicScrollBar& VertBar() const { return *vert_bar_; }
  // The size left to the content beside the visible bars.
  virtual int32_t ClientHeight() const;
  virtual int32_t ClientWidth() const;
  // A bar's position, range or step changed.
  virtual void BarChanged(TGraphicScrollBar& bar);
  // Lays the visible bars out along the bottom and right edges.
  void PlaceBars();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TScrollableGraphicControl");
    TContainerGraphicControl::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override;
  void BoundsChanged() override;

 private:
  std::unique_ptr<TGraphicScrollBar> horz_bar_;
  std::unique_ptr<TGraphicScrollBar> vert_bar_;
};

}  // namespace kuv
