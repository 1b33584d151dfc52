// The title and header rows of a rendered table: the captions of its
// columns and, in a cross table, one row per rows level with the cross
// values of the horizontal page, equal neighbours merged while every
// level above them is equal too.
#include "client/methodviews/custom_method_view.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_table_cells.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

// Fills the cells of one header row from the left.
class THeaderRow {
 public:
  THeaderRow(TMDDocTable& doc, TMDTableLayout& table) : doc_(doc), table_(table) {}

  // A cell of an item's area; the caption cells wrap their words.
  void Add(int32_t area, int32_t index, int32_t part, const std::string& text, int32_t span = 1) {
    if (column_ >= doc_.ColumnCount()) return;
    TMDDocTableColumn& cell = doc_.Column(column_);
    ApplyCellStyle(cell, table_.GetCellStyle(nullptr, area, false, index, part, rkHeader));
    TMDTableLayoutItem* item = index >= 0 ? table_.GetAreaList(area).GetTableItem(index) : nullptr;
    if (item && part == cpCells) {
      doc_.SetItemText(column_, *item, text);
    } else {
      doc_.SetCellText(column_, text);
      cell.WordWrap = part == cpCaption;
    }
    if (item) cell.Alignment = CellAlignment(GetDataItemAlignment(*item));
    cell.Span = span;
    column_ += span;
  }
  void MoveTo(int32_t column) { column_ = column; }

 private:
  TMDDocTable& doc_;
  TMDTableLayout& table_;
  int32_t column_ = 0;
};

// The value at j starts a new cell unless it and every level above equal
// their left neighbours.
bool StartsRun(const std::vector<std::vector<std::string>>& levels, size_t level, size_t j) {
  if (j == 0) return true;
  for (size_t above = 0; above <= level; ++above) {
    const std::vector<std::string>& values = levels[above];
    if (j >= values.size() || values[j] != values[j - 1]) return true;
  }
  return false;
}

// A sparkline's caption, then per category its value at the first and at
// the last of the record's points: "Vendas jan - dez".
std::string SparklineCaption(TMDTableLayoutSparklineItem& item, TDataSet& dataSet) {
  std::string caption = item.GetCaption() + " ";
  auto* view = dynamic_cast<TkuvCustomMethodView*>(&dataSet);
  TkuvRecordset* rows = view ? view->GetRecordset() : nullptr;
  if (!rows || rows->FieldIndex(item.DataSetPath) < 0) return caption;
  const int32_t saved = rows->Current();
  rows->GoTo(dataSet.RecNo() - 1);
  std::unique_ptr<TkuvRecordset> points = rows->GetNestedRecordset(item.DataSetPath);
  rows->GoTo(saved);
  if (!points || points->RecordCount() == 0) return caption;
  TMDDataItemList& categories = item.Section(ssCategories);
  for (int32_t c = 0; c < categories.Count(); ++c) {
    TMDCustomDataItem& category = *categories.Item(c);
    const auto text = [&](int32_t at) {
      points->GoTo(at);
      const int32_t field = points->FieldIndex(category.ResultFieldName);
      return DropOrderingPrefix(field < 0 ? std::string() : points->GetValueByIndex(field).ToString(),
                                category.GetExprInfo().HasOrdering);
    };
    caption += text(0) + " - " + text(points->RecordCount() - 1);
  }
  return caption;
}

// The total column's caption. A horizontal page that shows some of the
// cross values totals only those, and says so ("Total 6\x9610"), so that
// its total does not read as the total of all of them.
std::string CrossTotalCaption(TMDTableLayoutItem& level, TField* listField, const std::vector<std::string>& shown) {
  if (shown.empty() || shown.size() >= CrossValues(listField, TCrossRange{}).size()) return "Total";
  const std::string format = level.GetDisplayFormat();
  std::string caption = "Total " + CrossValueText(shown.front(), format);
  if (shown.size() > 1) caption += "\x96" + CrossValueText(shown.back(), format);
  return caption;
}

}  // namespace

int32_t TMDDocRenderer::DrawTableHeader(TRect& rect, const TTableColumns& columns, TDataSet& dataSet,
                                        TMDTableLayout& table, const TCrossRange& range) {
  int32_t gridRow = 0;
  if (table.HasTitle()) {
    TMDTableTitle& title = table.Title();
    TMDDocTable& doc = BeginTableBand(*Preview, rect.Left, rect.Bottom, nullptr, {rect.Right - rect.Left}, 1, CellFont);
    doc.StartRow(TableGridRowHeight(table, gridRow++));
    doc.SetCellText(0, title.Text());
    ApplyCellStyle(doc.Column(0), title.Style());
    doc.Column(0).Alignment = CellAlignment(title.GetAlignment());
    doc.Column(0).WordWrap = title.GetWordWrap();
    const int32_t fits = FinishTableRow(nullptr, 0, rect);
    rect.Bottom += Preview->EndTable();
    if (fits & rfPageFull) return rfPageFull;
  }
  if (!table.HeaderVisible()) return rfContent;

  TMDTableLayoutListEx& cols = table.GetAreaList(acCols);
  TMDTableLayoutListEx& dataCols = table.GetAreaList(acDataCols);
  TMDTableLayoutListEx& rows = table.GetAreaList(acRows);
  TMDTableLayoutListEx& data = table.GetAreaList(acData);
  TMDDocTable& doc = BeginTableBand(*Preview, rect.Left, rect.Bottom, &table.GetBandBorderStyle(tbHeader),
                                    columns.Widths, cols.Count(), CellFont);
  TCheckPoint* checkPoint = CreateCheckPoint();
  doc.StartRow(0);
  THeaderRow row(doc, table);
  for (int32_t i = 0; i < cols.Count(); ++i) row.Add(acCols, i, cpCaption, cols.GetTableItem(i)->GetCaption());
  for (int32_t i = 0; i < dataCols.Count(); ++i) {
    TMDTableLayoutItem& item = *dataCols.GetTableItem(i);
    auto* sparkline = dynamic_cast<TMDTableLayoutSparklineItem*>(&item);
    row.Add(acDataCols, i, cpCaption,
            sparkline && !dataSet.Eof() ? SparklineCaption(*sparkline, dataSet) : item.GetCaption());
  }
  const int32_t fixed = cols.Count() + dataCols.Count();
  const bool acrossMeasures = table.MeasuresAxe() == maCols;
  const bool totals = ShowsTotalColumns(table);
  if (rows.Count() == 0) {
    for (int32_t k = 0; k < data.Count(); ++k) row.Add(acData, k, cpCaption, data.GetTableItem(k)->GetCaption());
  } else {
    std::vector<std::vector<std::string>> levels;
    for (int32_t level = 0; level < rows.Count(); ++level)
      levels.push_back(CrossValues(dataSet.FindField("array_" + rows.GetTableItem(level)->ResultFieldName), range));
    const int32_t perValue = acrossMeasures ? std::max(data.Count(), 1) : 1;
    for (int32_t level = 0; level < rows.Count(); ++level) {
      if (level > 0) StartNextLine(doc, TableGridRowHeight(table, gridRow++));
      row.MoveTo(fixed);
      if (!acrossMeasures) row.Add(acRows, level, cpCaption, rows.GetTableItem(level)->GetCaption());
      const std::vector<std::string>& values = levels[size_t(level)];
      for (size_t j = 0; j < values.size();) {
        size_t end = j + 1;
        while (end < values.size() && !StartsRun(levels, size_t(level), end)) ++end;
        row.Add(acRows, level, cpCells, values[j], int32_t(end - j) * perValue);
        j = end;
      }
      if (!totals) continue;
      if (acrossMeasures) {
        for (int32_t k = 0; k < data.Count(); ++k)
          row.Add(acData, k, cpTotals, "Tot. " + data.GetTableItem(k)->GetCaption());
      } else {
        TMDTableLayoutItem& last = *rows.GetTableItem(rows.Count() - 1);
        row.Add(acRows, level, cpTotals,
                CrossTotalCaption(last, dataSet.FindField("array_" + last.ResultFieldName), levels.back()));
      }
    }
    if (acrossMeasures) {
      StartNextLine(doc, TableGridRowHeight(table, gridRow++));
      row.MoveTo(fixed);
      for (size_t j = 0; j < levels.back().size(); ++j)
        for (int32_t k = 0; k < data.Count(); ++k)
          row.Add(acData, k, cpCaption, data.GetTableItem(k)->GetCaption());
    }
  }
  const int32_t result = FinishTableRow(checkPoint, TableGridRowHeight(table, gridRow), rect);
  rect.Bottom += Preview->EndTable();
  return result;
}

}  // namespace kuv::Reports
