/*
 * Turns the grid's columns and the dataset's rows into spreadsheet XML. The dialog function gets a
 * path, the file function opens a stream on it, and the writing function drives the XML writer.
 * The column list is settled once, with title, field and kind, and serves both the title row and
 * the data rows. Cells read the dataset's current record, so the values change by moving its
 * cursor. The table states its row count before its rows, which is why grouped or filtered data is
 * walked twice.
 */
#include "client/grids/db_grid_ex_export.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/custom_method_view.h"
#include "client/methodviews/export/spreadsheet_xml_writer.h"
#include "platform/controls/save_dialog.h"
#include "platform/core/stream.h"
#include "platform/os/atomic_file.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

enum class TExportKind : uint8_t { String, Number, DateTime, Boolean, Empty };

TExportKind ExportKindOf(const TField& field) {
  // Asked first, so numeric types never reach the switch; a type the switch doesn't name is
  // exported as text.
  if (field.IsNumeric()) return TExportKind::Number;
  switch (field.DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return TExportKind::DateTime;
    case TFieldType::ftBoolean: return TExportKind::Boolean;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftReference:
    case TFieldType::ftDataSet:
    case TFieldType::ftOraBlob: return TExportKind::Empty;
    default: return TExportKind::String;
  }
}

// The field is borrowed from the dataset, so a column list must not outlive the dataset's open
// fields.
struct TExportColumn {
  std::string Title;
  TField* Field;  // none: every cell empty
  TExportKind Kind;
};

TExportColumn ColumnOf(std::string title, TField* field) {
  return {std::move(title), field, field ? ExportKindOf(*field) : TExportKind::Empty};
}

// The grouped fields first, then the shown columns of other fields.
std::vector<TExportColumn> ExportColumns(TDBGridEx& grid, TDataSet& data) {
  const std::vector<std::string>& groups = grid.GroupFields;
  std::vector<TExportColumn> columns;
  for (const std::string& name : groups) {
    TField* field = data.FindField(name);
    int32_t index = grid.Columns().IndexOfField(name);
    // A grouped field is not looked up among the shown columns, since grouping hides its column:
    // the title is the column's caption, without a column the field's label, and without a field
    // the bare name.
    columns.push_back(ColumnOf(index >= 0 ? grid.Columns().Items(index).Title().Caption()
                               : field   ? field->DisplayLabel()
                                         : name,
                               field));
  }
  for (TColumn* column : grid.VisibleColumns()) {
    // A grouped field whose column is still shown would otherwise be exported twice. Case is
    // ignored, as field names may differ in it.
    bool grouped = std::any_of(groups.begin(), groups.end(),
                               [&](const std::string& name) { return AnsiSameText(name, column->FieldName()); });
    if (!grouped) columns.push_back(ColumnOf(column->Title().Caption(), column->Field()));
  }
  return columns;
}

void WriteCell(TSpreadsheetXmlWriter& writer, const TExportColumn& column) {
  TField* field = column.Field;
  if (!field || column.Kind == TExportKind::Empty) return writer.EmptyCell();
  const Variant value = field->AsVariant();  // read once: each read copies the field
  if (value.IsNull() || value.IsEmpty()) return writer.EmptyCell();
  switch (column.Kind) {
    case TExportKind::Number: return writer.NumberCell(value.ToDouble());
    case TExportKind::DateTime: return writer.DateTimeCell(value.ToDate());
    case TExportKind::Boolean: return writer.NumberCell(value.ToBool() ? 1 : 0);
    // Text kinds alone get here, since Empty has returned above. Memos give their value, other
    // texts what the field displays.
    default:
      return writer.StringCell(field->DataType() == TFieldType::ftMemo ? value.ToString() : field->DisplayText());
  }
}

// Runs row for every row of the dataset that is no group row, from the
// first, and returns to the current row after.
void ForEachDataRow(TDataSet& data, const std::function<void()>& row) {
  // Without this field there are no group rows and every row counts; with it, a row is data when
  // the level is null.
  TField* level = data.FindField(kTreeLevelField);
  TBookmark current = data.GetBookmark();
  data.DisableControls();
  try {
    for (data.First(); !data.Eof(); data.Next())
      if (!level || level->IsNull()) row();
    // Goes back before the controls are enabled again, so that they meet the dataset at its old
    // row and not at the end.
    data.GotoBookmark(current);
  } catch (...) {
    // Disabling and enabling must balance even when a row's callback throws.
    data.EnableControls();
    throw;
  }
  data.EnableControls();
}

int64_t DataRowCount(TDataSet& data) {
  // The record count serves when no group rows are in it, no filter is on and it is known, that
  // is, not negative. Otherwise the rows are counted by the same walk that later writes them, so
  // both agree.
  if (!data.FindField(kTreeLevelField) && !data.Filtered() && data.RecordCount() >= 0) return data.RecordCount();
  int64_t count = 0;
  ForEachDataRow(data, [&] { ++count; });
  return count;
}

}  // namespace

void WriteGridSpreadsheet(TDBGridEx& grid, TStream& out) {
  TSpreadsheetXmlWriter writer(out);
  writer.WriteHead();
  TDataSet* data = grid.DataLink().DataSet();
  if (!data || !data->Active()) {
    writer.WriteEmptySheet();
    writer.Finish();
    return;
  }
  const std::vector<TExportColumn> columns = ExportColumns(grid, *data);
  // One more for the title row: three sales under two group rows make 3 + 1 = 4.
  writer.BeginTable(static_cast<int64_t>(columns.size()), DataRowCount(*data) + 1);
  writer.BeginRow();
  for (const TExportColumn& column : columns) writer.StringCell(column.Title);
  writer.EndRow();
  ForEachDataRow(*data, [&] {
    writer.BeginRow();
    for (const TExportColumn& column : columns) WriteCell(writer, column);
    writer.EndRow();
  });
  writer.EndTable();
  writer.Finish();
}

void ExportGridToFile(TDBGridEx& grid, const std::string& path) {
  WriteFileAtomicStreamed(path, [&](int fd, const std::string&) {
    THandleStream out(fd, false);
    WriteGridSpreadsheet(grid, out);
  });
}

bool ExportGridWithDialog(TDBGridEx& grid) {
  TSaveDialog dialog;
  dialog.Filter = "Excel (*.xml)|*.xml";
  dialog.DefaultExt = "xml";
  dialog.FilterIndex = 1;
  // False stands for a dialog left without a file, and nothing has been written then; a failed
  // export leaves as an exception instead.
  if (!dialog.Execute()) return false;
  ExportGridToFile(grid, dialog.FileName);
  return true;
}

}  // namespace kuv
