// The group levels of a rendered table, made again at every call: the
// page's header flows when the table reads its page's own dataset (their
// bands are the page's to draw), the table's breaks in force, then one
// subtotal level per cols item that shows a total.
#include "platform/core/exception.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/rendering/md_doc_renderer.h"

namespace kuv::Reports {

namespace {

void AddGroup(TRenderTableGroups& groups, std::vector<TField*> keys, TMDColumnFlowLayout* band, int32_t colsIndex) {
  auto group = std::make_unique<TRenderTableGroup>();
  if (!groups.empty()) group->CumulativeKeyFields = groups.back()->CumulativeKeyFields;
  group->CumulativeKeyFields.insert(group->CumulativeKeyFields.end(), keys.begin(), keys.end());
  group->KeyFields = std::move(keys);
  group->Band = band;
  group->ColsIndex = colsIndex;
  groups.push_back(std::move(group));
}

}  // namespace

void TMDDocRenderer::BuildTableGroups(TMDPageLayout& page, TMDTableLayout& table, TDataSet& dataSet,
                                      TTableRenderContext& context) {
  TRenderTableGroups& groups = context.Groups;
  groups.clear();
  if (FindDataSet(page.GetDataSetPath()) == &dataSet)
    for (TMDColumnFlowLayout* header : HeaderBands(page)) AddGroup(groups, GroupFields(*header, dataSet), nullptr, -1);
  context.PageHeaderGroups = int32_t(groups.size());
  for (int32_t i = 0; i < table.GetBreakCount(); ++i) {
    TMDTableBreak& tableBreak = table.GetBreak(i);
    if (tableBreak.InForce() && tableBreak.Items().Count() > 0)
      AddGroup(groups, GroupFields(tableBreak, dataSet), &tableBreak, -1);
  }
  TMDTableLayoutListEx& cols = table.GetAreaList(acCols);
  for (int32_t i = 0; i < cols.Count(); ++i) {
    if (!table.ShowsTotalAt(acCols, i)) continue;
    const std::string& name = cols.GetTableItem(i)->ResultFieldName;
    TField* field = dataSet.FindField(name);
    if (!field) throw Exception("Field " + name + " not found");
    AddGroup(groups, {field}, nullptr, i);
    RecordGroupValues(*groups.back());
  }
}

}  // namespace kuv::Reports
