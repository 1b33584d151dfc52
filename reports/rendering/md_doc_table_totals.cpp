// The total rows of a rendered table. The page dataset computed the
// totals; a closing group's row shows its total record: "Total Geral" for
// the whole table, "Total de " and the group's values for a band group (so
// that nested breaks closing together say which each closes), "SubTotal"
// under a cols item with the key values of the columns before it.
#include "platform/text/ansi_case.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_cell_value.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_table_cells.h"

namespace kuv::Reports {

namespace {

// The first group of each kind after the page's header groups: breaks,
// then the subtotals of cols items.
int32_t FirstSubtotalGroup(const TRenderTableGroups& groups) {
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i]->ColsIndex >= 0) return int32_t(i);
  return int32_t(groups.size());
}

// An item's value in the total record as its cell shows it; "-" when the
// record has no such field.
void SetTotalValue(TMDDocTable& doc, int32_t column, TMDTableLayoutItem& item, TDataSet& totals) {
  TField* field = totals.FindField(item.ResultFieldName);
  if (field) doc.SetItemText(column, item, FieldText(*field, item.GetDisplayFormat()));
  else doc.SetCellText(column, "-");
}

// The display format of the band item that keys a group on field; none
// for a page header's group, whose band the page draws.
std::string KeyFormat(const TRenderTableGroup& group, const std::string& field) {
  for (int32_t i = 0; group.Band && i < group.Band->Items().Count(); ++i)
    if (SameTextAscii(group.Band->Items().Item(i)->ResultFieldName, field))
      return group.Band->Items().Item(i)->GetDisplayFormat();
  return std::string();
}

// "Total de " and the group's own key values as the total record holds
// them, in their items' display formats; "Total da Quebra" when the record
// has none of them.
std::string GroupTotalCaption(const TRenderTableGroup& group, TDataSet& totals) {
  std::string values;
  for (TField* key : group.KeyFields) {
    TField* field = key ? totals.FindField(key->FieldName()) : nullptr;
    const std::string text = field ? FieldText(*field, KeyFormat(group, key->FieldName())) : std::string();
    if (!text.empty()) values += (values.empty() ? "" : " / ") + text;
  }
  return values.empty() ? "Total da Quebra" : "Total de " + values;
}

}  // namespace

int32_t TMDDocRenderer::PrintTotals(TMDTableLayout& table, TTableRenderContext& context, int32_t level,
                                    const TCrossRange& range, const TTableWidths& fullWidths, TRect& rect) {
  if (!ShowsTotalRows(table)) return 0;
  const TRenderTableGroups& groups = context.Groups;
  const int32_t firstBreak = context.PageHeaderGroups;
  const int32_t firstSubtotal = FirstSubtotalGroup(groups);
  // A level closes with every level inside it; none (-1) closes all.
  const int32_t changed = context.ChangedLevel;
  // A table on the page's own dataset finds its totals among the page dataset's.
  const std::string path =
      FindDataSet(table.GetDataSetPath()) == &PageDataSet() ? std::string() : table.GetDataSetPath();
  int32_t result = 0;
  for (int32_t at = context.PendingTotalsLevel; at >= level; --at) {
    const bool prints = at >= firstSubtotal || (at >= firstBreak ? changed < firstSubtotal : changed < firstBreak);
    const TRenderTableGroup* group = at >= 0 ? groups[size_t(at)].get() : nullptr;
    if (prints) {
      if (group && group->Band && context.NavigationLevels > 0) {
        Preview->NavigationTree().CloseNode(false);
        --context.NavigationLevels;
      }
      std::vector<std::string> names;
      for (TField* field : group ? group->CumulativeKeyFields : std::vector<TField*>())
        names.push_back(field ? field->FieldName() : std::string());
      const std::vector<Variant> values = group ? group->CumulativeValues : std::vector<Variant>();
      if (TDataSet* totals = FindTotals(path, names, values)) {
        rect.Bottom += Preview->EndTable();
        const TTableColumns columns = CrossColumnWidths(table, *totals, fullWidths, range);
        const int32_t flags = DrawTotalRow(table, group, *totals, range, columns, rect);
        result |= flags & rfContent;
        // Totals left over from the data go on with the horizontal pages of
        // their own cross values.
        if (!columns.ReachesLast) result |= rfRestart;
        // The level prints again on the next page.
        if (flags & rfPageFull) return result | rfPageFull;
      }
    }
    context.PendingTotalsLevel = at - 1;
  }
  return result;
}

int32_t TMDDocRenderer::DrawTotalRow(TMDTableLayout& table, const TRenderTableGroup* group, TDataSet& totals,
                                     const TCrossRange& range, const TTableColumns& columns, TRect& rect) {
  TMDTableLayoutListEx& cols = table.GetAreaList(acCols);
  TMDTableLayoutListEx& dataCols = table.GetAreaList(acDataCols);
  TMDDocTable& doc = BeginTableBand(*Preview, rect.Left, rect.Bottom, &table.GetBandBorderStyle(tbFooter),
                                    columns.Widths, cols.Count(), CellFont);
  const int32_t lineHeight = TableGridRowHeight(table, DataGridRow(table) + table.GetMeasureRowCount());
  TCheckPoint* checkPoint = HasMeasureLines(table) ? CreateCheckPoint() : nullptr;
  doc.StartRow(0);
  const int32_t own = group ? group->ColsIndex : -2;
  int32_t column = 0;
  auto styled = [&](int32_t area, int32_t index, int32_t part) {
    if (column >= doc.ColumnCount()) return false;
    ApplyCellStyle(doc.Column(column), table.GetCellStyle(nullptr, area, false, index, part, rkTotal));
    doc.Column(column).Alignment = CellAlignment(GetDataItemAlignment(*table.GetAreaList(area).GetTableItem(index)));
    return true;
  };
  for (int32_t i = 0; i < cols.Count(); ++i, ++column) {
    if (!styled(acCols, i, cpCaption)) continue;
    if (i == own) doc.SetCellText(column, "SubTotal");
    else if (i < own) SetTotalValue(doc, column, *cols.GetTableItem(i), totals);
    else if (i == 0) doc.SetCellText(column, group ? GroupTotalCaption(*group, totals) : "Total Geral");
  }
  auto values = [&](TMDTableLayoutListEx& area) {
    for (int32_t i = 0; i < area.Count(); ++i, ++column)
      if (styled(area.Code(), i, cpColumnTotal)) SetTotalValue(doc, column, *area.GetTableItem(i), totals);
  };
  values(dataCols);
  if (table.IsCrossTable()) {
    TCrossCells cells;
    cells.Count = columns.CrossValues;
    cells.Kind = rkTotal;
    AddMeasureCells(doc, table, totals, range, column, cells, lineHeight);
  } else {
    values(table.GetAreaList(acData));
  }
  const int32_t result = FinishTableRow(checkPoint, lineHeight, rect);
  rect.Bottom += Preview->EndTable();
  return result;
}

}  // namespace kuv::Reports
