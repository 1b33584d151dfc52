#include "reports/dashboards/grid/header_painting.h"

#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/header_selection.h"

namespace kuv {

namespace {

uint8_t LevelCellKind(const THeaderPaintOptions& options, int32_t level) {
  if (level < 0 || level >= static_cast<int32_t>(options.LevelCellKinds.size())) return 0;
  return options.LevelCellKinds[static_cast<size_t>(level)];
}

}  // namespace

void PaintHeaderCells(TGridControlAdapter& adapter, TCanvas& canvas, TkuvAxis& axis, const THeaderLayout& layout,
                      const THeaderPaintOptions& options) {
  for (const THeaderCell& cell : layout.Cells) {
    const int32_t levelCount = axis.Section(cell.Section).LevelCount();
    const bool selected = options.ShowSelection &&
                          IsSectionSelected(options.Selection, cell.Section, levelCount, cell.Span, cell.Level);
    if (!options.RowAxis) {
      DrawCellCaption(adapter, canvas, cell.Painted, 0, selected, false, false, false, false, false, false, false,
                      false, cell.Section, 2, cell.Text);
    } else if (options.ListLayout) {
      DrawHeaderButton(adapter, canvas, cell.Caption, 0, 0, selected, false, cell.LastOfSection, cell.Level == 0,
                       cell.Section, cell.Level, LevelCellKind(options, cell.Level), cell.Text);
    } else {
      DrawCellCaption(adapter, canvas, cell.Painted, 0, selected, false, false, false, false, false, false, false,
                      cell.Level == 0, cell.Section, 0, cell.Text);
    }
  }
}

}  // namespace kuv
