#pragma once
// TCubeGridFilter: the check list of one field's members inside the member
// filter drop-down. Clicking a line toggles its member; Apply hands the
// checks to the grid's main view and marks the field as filtered when they
// restrict it. A search text narrows the lines shown (case ignored); hidden
// members keep their checks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/cube/dim_values.h"
#include "reports/dashboards/grid/grid_control_adapter.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

class TkuvCubeGrid;

class TCubeGridFilter : public TScrollableGraphicControl {
 public:
  explicit TCubeGridFilter(TkuvCubeGrid& grid);
  ~TCubeGridFilter() override;

  TkuvCubeGrid& Grid() const { return *grid_; }
  void SetGrid(TkuvCubeGrid& grid) { grid_ = &grid; }
  const std::string& ActiveField() const { return active_field_; }
  // A new field fetches its members and their checks from the grid and scrolls to the top.
  void SetActiveField(const std::string& name);
  void SetSearchText(const std::string& text);
  // The member lines shown (indexes into the member list).
  const std::vector<int32_t>& Shown() const { return shown_; }
  TkuvDimValues* Values() const { return values_.get(); }
  int32_t LineHeight();
  // The shown line under y (client coordinates), -1 outside the list.
  int32_t LineAt(int32_t y);
  int32_t HotLine() const { return hot_line_; }
  // Checks or unchecks the member of a shown line.
  void ToggleLine(int32_t line);
  void UpdateScrollRange();
  // The checks become the main view's selection of the field.
  void Apply();

  void PaintTo(TDeviceContext& dc);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCubeGridFilter");
    TScrollableGraphicControl::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override { PaintTo(dc); }
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;

 private:
  void FilterLines();

  TkuvCubeGrid* grid_;
  std::string active_field_;
  std::string search_;
  std::unique_ptr<TkuvDimValues> values_;
  std::vector<int32_t> shown_;
  int32_t hot_line_ = -1;
  IntfPtr<TGridControlAdapter> adapter_;
};

}  // namespace kuv
