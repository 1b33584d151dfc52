#pragma once
// TkuvCubeGridContent: the cell area of the cube grid, right of the row
// headers and below the column headers. It draws the cells of the grid's
// view as a table of text cells or as a small chart per cell, keeps the
// current cell and moves it with keys and clicks, selects chart points with
// a rubber band and registers every chart point it draws. Its own scroll
// bars stay hidden: they hold the scroll state the grid's bars drive.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "reports/dashboards/grid/data_points.h"
#include "reports/dashboards/grid/grid_control_adapter.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

class TkuvCubeGrid;
class TCubeGridAxis;
class TCubeGridAxisArea;
class TkuvAxis;
class TContentPainter;

// One cell: where it lies (client coordinates, both scroll positions
// applied), the measure it shows and whether it lies on a total.
struct TAxisCellsInf {
  TRect Rect;
  std::string FieldName;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t ColMember = 0;
  int32_t RowMember = 0;
  bool Editable = false;
  int32_t ScrollOffset = 0;
  bool IsTotal = false;
  uint8_t TotalAxis = 2;  // 0 the column member is a subtotal, 1 the row member, 2 neither
  bool IsColGrandTotal = false;
  bool IsRowGrandTotal = false;
  bool IsCornerTotal = false;
};

class TkuvCubeGridContent : public TScrollableGraphicControl {
 public:
  explicit TkuvCubeGridContent(TkuvCubeGrid& grid);
  ~TkuvCubeGridContent() override;

  TkuvCubeGrid& Grid() const { return *grid_; }
  // 1 columns, 2 bars, 3 lines, 4 shapes, 5 table: the grid's mode, or for
  // mode 0 one of 1 to 4 by the axes (never the table).
  uint8_t EffectiveDisplayMode() const;

  int32_t ColumnWidth() const;
  int32_t RowHeight() const;
  int32_t ColCount() const;
  int32_t LastRow() const;
  TAxisCellsInf CellInfo(int32_t col, int32_t row) const;
  TAxisCellsInf CurrentCellInfo() const { return CellInfo(CurrentCol, CurrentRow); }
  // False when the point lies in no cell.
  bool CellInfoAt(TPoint point, TAxisCellsInf& info) const;
  // Makes the cell current, asks the grid to scroll it into view and
  // selects its members in the header panes.
  void SetCurrentCell(int32_t col, int32_t row);
  void NavigateKey(uint16_t key, TShiftState shift);
  // A typed character (backspace or from 32 up) re-aligns and repaints the grid.
  void TypeChar(char key);
  void UpdateScrollRanges();
  int32_t ClientHeight() const override;
  void BarChanged(TGraphicScrollBar& bar) override;
  // Forgets the block values read for the last paints.
  void ClearBlocks() { blocks_.clear(); }

  void PaintTo(TDeviceContext& dc);

  uint8_t LabelMode = 1;
  bool UseColumnRanges = true;
  bool DragHover = false;
  bool Selecting = false;
  TPoint BandAnchor;
  // Where the mouse is while the rubber band is drawn.
  TPoint BandEnd;
  TDataPoints DataPoints;
  int32_t CurrentRow = 0;
  int32_t CurrentCol = 0;
  bool FirstClick = true;
  std::function<void(TkuvCubeGridContent*, uint8_t)> OnRowScrollRequest;
  std::function<void(TkuvCubeGridContent*, uint8_t)> OnColScrollRequest;
  // The mouse position over the content (-1, -1 outside).
  TPoint MousePos{-1, -1};
  TGridControlAdapter& Adapter() const { return *adapter_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvCubeGridContent");
    TScrollableGraphicControl::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override { PaintTo(dc); }
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void WndProc(TMessage& message) override;

 private:
  friend class TContentPainter;
  // Columns in the measure-carrying direction: the measure columns of the
  // column axis (of the row axis in the matrix list), at least 1.
  int32_t ColumnMeasureCount() const;
  int32_t RowMeasureCount() const;
  int32_t ColumnMembers() const;
  int32_t RowMembers() const;
  void FillTotals(TAxisCellsInf& info) const;

  TkuvCubeGrid* grid_;
  IntfPtr<TGridControlAdapter> adapter_;
  std::unordered_map<std::string, TBlockValues> blocks_;
};

}  // namespace kuv
