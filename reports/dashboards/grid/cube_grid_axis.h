#pragma once
// TCubeGridAxis: a header pane of the cube grid: the row axis on the left
// (orientation 1) or the column axis on the top (2). It holds the field
// buttons of its axis (dimension fields in area 0, measure columns in area
// 1), lays them out, and paints the members of its view axis as nested
// header cells with "Total" cells, then the buttons and the detail level
// marker. Dragging the marker sets the detail level; dragging a column
// border sizes the column, a row border the member cells.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/controls/timer.h"
#include "reports/dashboards/cube/axis.h"
#include "reports/dashboards/grid/axis_area.h"
#include "reports/dashboards/grid/cube_grid_pane.h"
#include "reports/dashboards/grid/grid_control_adapter.h"
#include "reports/dashboards/grid/header_cells.h"

namespace kuv {

class TkuvCubeGrid;
class TfrmCubeGridController;

class TCubeGridAxis : public TCubeGridPane {
 public:
  static constexpr uint8_t kRowAxis = 1;
  static constexpr uint8_t kColumnAxis = 2;
  static constexpr int kAreaCount = 6;
  static constexpr int32_t kBorderSlack = 3;
  static constexpr int32_t kMarkerWidth = 8;

  TCubeGridAxis(TkuvCubeGrid& grid, uint8_t orientation);
  ~TCubeGridAxis() override;

  uint8_t Orientation() const { return orientation_; }
  bool IsRowAxis() const { return orientation_ == kRowAxis; }
  TCubeGridAxisArea& Areas(int i) const { return *areas_.at(static_cast<size_t>(i)); }
  const std::vector<std::unique_ptr<TCubeGridAxisArea>>& AreaList() const override { return areas_; }
  TCubeGridAxisArea& FieldsArea() const { return Areas(0); }
  TCubeGridAxisArea& MeasuresArea() const { return Areas(1); }
  int FieldCount() const { return FieldsArea().Count(); }
  int VisibleLevelCount() const;
  int32_t DetailLevel() const { return detail_level_; }
  // Stores n, rebinds and rebuilds the grid, then sizes its cells again.
  void SetDetailLevel(int32_t n);
  // Only for the next binding.
  void ResetDetailLevel() { detail_level_ = -1; }

  int32_t CellSize() const;
  void SetCellSize(int32_t n);
  int32_t SeriesCellSize = 30;
  int32_t MeasureBandSize() const { return measure_band_size_; }
  void SetMeasureBandSize(int32_t n);
  int32_t FieldsBandHeight() const { return fields_band_height_; }
  void SetFieldsBandHeight(int32_t n);
  int32_t RequiredSize() const;
  TPoint Extent() const { return extent_; }
  int32_t BottomReserve = 0;
  bool FrozenScroll() const { return frozen_scroll_; }
  void SetFrozenScroll(bool value);

  // Row axis: the main view's rows; column axis: the detail view's columns
  // when the grid is column series and not row series, else the main view's.
  TkuvAxis* GetViewAxis() const;
  TkuvAxis* MainViewAxis() const;
  // Builds the detail view's members first when they are due.
  TkuvAxis* DetailViewAxis() const;

  // While the grid is active: initialises every new column.
  void PrepareColumns();
  // Lays the field buttons out (only while the grid is active).
  void Relayout();
  // Pixels at the right of a field button that belong to the level marker.
  int32_t DropButtonWidth(const TCubeGridAxisColumn& column) const override;
  // One button as the painter draws it, with its arrow.
  void PaintColumn(TCanvas& canvas, const TCubeGridAxisColumn& column, const TRect& rect) override;
  int32_t ColumnExtent(const TCubeGridAxisColumn& column) const;

  std::vector<int32_t> Selection;
  const std::vector<TRect>& CellRects() const { return cell_rects_; }
  TRect MarkerRect() const { return marker_rect_; }
  int32_t MarkerDrag() const { return marker_drag_; }
  int32_t FirstVisibleIndex() const { return first_visible_; }
  int32_t HeaderIndexAt(int32_t x, int32_t y) const;
  // The header of a content point lights (x, y + FieldsBandHeight in the
  // pane); a negative coordinate clears it.
  void HoverFromContent(int32_t x, int32_t y);
  // Repaints one header (section index); on the row axis also its band of the content.
  void InvalidateHeader(int32_t index);
  std::vector<TAxisLevelRange> LevelRanges;
  // The hot header (section index, -1) and field button (nullptr) under the cursor.
  int32_t HotIndex() const { return hot_index_; }
  const TCubeGridAxisColumn* HotColumn() const { return hot_column_; }
  TTimer& HotTimer() const { return *hot_timer_; }

  void AreaChanged(TCubeGridAxisArea& area) override;
  void InitializeColumn(TCubeGridAxisColumn& column) override;
  // Compact mode: measure columns take the pane's height less the strip,
  // field columns its width. In the chart modes with hidden levels, columns
  // share the pane by their design sizes.
  void FitColumn(TCubeGridAxisColumn& column) override;

  // Where a field dropped at (x, y) goes: the area (nullptr: none), the
  // position in it (-1: the end) and whether a measure merges into the
  // measure column there. A measure column takes thirds (before, merge,
  // after), other buttons halves; measures go to the measures area unless
  // dropped on a legend area, fields to the fields area.
  using TDropPlace = TPaneDropPlace;
  TDropPlace DropPlaceAt(const std::string& name, int32_t x, int32_t y);
  // Moves the dropped field there, taking it out of its source area when
  // one is given (a header pane's); answers the place.
  TDropPlace DropField(const std::string& name, TCubeGridAxisArea* source, int sourceIndex, int32_t x, int32_t y);

  // The layout element; reading takes the detail level only.
  void SaveToXML(MDModel::TXmlElement element) const;
  void LoadFromXML(MDModel::TXmlElement element);

  // Paints the pane into dc, in its own coordinates.
  void PaintTo(TDeviceContext& dc);
  bool Tracking() const { return tracking_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCubeGridAxis");
    TCubeGridPane::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override { PaintTo(dc); }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  // The grid hears of a double click on its headers.
  void DblClick() override;
  // Split cursors over borders; leaving the pane or cancelling ends the hot states.
  void WndProc(TMessage& message) override;
  // A header pane's field moves out of its area; any other source's field
  // comes in and the source hears where it went.
  void DropFrom(ICubeGridDragSource& source, TCubeGridPane* pane, int32_t x, int32_t y) override;

 private:
  // The border under the last press.
  struct THit {
    int32_t Index = -1;
    int32_t Offset = 0;
    int32_t StartX = 0, StartY = 0;
    int32_t Area = 0;
    int32_t Kind = 0;  // 1 column border, 2 row border
    // Where the tracking line was last drawn (the point it was drawn for).
    bool LineShown = false;
    int32_t LineX = 0, LineY = 0;
  };
  // The inverted line across the grid at the tracked border, for the point (x, y).
  void DrawTrackingLine(int32_t x, int32_t y);
  void EraseTrackingLine();
  bool HitBorder(int32_t x, int32_t y, THit& hit) const;
  // Places an area's buttons from (x, y); answers the right and bottom reached.
  TPoint LayoutButtons(TCubeGridAxisArea& area, int32_t x, int32_t y, bool wrap, bool stretch);
  THeaderGeometry Geometry() const;
  void PaintButtons(TCanvas& canvas);
  // The measure captions beside each section's last header: below it on
  // the column axis, stacked in the measure band of the row axis (table
  // mode); in the chart modes the row axis shows value scales there instead.
  void PaintMeasureCaptions(TCanvas& canvas, const THeaderLayout& layout, TkuvAxis& view);
  // One scale per measure column of the level's ranges, stacked in band.
  void PaintValueScales(TCanvas& canvas, const TRect& band, int32_t level);
  // Compact mode: the measure captions stand up at the left, half way down.
  void PaintCompactCaptions(TCanvas& canvas);
  void PaintMarker(TCanvas& canvas);
  bool ShowsLevelMarker() const;
  // A new hot header repaints the old one, the new one and the content.
  void SetHotIndex(int32_t index);
  // Every 30 ms while a button is hot: a move to (-1, -1) once the cursor has left it.
  void HotTick();
  int32_t HeaderHeight() const;

  std::vector<std::unique_ptr<TCubeGridAxisArea>> areas_;
  int32_t measure_band_size_ = 0;
  int32_t stored_cell_size_ = 100;
  std::vector<TRect> cell_rects_;
  int32_t first_visible_ = 0;
  TRect marker_rect_;
  int32_t marker_drag_ = -1;
  uint8_t orientation_;
  THit hit_;
  bool tracking_ = false;
  int32_t fields_band_height_ = 0;
  TPoint extent_;
  int32_t detail_level_ = -1;
  IntfPtr<TGridControlAdapter> adapter_;
  bool frozen_scroll_ = false;
  int32_t hot_index_ = -1;
  const TCubeGridAxisColumn* hot_column_ = nullptr;
  std::unique_ptr<TTimer> hot_timer_;
};

}  // namespace kuv
