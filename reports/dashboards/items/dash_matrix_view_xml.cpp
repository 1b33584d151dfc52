// The matrix item's element: grid attributes, template, and the two axes
// written from what the grid shows (or from the item lists before the grid
// was built from a query).
#include "reports/dashboards/items/dash_matrix_view.h"

#include "platform/values/number_format.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/items/chart_legends.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// An axis as written: measure columns (one item, or an aggregator's items) and field columns.
struct TAxisEntries {
  // One entry per grid column. In the grouped form an entry of two or more items becomes an
  // aggregator and an entry of one goes to "items"; an empty entry writes nothing in either form.
  std::vector<std::vector<TMDCustomDataItem*>> Measures;
  std::vector<TMDCustomDataItem*> Fields;
};

// Text that is no number reads as 1, so a malformed attribute counts as switched on.
int32_t IntOrOne(const std::string& text) { return StrToIntDef(text, 1); }

void WriteItem(TXmlElement parent, TMDCustomDataItem& item) { item.SaveToXML(parent.AppendElement("item")); }

// Writes one of two forms, which LoadAxis tells apart by the presence of "aggregators". Flat:
// every item directly under the element, measures before fields. Grouped, with measures {A}, {B,
// C} and field D: "aggregators" holds one aggregator with B and C, and "items" holds A and D.
void WriteAxis(TXmlElement element, const TAxisEntries& entries, bool aggregated) {
  if (!aggregated) {
    for (const auto& column : entries.Measures)
      for (TMDCustomDataItem* item : column) WriteItem(element, *item);
    for (TMDCustomDataItem* item : entries.Fields) WriteItem(element, *item);
    return;
  }
  // Elements are written in document order: the groups first, then the single items.
  const TXmlElement aggregators = element.AppendElement("aggregators");
  // The place of a group among the single columns is not kept: {A}, {B, C}, {D} is written as the
  // group B, C and then A, D.
  for (const auto& column : entries.Measures) {
    if (column.size() < 2) continue;
    const TXmlElement aggregator = aggregators.AppendElement("aggregator");
    for (TMDCustomDataItem* item : column) WriteItem(aggregator, *item);
  }
  const TXmlElement items = element.AppendElement("items");
  for (const auto& column : entries.Measures)
    if (column.size() == 1) WriteItem(items, *column.front());
  // Field columns go into "items" too, so that they are read back.
  for (TMDCustomDataItem* item : entries.Fields) WriteItem(items, *item);
}

// The lists as they are: facts one per column, then each aggregator, then the dimensions.
TAxisEntries ListEntries(TMDDataItemList& items, TMDOAggregatorList& aggregators) {
  TAxisEntries entries;
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem* item = items.Item(i);
    // Only mtDim makes a field; every other expression type counts as a measure.
    if (item->GetExprType() == MDModel::mtDim) entries.Fields.push_back(item);
    else entries.Measures.push_back({item});
  }
  for (int a = 0; a < aggregators.Count(); ++a) {
    // The reference stays valid because nothing else is appended to Measures until this group has
    // been copied.
    std::vector<TMDCustomDataItem*>& column = entries.Measures.emplace_back();
    TMDTableLayoutList& group = *aggregators.Get(a).Items;
    for (int i = 0; i < group.Count(); ++i) column.push_back(group.Item(i));
  }
  return entries;
}

}  // namespace

// Finds the item behind a grid column by its result field name; the first match wins and nullptr
// means no item has that name. Both axes are searched whichever one is being saved, so a column
// that now stands on the other axis still leads back to its item. The legend's colour items come
// last.
TMDCustomDataItem* TMDODashMatrixView::ItemOfColumn(const std::string& name) {
  const auto find = [&](TMDDataItemList& list) -> TMDCustomDataItem* {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Item(i)->ResultFieldName == name) return list.Item(i);
    return nullptr;
  };
  std::vector<TMDDataItemList*> lists = {colsItems_.get(), rowsItems_.get()};
  for (TMDOAggregatorList* aggregators : {&rowsAggregators_, &colsAggregators_})
    for (int a = 0; a < aggregators->Count(); ++a) lists.push_back(aggregators->Get(a).Items.get());
  if (TMDODashChartLegends* legend = Legend()) lists.push_back(legend->Colors.get());
  for (TMDDataItemList* list : lists)
    if (TMDCustomDataItem* item = find(*list)) return item;
  return nullptr;
}

// Collects the items in the order the grid shows them and hands them to WriteAxis. Without a grid
// axis, or while the query has no members, the item lists are written instead, because no column
// name could be matched to an item.
void TMDODashMatrixView::SaveAxis(TXmlElement element, TCubeGridAxis* axis, TMDTableLayoutListEx& items,
                                  TMDOAggregatorList& aggregators) {
  // Result names come from the query; before it was built the grid shows nothing of the items.
  if (!axis || Query().GetMemberCount() == 0) return WriteAxis(element, ListEntries(items, aggregators), aggregators.Count() > 0);
  TAxisEntries entries;
  // Puts the column's current width on its item before WriteAxis saves it. A column that matches
  // no item gives nullptr and is left out by the callers.
  const auto shown = [&](const TCubeGridAxisColumn& column, int32_t width) -> TMDCustomDataItem* {
    TMDCustomDataItem* item = ItemOfColumn(column.FieldName);
    if (item) SetStoredWidth(*item, width);
    return item;
  };
  const TCubeGridAxisArea& measures = axis->MeasuresArea();
  for (int c = 0; c < measures.Count(); ++c) {
    const TCubeGridAxisFactColumn& column = measures.MeasureColumns(c);
    std::vector<TMDCustomDataItem*> written;
    // A shared column is split into its measures only when this axis has aggregators; otherwise it
    // is looked up by its own field name. Each measure gets the whole column's width: at width 120
    // with three measures, all three items store 120.
    if (aggregators.Count() > 0 && column.IsMultiMeasure()) {
      for (int m = 0; m < column.MeasureCount(); ++m)
        if (TMDCustomDataItem* item = shown(column.Measures(m), column.Width())) written.push_back(item);
    } else if (TMDCustomDataItem* item = shown(column, column.Width())) {
      written.push_back(item);
    }
    // A column with no matching item leaves no entry. If only one measure of a shared column is
    // found, the entry has one item and is written under "items".
    if (!written.empty()) entries.Measures.push_back(std::move(written));
  }
  const TCubeGridAxisArea& fields = axis->FieldsArea();
  for (int c = 0; c < fields.Count(); ++c)
    if (TMDCustomDataItem* item = shown(fields.Columns(c), fields.Columns(c).Width())) entries.Fields.push_back(item);
  // The form follows the aggregator list, not the entries: an axis with aggregators gets its
  // "aggregators" element even when no shown column holds two items.
  WriteAxis(element, entries, aggregators.Count() > 0);
}

void TMDODashMatrixView::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  if (grid_) {
    element.SetAttribute("showMeasureCaption", std::to_string(grid_->ShowMeasureCaption()));
    element.SetAttribute("kindlabel", std::to_string(grid_->Content().LabelMode));
  }
  MatrixTemplate().SaveToXML(element.AppendElement("template"));
  // A template with measures takes the place of the axes. LoadFromXML makes the same test, so the
  // two conditions must stay alike.
  if (!MatrixTemplate().Parameters.Measures.empty()) return;
  // The names cross here: "cols" is taken from the grid's row axis and "rows" from its column
  // axis. The item lists keep the element's name, as they do in LoadAxis.
  SaveAxis(element.AppendElement("cols"), grid_ ? &grid_->RowAxis() : nullptr, *colsItems_, colsAggregators_);
  SaveAxis(element.AppendElement("rows"), grid_ ? &grid_->ColumnAxis() : nullptr, *rowsItems_, rowsAggregators_);
}

// Reads either form that WriteAxis produces. A missing element leaves both lists as they are.
void TMDODashMatrixView::LoadAxis(TXmlElement element, TMDTableLayoutListEx& items, TMDOAggregatorList& aggregators) {
  if (!element) return;
  const TXmlElement grouped = FindChildElement(element, "aggregators");
  if (!grouped) return items.LoadFromXML(element);
  aggregators.LoadFromXML(grouped);
  aggregators.SetUniverse(items.Universe);
  // Emptied here because the "items" element may be absent, and then nothing else would remove the
  // old entries.
  items.Clear();
  if (const TXmlElement list = FindChildElement(element, "items")) items.LoadFromXML(list);
  // Items standing directly beside "aggregators" are accepted too and come after those from
  // "items".
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement())
    if (child.Name() == "item") items.AddNewOfClass(child.Attribute("classname"))->LoadFromXML(child);
}

void TMDODashMatrixView::LoadFromXML(TXmlElement element) {
  TMDODashDataView::LoadFromXML(element);
  if (grid_) {
    // An absent attribute means 1, whatever the grid had before. The three settings below keep
    // their present value when their attribute is absent.
    grid_->SetShowMeasureCaption(1);
    if (element.HasAttribute("showMeasureCaption"))
      grid_->SetShowMeasureCaption(static_cast<uint8_t>(IntOrOne(element.Attribute("showMeasureCaption"))));
    if (element.HasAttribute("kindlabel"))
      grid_->Content().LabelMode = static_cast<uint8_t>(IntOrOne(element.Attribute("kindlabel")));
    if (element.HasAttribute("rowtotals"))
      grid_->SetShowTotals(static_cast<uint8_t>(IntOrOne(element.Attribute("rowtotals"))));
    // Any number but 0 freezes the scroll, and so does unreadable text, which IntOrOne turns into
    // 1.
    if (element.HasAttribute("freezedscroll"))
      grid_->ColumnAxis().SetFrozenScroll(IntOrOne(element.Attribute("freezedscroll")) != 0);
  }
  // Cleared before anything is read, since LoadAxis does not touch the lists when "cols" or "rows"
  // is missing.
  ClearItems();
  if (const TXmlElement view = FindChildElement(element, "template")) {
    MatrixTemplate().LoadFromXML(view);
    TemplateApplied();
  }
  if (!MatrixTemplate().Parameters.Measures.empty()) return;
  LoadAxis(FindChildElement(element, "cols"), *colsItems_, colsAggregators_);
  LoadAxis(FindChildElement(element, "rows"), *rowsItems_, rowsAggregators_);
  // Runs once both axes are read, and not at all when the template brought measures.
  EnterAxisItems();
}

}  // namespace kuv::Reports
