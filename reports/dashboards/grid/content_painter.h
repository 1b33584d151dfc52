#pragma once
// TContentPainter: one paint of the grid content. It walks the visible rows
// and column blocks, reads each block's values (from the main view's cells,
// or from the detail records while the grid has several points per cell),
// and draws every measure of every item as a table cell or a chart, then
// the rubber band or the marks of the selected points and the scale strip.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "reports/dashboards/grid/data_points.h"

namespace kuv {

class TkuvCubeGrid;
class TkuvCubeGridContent;
class TkuvAxis;
class TCubeGridAxisArea;
class TCubeGridAxisColumn;
class TCubeGridAxisFactColumn;
struct TValueScale;

class TContentPainter {
 public:
  TContentPainter(TkuvCubeGridContent& content, TDeviceContext& dc);
  void Paint();

  // A run of column members drawn as one chart (one member unless the
  // column axis plots the members of a hidden field).
  struct TBlock {
    int32_t First = 0;
    int32_t Members = 1;
  };

 private:
  // One measure's part of a cell and the items placed in it.
  struct TBand {
    TRect Rect;
    int32_t Row = 0;
    int32_t MeasureColumn = 0;
    bool LastMember = false;
  };
  TBlock BlockAt(int32_t member) const;
  const TBlockValues& Values(int32_t rowMember, const TBlock& block);
  TBlockValues CellValues(int32_t rowMember, const TBlock& block);
  TBlockValues DetailValues(int32_t rowMember, const TBlock& block);
  void PaintBlock(int32_t row, const TBlock& block);
  TRect BandRect(const TRect& cell, int32_t measureColumn, int32_t measureColumns) const;
  void PaintGraphColumn(const TCubeGridAxisFactColumn& column, const TBand& band, const TBlockValues& values,
                        int32_t rowMember, const TBlock& block);
  void PaintMeasures(const TCubeGridAxisFactColumn& column, const TBand& band, const TBlockValues& values);
  std::string ItemKey(const TBlockValues& values, int item) const;
  TRect SlotRect(const TRect& band, int slot, int slots, int part, int parts) const;
  // A number stands at the cell's right, as a column of figures reads.
  void PaintTableItem(const TCubeGridAxisColumn& measure, const TBand& band, const TRect& cell,
                      const std::string& text, int32_t fieldIndex, bool number);
  void PaintChartItem(const TCubeGridAxisColumn& measure, const TValueScale& scale, const TBlockValues& values,
                      int item, const TRect& slot, int32_t& stack, TPoint& previous);
  void PaintShape(const TBlockValues& values, int item, const TRect& cell);
  void PaintLabel(const TRect& bar, TColor colour, const std::string& text);
  void Register(const TRect& rect, const TBlockValues& values, int item, const TCubeGridAxisColumn& measure,
                double value, TColor colour);
  void PaintSelection();
  TValueScale ScaleOf(int32_t measureColumn) const;

  TkuvCubeGridContent& content_;
  TkuvCubeGrid& grid_;
  TDeviceContext& dc_;
  TCanvas canvas_;
  uint8_t mode_;
  int32_t column_width_;
  int32_t row_height_;
  TkuvAxis* rows_;
  TkuvAxis* columns_;
  const TCubeGridAxisArea* measures_;
  bool labels_;
  bool multiple_points_;
  std::vector<std::string> row_fields_;
  std::vector<std::string> column_fields_;
};

}  // namespace kuv
