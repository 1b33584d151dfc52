/*
 * Plans a table's query and the actions that give its rows totals, ranges, cross-table columns and
 * sort order. BuildTableDataSet adds members from the outside in, page keys, then breaks, then
 * columns, and slices the growing name list into grouping levels. Sparklines and other list items
 * get child sub-datasets, merged back by the table's row keys. A table with items in its rows area
 * is also regrouped through CrossTableLists, which needs the prepared query.
 */
#include <algorithm>

#include "dimmod/md_attribute.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/query/md_level_key_members.h"
#include "reports/query/md_page_planner.h"
#include "reports/query/md_result_defs.h"

namespace kuv::Reports {

using MDModel::TMDProcessor;
using MDModel::TMDQueryMember;

namespace {

// The names a list gained since it had size.
TNameList AddedSince(const TNameList& list, size_t size) { return TNameList(list.begin() + size, list.end()); }

TNameList Expressions(TMDDataItemList& items) {
  TNameList names;
  for (int i = 0; i < items.Count(); ++i) names.push_back(items.Item(i)->GetExpression());
  return names;
}

// Copies ResultFieldName as the key's field name, so the items must have been added to the query
// before.
void AppendMergeEntries(TMDDataItemList& items, TMergeKeysArray& merge) {
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem& item = *items.Item(i);
    merge.push_back({item.GetExpression(), item.ResultFieldName, item.GetCaption()});
  }
}

// The keys a sparkline's points merge into the table's rows by: the row's
// keys, outer to inner, up to the first of its categories' dimensions, so
// that every row of a group holds the group's points (rows by customer and
// day show the customer's months). When the first key is of those
// dimensions, all stay: a row holds its own points.
TMergeKeysArray PointKeys(MDModel::TMDUniverse& universe, IMDDataItemList& list, const TMergeKeysArray& rowKeys) {
  auto* sparkline = dynamic_cast<TMDTableLayoutSparklineItem*>(&list);
  // Lists other than sparklines merge by the full row key.
  if (!sparkline) return rowKeys;
  auto objectOf = [&](const std::string& expression) -> const MDModel::TMDO* {
    MDModel::TMDOAttribute* attribute = universe.FindAttribute(expression, false);
    return attribute ? &attribute->GetMDO() : nullptr;
  };
  std::vector<const MDModel::TMDO*> own;
  TMDDataItemList& categories = sparkline->Section(ssCategories);
  for (int i = 0; i < categories.Count(); ++i)
    if (const MDModel::TMDO* object = objectOf(categories.Item(i)->GetExpression())) own.push_back(object);
  TMergeKeysArray keys;
  for (const TMergeKeys& key : rowKeys) {
    // A key without an attribute gives null, which own never holds, so it does not end the run.
    // With keys customer and day and a month category of day's object, customer is kept and day
    // stops the loop.
    if (std::find(own.begin(), own.end(), objectOf(key.Expression)) != own.end()) break;
    keys.push_back(key);
  }
  return keys.empty() ? rowKeys : keys;
}

// Each fact of the query as a grouped column: as its member aggregates,
// a running value by its first one.
void AddFactColumns(TMDProcessor& query, TNameList& group) {
  for (TMDQueryMember* member : query.Members) {
    if (!member->IsFact()) continue;
    const std::string& name = member->ColumnName;
    // The running kind is tested first, so it wins over a summary kind. A running qty yields
    // first(qty) and first(_aux_qty); a summed one yields sum(qty).
    if (member->RunningKind != 0) {
      AddOnce(group, "first(" + name + ")");
      AddOnce(group, "first(_aux_" + name + ")");
    } else if (member->SummaryKind != 0) {
      AddOnce(group, AggregateName(member->SummaryKind) + "(" + name + ")");
    } else {
      AddOnce(group, "nulldup(" + name + ")");
    }
  }
}

// The level an attribute belongs to, "object.level"; empty without one.
std::string LevelOf(const MDModel::TMDOAttribute& attribute) {
  return attribute.LevelName.empty() ? std::string() : attribute.GetMDO().Name + "." + attribute.LevelName;
}

}  // namespace

// The order of steps matters: all collects names as members are added, and its size at certain
// points marks where a level starts or where sort names go in.
TMDPageSubDataSet* TMDPageDataSet::TPlanner::BuildTableDataSet(TMDPageSubDataSet* parent,
                                                                TMDPageSubDataSet* existing, TMDTableLayout& table,
                                                                TMergeKeysArray& keys) {
  TMDPageSubDataSet& d = Existing(parent, existing, table, false);
  TMDProcessor& query = *d.MDQuery();
  // This list grows with break and column items and serves only the list items below, so keys
  // itself gains no entries that the page's other items would then have to carry.
  TMergeKeysArray merge = keys;
  for (TMergeKeys& key : keys) AddKeyMember(query, key, kKeyRole);
  TNameList k0 = KeyFieldNames(keys);
  TNameList all = k0;
  const TNameList outer = k0;
  // Each list holds only the names its level adds. With page key region and a break on customer
  // the levels are {}, {region}, {customer}. The first list exists even without keys, and
  // levels[0] below relies on that.
  std::vector<TNameList> levels = keys.empty() ? std::vector<TNameList>{{}} : std::vector<TNameList>{{}, k0};
  TNameList breakExpressions;
  for (int32_t b = 0; b < table.GetBreakCount(); ++b) {
    TMDTableBreak& tableBreak = table.GetBreak(b);
    // Cleared before the InForce test, so a break that is switched off keeps no items from an
    // earlier plan.
    tableBreak.QueryItems().Clear();
    if (!tableBreak.InForce()) continue;
    const size_t before = all.size();
    AddItemMembers(d.Name, query, kKeyRole, &all, tableBreak.Items());
    levels.push_back(AddedSince(all, before));
    for (int i = 0; i < tableBreak.Items().Count(); ++i) {
      TMDCustomDataItem& item = *tableBreak.Items().Item(i);
      TMDCustomDataItem& keyItem = *tableBreak.QueryItems().AddNew();
      keyItem.DataSetPath = item.DataSetPath;
      keyItem.ResultFieldName = item.ResultFieldName;
    }
    AppendMergeEntries(tableBreak.Items(), merge);
    for (const std::string& expression : Expressions(tableBreak.Items())) breakExpressions.push_back(expression);
  }
  if (!breakExpressions.empty()) query.AddSpecialLevelAttrs("_break", breakExpressions);
  // From here k1 holds the page keys alone, while k0 and group hold the page keys and the break
  // names.
  const TNameList k1 = k0;
  k0 = all;
  TNameList group = k0;
  query.Distinct = table.GetDistinctValues();
  // Marks the end of keys and breaks, before the columns are added.
  const size_t sortAt = all.size();

  TMDTableLayoutListEx& cols = table.GetAreaList(acCols);
  AddItemMembers(table.GetDataSetPath(), query, kColumnRole, &all, cols);
  for (int i = 0; i < cols.Count(); ++i)
    if (table.ShowsTotalAt(acCols, i)) levels.push_back({cols.Item(i)->ResultFieldName});
  if (cols.Count() > 0) query.AddSpecialLevelAttrs("_line", Expressions(cols));
  TMDTableLayoutListEx& rows = table.GetAreaList(acRows);
  AddItemMembers(table.GetDataSetPath(), query, kAcrossRole, &all, rows);
  // In a cross table the outermost level is grouped by the names that run across, so with year in
  // the rows area it becomes {year} and its totals stay apart per year.
  for (int i = 0; i < rows.Count(); ++i) levels[0].push_back(rows.Item(i)->ResultFieldName);
  TMDTableLayoutListEx& data = table.GetAreaList(acData);
  TMDTableLayoutListEx& dataCols = table.GetAreaList(acDataCols);
  AddItemMembers(table.GetDataSetPath(), query, kColumnRole, nullptr, data);
  AddItemMembers(table.GetDataSetPath(), query, kColumnRole, nullptr, dataCols);
  AppendMergeEntries(cols, merge);

  std::vector<TNameList> minMax;
  for (TMDTableLayoutListEx* area : {&data, &dataCols})
    for (int i = 0; i < area->Count(); ++i) {
      TMDCustomDataItem* item = area->Item(i);
      if (IntfPtr<IMDDataItemList> list = Supports<IMDDataItemList>(static_cast<IMDDataItem*>(item))) {
        // A copy for each list, because BuildListItemDataSet writes field names into it that
        // belong to that list's query.
        TMergeKeysArray pointKeys = PointKeys(*query.Universe, *list, merge);
        TMDPageSubDataSet& sub = BuildListItemDataSet(d, *list, pointKeys);
        sub.ActiveQuery = true;
        // Added here because Plan appends only the dataset that the item builder returns, which is
        // the table's.
        ds_.SubDataSets.push_back(&sub);
        Register(d, pkMerge, {KeyFieldNames(pointKeys)}, {&sub});
      } else if (dynamic_cast<TMDTableLayoutProgressItem*>(item)) {
        const std::string& f = item->ResultFieldName;
        // Grouped by the page keys without the breaks, so all breaks under one page row share a
        // range. For region and qty the list is region, max(qty) as max_qty, min(qty) as min_qty.
        TNameList range = outer;
        range.push_back("max(" + f + ") as max_" + f);
        range.push_back("min(" + f + ") as min_" + f);
        minMax.push_back(range);
      }
    }
  Register(d, pkTotals, levels);
  if (!minMax.empty()) Register(d, pkMinMax, minMax);

  TNameList sort;
  AppendSortList(data, sort);
  AppendSortList(dataCols, sort);
  AppendSortList(cols, sort);
  // Item sorts go behind keys and breaks but ahead of the columns, so they order rows inside a
  // break without tearing it apart. With {region, customer, day}, sortAt 2 and a sort on amount,
  // the result is {region, customer, amount, day}.
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(sortAt), sort.begin(), sort.end());
  if (rows.Count() == 0) {
    Register(d, pkSort, {all});
    return &d;
  }
  // CrossTableLists looks up level keys and column names among the query's members, so the query
  // is prepared before the call and not left to BuildItemDataSet.
  d.Prepare();
  TNameList pivots;
  CrossTableLists(d, table, group, pivots);
  Register(d, pkCrossGroup, {group, k1, pivots});
  Register(d, pkSort, {all});
  return &d;
}

// Completes group, which arrives with page keys and breaks, by the columns, their level keys and
// the facts, and fills pivots from the rows area.
void TMDPageDataSet::TPlanner::CrossTableLists(TMDPageSubDataSet& dataSet, TMDTableLayout& table, TNameList& group,
                                               TNameList& pivots) {
  TMDProcessor& query = *dataSet.MDQuery();
  MDModel::TMDUniverse& universe = *query.Universe;
  TMDTableLayoutListEx& cols = table.GetAreaList(acCols);
  auto attributeOf = [&](TMDCustomDataItem& item) {
    return item.GetExprType() == MDModel::mtDim ? universe.FindAttribute(item.GetExpression(), false) : nullptr;
  };
  // Levels whose key is itself a column. They are collected in a pass of their own, since a key
  // may stand to the right of the attributes it determines.
  TNameList keyLevels;
  for (int i = 0; i < cols.Count(); ++i)
    if (MDModel::TMDOAttribute* attribute = attributeOf(*cols.Item(i)); attribute && attribute->IsLevelKey())
      AddOnce(keyLevels, LevelOf(*attribute));
  for (int i = 0; i < cols.Count(); ++i) {
    TMDCustomDataItem& item = *cols.Item(i);
    const std::string& name = item.ResultFieldName;
    AddOnce(group, "first(" + name + ")");
    MDModel::TMDOAttribute* attribute = attributeOf(item);
    if (!attribute) continue;
    // Values of a shown level, or of one whose key is not shown, group as they are.
    if (attribute->IsLevelKey() || !HasName(keyLevels, LevelOf(*attribute))) {
      // AddOnce has just made sure of this entry under the same ASCII case rule, so the search
      // finds it. Replacing it in place keeps the column's position.
      auto at = std::find_if(group.begin(), group.end(),
                             [&](const std::string& entry) { return SameTextAscii(entry, "first(" + name + ")"); });
      *at = name;
    }
    // The key's column joins the grouping even when it is not shown, provided the query holds it.
    const std::string levelKey = MDModel::LevelKeyPath(universe, item.GetExpression());
    if (TMDQueryMember* key = levelKey.empty() ? nullptr : MDModel::FindQueryMember(query, levelKey))
      AddOnce(group, key->ColumnName);
  }
  TMDTableLayoutListEx& rows = table.GetAreaList(acRows);
  // A descending item carries its order in the entry, as in "year desc".
  for (int i = 0; i < rows.Count(); ++i)
    pivots.push_back(rows.Item(i)->ResultFieldName + (rows.Item(i)->GetOrder() == otDescending ? " desc" : ""));
  AddFactColumns(query, group);
}

// Returns a sub-dataset even when no member was added; it is then neither prepared nor grouped.
// Field names are written into keys, and the caller reads them for the merge.
TMDPageSubDataSet& TMDPageDataSet::TPlanner::BuildListItemDataSet(TMDPageSubDataSet& parent, IMDDataItemList& list,
                                                                  TMergeKeysArray& keys) {
  TMDPageSubDataSet& d = NewSubDataSet(&parent);
  list.SetName(d.Name);
  TMDProcessor& query = *d.MDQuery();
  // A list's points belong to the table's rows: they answer under the
  // table's conditions (the page's among them), or rows outside them appear.
  query.SetConditions(parent.MDQuery()->Conditions);
  for (TMergeKeys& key : keys) AddKeyMember(query, key, kAcrossRole);
  for (int32_t i = 0; i < list.GetCount(); ++i)
    if (auto* item = dynamic_cast<TMDCustomDataItem*>(list.GetItem(i).get()))
      item->ResultFieldName = AddItemMember(query, *item, kColumnRole);
  if (query.GetMemberCount() > 0) d.Prepare();
  // Comes after Prepare, so that members the query gained on its own are there to be regrouped.
  if (auto* sparkline = dynamic_cast<TMDTableLayoutSparklineItem*>(&list); sparkline && query.GetMemberCount() > 0)
    GroupSparklinePoints(d, *sparkline, keys);
  return d;
}

// A category that is not its level's key (the month of a date) brings that
// key into the query, and with it one point per key value (per day). The
// points are grouped back to one per row key, category and series value.
void TMDPageDataSet::TPlanner::GroupSparklinePoints(TMDPageSubDataSet& points, TMDTableLayoutSparklineItem& item,
                                                    const TMergeKeysArray& keys) {
  TNameList group = KeyFieldNames(keys);
  for (const TMDSparklineSection section : {ssCategories, ssSeries}) {
    TMDDataItemList& items = item.Section(section);
    for (int i = 0; i < items.Count(); ++i) AddOnce(group, items.Item(i)->ResultFieldName);
  }
  TMDProcessor& query = *points.MDQuery();
  // Members outside the grouping, such as the day key behind a month, lose their key or column
  // role, since the grouped points have no column for them.
  for (TMDQueryMember* member : query.Members)
    if (!member->IsFact() && !HasName(group, member->ColumnName)) member->Role = kOtherRole;
  AddFactColumns(query, group);
  // The second and third lists, page keys and pivots for a cross table, stay empty: points are
  // only grouped, not spread across columns.
  Register(points, pkCrossGroup, {group, {}, {}});
}

}  // namespace kuv::Reports
