#pragma once
// TCubeGridLegend: the pane beside the cells that gives chart items their
// colour, shape and size. Six areas: details that split items, one always
// hidden, colour, shape, size and measures; each keeps the values its
// fields take in the data (filled by the grid) and shows them as a key.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/grid/cube_grid_pane.h"
#include "reports/dashboards/grid/detail_area.h"
#include "reports/dashboards/grid/grid_control_adapter.h"

namespace kuv {

class TkuvCubeGrid;

class TCubeGridLegend : public TCubeGridPane {
 public:
  static constexpr int kAreaCount = 6;
  static constexpr int kDetailsArea = 0;
  static constexpr int kHiddenArea = 1;
  static constexpr int kColourArea = 2;
  static constexpr int kShapeArea = 3;
  static constexpr int kSizeArea = 4;
  static constexpr int kMeasuresArea = 5;
  static constexpr int32_t kDefaultWidth = 150;

  explicit TCubeGridLegend(TkuvCubeGrid& grid);
  ~TCubeGridLegend() override;

  TCubeGridDetailArea& DetailArea(int i) const;
  const std::vector<std::unique_ptr<TCubeGridAxisArea>>& AreaList() const override { return areas_; }
  // While the grid is active: initialises every new column.
  void PrepareColumns();
  bool Compact() const { return compact_; }
  void SetCompact(bool value);
  // Every area but the hidden one shows, unless compact and empty; then lays out.
  void UpdateAreaVisibility();
  // Two passes: at the full width, then beside the scroll bar when too tall.
  void Relayout();
  void AreaChanged(TCubeGridAxisArea& area) override;
  // Caption, type and size of a field the cube knows, once per column.
  void InitializeColumn(TCubeGridAxisColumn& column) override;

  // Where a dragged field would go; a measure only to an area that takes
  // one and holds none yet, at its end (Area nullptr: refused).
  TPaneDropPlace DropPlaceAt(const std::string& name, int32_t x, int32_t y) const;
  // Moves the field there (out of source, when one is given); false when refused.
  bool DropField(const std::string& name, TCubeGridAxisArea* source, int sourceIndex, int32_t x, int32_t y);

  // The "areas" element: an "area" per area that holds columns.
  void SaveToXML(MDModel::TXmlElement element) const;
  void LoadFromXML(MDModel::TXmlElement element);

  void PaintTo(TDeviceContext& dc);
  // Inherited, then the painter's caption cell (the drag picture; the
  // legend's buttons are laid out but not painted).
  void PaintColumn(TCanvas& canvas, const TCubeGridAxisColumn& column, const TRect& rect) override;
  // Dropped on a header pane: the field leaves the legend.
  void DroppedOn(TControl* target) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCubeGridLegend");
    TCubeGridPane::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override { PaintTo(dc); }
  void BoundsChanged() override;
  void DropFrom(ICubeGridDragSource& source, TCubeGridPane* pane, int32_t x, int32_t y) override;

 private:
  void LayoutPass(int32_t width, int32_t& total);
  void PaintArea(TCanvas& canvas, const TCubeGridDetailArea& area, int index);
  std::string EntryText(const TCubeGridDetailArea& area, const TCubeGridDetailValue& entry, int index) const;

  std::vector<std::unique_ptr<TCubeGridAxisArea>> areas_;
  bool compact_ = false;
  IntfPtr<TGridControlAdapter> adapter_;
};

}  // namespace kuv
