// A data row of a rendered table: the record's cells in the table's
// columns and, in a cross table, each measure's values across the cross
// values of the horizontal page (one line per measure when the measures
// run down the rows).
#include "reports/items/tables/md_table_layout.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_table_cells.h"

namespace kuv::Reports {

int32_t TMDDocRenderer::DrawDataRow(TTableRowContext& row, TDataSet& dataSet, TMDTableLayout& table, int32_t rowCount,
                                    const TCrossRange& range, const TTableColumns& columns, bool firstRow,
                                    TRect& rect) {
  TMDTableLayoutListEx& cols = table.GetAreaList(acCols);
  TMDTableLayoutListEx& dataCols = table.GetAreaList(acDataCols);
  TMDTableLayoutListEx& data = table.GetAreaList(acData);
  if (firstRow)
    BeginTableBand(*Preview, rect.Left, rect.Bottom, &table.GetBandBorderStyle(tbData), columns.Widths, cols.Count(),
                   CellFont);
  TMDDocTable* doc = Preview->Table();
  if (!doc) return 0;
  // Several lines of one record go to the next page together.
  TCheckPoint* checkPoint = HasMeasureLines(table) ? CreateCheckPoint() : nullptr;
  doc->StartRow(0);
  IntfPtr<IScriptAdapter> adapter = CreateScriptAdapter(*Parser, dataSet);
  const TMDConditionEvaluator evaluator = ConditionEvaluator(*adapter);
  const bool odd = rowCount % 2 == 1;
  int32_t column = 0;
  auto styled = [&](int32_t area, int32_t index, int32_t part) -> TMDDocTableColumn* {
    if (column >= doc->ColumnCount()) return nullptr;
    TMDDocTableColumn& cell = doc->Column(column);
    ApplyCellStyle(cell, table.GetCellStyle(&evaluator, area, odd, index, part, rkData));
    cell.Alignment = CellAlignment(GetDataItemAlignment(*table.GetAreaList(area).GetTableItem(index)));
    return &cell;
  };
  auto valueCells = [&](TMDTableLayoutListEx& area) {
    for (int32_t i = 0; i < area.Count(); ++i, ++column)
      if (styled(area.Code(), i, cpCells)) SetIndicatorCellValue(column, *area.GetTableItem(i), dataSet, row);
  };
  valueCells(cols);
  valueCells(dataCols);
  if (table.IsCrossTable()) {
    TCrossCells cells;
    cells.Count = columns.CrossValues;
    cells.Odd = odd;
    cells.Adapter = adapter.get();
    AddMeasureCells(*doc, table, dataSet, range, column, cells, row.RowHeight);
  } else {
    valueCells(data);
  }
  return FinishTableRow(checkPoint, row.RowHeight, rect, row.CutWhenFull);
}

}  // namespace kuv::Reports
