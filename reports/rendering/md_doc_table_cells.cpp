/*
 * Fills the rows of rendered tables cell by cell: it begins a band with its column widths, styles
 * and writes the cross values and totals of each measure, and finishes the row against the page's
 * bottom. AddMeasureCells works out the columns of each measure and hands them to AddCrossCells,
 * which reads the record's quoted list and writes the texts. The row stays pending in the document
 * table meanwhile, so FinishTableRow has to come last to draw it or put it off to the next page.
 */
#include "reports/rendering/md_doc_table_cells.h"

#include "platform/values/display_locale.h"
#include "platform/values/number_format.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/rendering/md_cell_value.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_quoted_list.h"

namespace kuv::Reports {

namespace {

// The display format of a measure: its own, else for a numeric field the field's.
std::string MeasureFormat(TMDTableLayoutItem& item, TField* field) {
  if (!item.GetDisplayFormat().empty()) return item.GetDisplayFormat();
  return field && field->IsNumeric() ? field->DisplayFormat : std::string();
}

// The total cell of a measure: the sum of its values in the range for a
// numeric field with a per-value list, else the field's own value.
std::string TotalText(TField& field, TField* list, const TCrossRange& range, const std::string& format) {
  // Without a list there is nothing to add up, so the field's own text stands, as it does for text
  // fields.
  if (!field.IsNumeric() || !list) return FieldText(field, format);
  double sum = 0;
  for (const std::string& value : CrossValues(list, range)) {
    double number = 0;
    // Items that don't parse as numbers are left out of the sum: "1", "x", "3" give 4. Only the
    // range is summed, so a horizontal page totals just the values it shows.
    if (TryStrToFloat(value, number)) sum += number;
  }
  return ShownNumber(format, sum);
}

}  // namespace

bool ShowsTotalColumns(TMDTableLayout& table) {
  return table.ShowTotals() == stBoth || table.ShowTotals() == stCols;
}

bool ShowsTotalRows(TMDTableLayout& table) { return table.ShowTotals() == stBoth || table.ShowTotals() == stRows; }

TMDDocTable& BeginTableBand(TMDPreviewEx& preview, int32_t x, int32_t y, IMDBorderTableStyle* borderStyle,
                            const std::vector<int32_t>& widths, int32_t colsCount, const TCanvasFont& font) {
  TMDDocTable& doc = preview.BeginTable(x, y, borderStyle, int32_t(widths.size()));
  for (int32_t i = 0; i < doc.ColumnCount(); ++i) {
    TMDDocTableColumn& cell = doc.Column(i);
    cell.Width = widths[size_t(i)];
    cell.Font = font;
    // With four widths and colsCount 1, column 0 aligns left and columns 1 to 3 align right.
    cell.Alignment = i < colsCount ? caLeft : caRight;
  }
  return doc;
}

int32_t DataGridRow(TMDTableLayout& table) {
  // The index counts from 0: a title, two header rows and one break put the first data row at 4.
  return (table.HasTitle() ? 1 : 0) + table.GetRowHeaderCount() + table.GetBreakCount();
}

int32_t TableGridRowHeight(TMDTableLayout& table, int32_t row) {
  return row >= 0 && row < table.RowCount() ? table.RowHeights(row) : 0;
}

bool HasMeasureLines(TMDTableLayout& table) {
  return table.IsCrossTable() && table.MeasuresAxe() == maRows && table.GetAreaList(acData).Count() > 1;
}

void StartNextLine(TMDDocTable& doc, int32_t gridHeight) {
  // The height must be set before StartRow, which ends the pending row; a row already taller than
  // the grid keeps its own height.
  if (doc.RowHeight() < gridHeight) doc.FixedHeight = gridHeight;
  doc.StartRow(0);
}

void ApplyCellStyle(TMDDocTableColumn& cell, TMDTextStyle& style) {
  style.WriteToFont(cell.Font);
  cell.Color = style.GetBkColor() == clNone ? clWhite : style.GetBkColor();
}

std::vector<std::string> CrossValues(TField* listField, const TCrossRange& range) {
  if (!listField) return {};
  return ParseQuotedList(listField->AsString(), range.First, range.Last);
}

std::string CrossValueText(const std::string& value, const std::string& format) {
  double number = 0;
  if (!TryStrToFloat(value, number)) return value;
  return ShownNumber(format, number);
}

void AddCrossCells(TMDDocTable& doc, TMDTableLayout& table, int32_t item, TDataSet& dataSet,
                   const TCrossRange& range, const TCrossCells& cells) {
  TMDTableLayoutItem& measure = *table.GetAreaList(acData).GetTableItem(item);
  // Either field may be null: a missing list blanks or dashes the value cells, a missing field the
  // total cell.
  TField* field = dataSet.FindField(measure.ResultFieldName);
  TField* list = dataSet.FindField("array_" + measure.ResultFieldName);
  const std::string format = MeasureFormat(measure, field);
  const bool totalRow = cells.Kind == rkTotal;
  const std::string missing = totalRow ? "-" : "";
  const std::vector<std::string> values = CrossValues(list, range);
  TMDConditionEvaluator evaluator;
  if (cells.Adapter) evaluator = ConditionEvaluator(*cells.Adapter);
  for (int32_t j = 0; j < cells.Count; ++j) {
    const int32_t column = cells.Column + j * cells.Step;
    if (column >= doc.ColumnCount()) break;
    // The value's place in the record's whole list of cross values.
    if (cells.Adapter) cells.Adapter->SetArrayIndex(std::max(range.First, 0) + j);
    ApplyCellStyle(doc.Column(column), table.GetCellStyle(cells.Adapter ? &evaluator : nullptr, acData, cells.Odd, item,
                                                          totalRow ? cpColumnTotal : cpCells, cells.Kind));
    if (!list) {
      doc.SetCellText(column, missing);
    } else if (size_t(j) < values.size()) {
      doc.SetCellText(column, CrossValueText(values[size_t(j)], format));
    }
  }
  // Clears the value's place, so that nothing evaluated later through this adapter still refers to
  // the last cross value.
  if (cells.Adapter) cells.Adapter->SetArrayIndex(-1);
  if (cells.TotalColumn < 0 || cells.TotalColumn >= doc.ColumnCount()) return;
  ApplyCellStyle(doc.Column(cells.TotalColumn),
                 table.GetCellStyle(nullptr, acData, cells.Odd, item, cpRowTotal, cells.Kind));
  doc.SetCellText(cells.TotalColumn, field ? TotalText(*field, list, range, format) : missing);
}

void AddMeasureCells(TMDDocTable& doc, TMDTableLayout& table, TDataSet& dataSet, const TCrossRange& range,
                     int32_t fixed, TCrossCells cells, int32_t lineHeight) {
  TMDTableLayoutListEx& data = table.GetAreaList(acData);
  const bool totals = ShowsTotalColumns(table);
  const int32_t count = cells.Count;
  for (int32_t k = 0; k < data.Count(); ++k) {
    if (table.MeasuresAxe() == maRows) {
      // The first measure uses the row the caller has started, and the last line stays pending for
      // the caller to finish.
      if (k > 0) StartNextLine(doc, lineHeight);
      if (fixed < doc.ColumnCount()) {
        ApplyCellStyle(doc.Column(fixed), table.GetCellStyle(nullptr, acData, cells.Odd, k, cpCaption, cells.Kind));
        doc.SetCellText(fixed, data.GetTableItem(k)->GetCaption());
      }
      cells.Column = fixed + 1;
      // With fixed 2 and five values, the caption is in column 2, the values in 3 to 7 and the
      // total in 8.
      cells.TotalColumn = totals ? fixed + 1 + count : -1;
    } else {
      cells.Column = fixed + k;
      cells.Step = data.Count();
      // Measures interleave: with fixed 2, three measures and five values, measure 1 takes columns
      // 3, 6, 9, 12 and 15, and its total goes to 18, after all the values.
      cells.TotalColumn = totals ? fixed + count * data.Count() + k : -1;
    }
    AddCrossCells(doc, table, k, dataSet, range, cells);
  }
}

// The checkpoint is used up on either path, restored when the page is full and dropped otherwise,
// so the caller must not use it again. Without a current table the result is 0.
int32_t TMDDocRenderer::FinishTableRow(TCheckPoint* checkPoint, int32_t gridHeight, TRect& rect, bool cut) {
  TMDDocTable* doc = Preview->Table();
  int32_t result = 0;
  if (doc) {
    if (doc->RowHeight() < gridHeight) doc->FixedHeight = gridHeight;
    if (doc->Y + doc->RowHeight() > BodyBottom) {
      // Waiting for a page that has room would repeat forever.
      const bool tallerThanBody = doc->RowHeight() > BodyBottom - HeaderHeightPixels() && doc->Y == doc->Top;
      // With BodyBottom at 1000 and the row at 960, a height of 40 still fits; a height of 60
      // moves to the next page, or with cut is drawn here at a forced height of 40.
      if (!cut && !tallerThanBody) {
        doc->CancelRow();
        if (checkPoint) RestoreCheckPoint(checkPoint);
        return rfPageFull;
      }
      doc->ForcedHeight = BodyBottom - doc->Y;
    }
    doc->DrawRow();
    rect.Bottom = std::max(rect.Bottom, doc->Y);
    result = rfContent;
  }
  if (checkPoint) DropCheckPoint(checkPoint);
  return result;
}

}  // namespace kuv::Reports
