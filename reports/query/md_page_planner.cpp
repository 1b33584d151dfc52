/*
 * Plans a page as a tree of sub-datasets and records the actions that merge and sort their rows.
 * Plan builds the header query first, because the headers' dimension items extend the key list
 * that the item builders then add to their own queries. The items follow, either as children
 * merged into the root or, for a lone item under headers that aggregate nothing, inside the root
 * itself. Keys travel by reference: the header step appends entries, the item steps fill in their
 * FieldName, and the merge action reads those names last.
 */
#include "reports/query/md_page_planner.h"

#include <algorithm>

#include "dimmod/md_attribute.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_custom_flow_layout.h"
#include "reports/model/md_page_layout.h"
#include "reports/query/md_level_key_members.h"
#include "reports/query/md_result_defs.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::Reports {

using MDModel::TMDConditionList;
using MDModel::TMDProcessor;
using MDModel::TMDQueryMember;

namespace {

// The areas of a page that are items with data of the page's own query.
std::vector<IntfPtr<IMDDataArea>> ItemAreas(TMDPageLayout& page) {
  std::vector<IntfPtr<IMDDataArea>> areas;
  for (int32_t i = 0; i < page.GetItemCount(); ++i) {
    IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(page.GetItem(i).get());
    if (area && !area->IsEmpty() && !area->HasOwnQuery()) areas.push_back(area);
  }
  return areas;
}

// Null when the area's object is not a flow layout; both callers test for it.
TMDCustomFlowLayout* FlowOf(IMDDataArea& area) { return dynamic_cast<TMDCustomFlowLayout*>(area.GetObject()); }

// The page's headers that hold items.
std::vector<TMDCustomFlowLayout*> Headers(TMDPageLayout& page) {
  std::vector<TMDCustomFlowLayout*> headers;
  for (int32_t i = 0; i < page.GetDataAreaCount(); ++i)
    if (TMDCustomFlowLayout* header = FlowOf(*page.GetDataArea(i))) headers.push_back(header);
  return headers;
}

// A member that makes a header's query aggregate: a fact, or a degenerate
// attribute of a fact object that is no level key and belongs to a level.
bool Aggregates(MDModel::TMDUniverse& universe, const TMDQueryMember& member) {
  if (member.IsFact()) return true;
  // A path that is empty or unknown to the universe yields no attribute, and such a member counts
  // as not aggregating.
  const std::string path = MDModel::AttributePath(member);
  MDModel::TMDOAttribute* attribute = path.empty() ? nullptr : universe.FindAttribute(path, false);
  return attribute && attribute->IsDegenerateNonKey() && !attribute->LevelName.empty();
}

// Looks at the whole query and not at one header's items, so members left by earlier headers and
// by an outer page's keys count too.
bool QueryAggregates(TMDProcessor& query) {
  return std::any_of(query.Members.begin(), query.Members.end(),
                     [&](const TMDQueryMember* m) { return Aggregates(*query.Universe, *m); });
}

}  // namespace

// Under a parent named ROOT, a counter of 3 gives ROOTXSUBRS_3. The parent's name is the prefix,
// so the parent must not be null.
std::string TMDPageDataSet::TPlanner::NextName(TMDPageSubDataSet* parent) {
  return parent->Name + "X" + "SUBRS_" + std::to_string(ds_.NameCounter++);
}

// Copies the page dataset's settings, names the sub-dataset, gives it a fresh query and then takes
// ownership. Only a root may come without a parent, since NextName reads the parent's name; a root
// without one has no session to share.
void TMDPageDataSet::TPlanner::Adopt(std::unique_ptr<TMDPageSubDataSet> dataSet, TMDPageSubDataSet* parent,
                                     bool root) {
  dataSet->Description = ds_.Description;
  dataSet->Server = ds_.Server;
  dataSet->ParentDataSet = parent;
  // The root of a page takes no number: "ROOT", or a nested page's name.
  dataSet->Name = root ? (ds_.Name.empty() ? "ROOT" : ds_.Name) : NextName(parent);
  dataSet->InPage = true;
  dataSet->NoFilter = ds_.NoFilter;
  auto query = std::make_unique<TMDProcessor>();
  query->SetUniverse(ds_.Universe());
  query->NoFilter = ds_.NoFilter;
  if (parent && parent->MDQuery()) query->ShareSession(*parent->MDQuery());
  dataSet->SetOwnedQuery(std::move(query));
  ds_.owned_.push_back(std::move(dataSet));
}

// Adopt appends to owned_, so the last element is the new one. The reference stays valid when the
// vector grows, because only the pointers move.
TMDPageSubDataSet& TMDPageDataSet::TPlanner::NewSubDataSet(TMDPageSubDataSet* parent, bool root) {
  Adopt(std::make_unique<TMDPageSubDataSet>(), parent, root);
  return *ds_.owned_.back();
}

// Joins one group per source by AND: the ancestors from the outermost in, the dataset's own query,
// then the area. With A on the root and B on an item, the item gets (A) AND (B). The list is
// assembled apart from the query, whose present conditions are one of the sources. For a reused
// dataset inherit is false, because its query took in its ancestors' conditions when it was
// created.
void TMDPageDataSet::TPlanner::SetConditions(TMDPageSubDataSet& dataSet, TMDConditionList* area, bool inherit) {
  std::vector<TMDPageSubDataSet*> chain{&dataSet};
  for (TMDPageSubDataSet* up = dataSet.ParentDataSet; inherit && up; up = up->ParentDataSet)
    chain.insert(chain.begin(), up);
  TMDConditionList list;
  // Groups after the first join by "AND".
  auto addGroup = [&list](const TMDConditionList& conditions) {
    MDModel::TMDCondition& group = list.AddCondition();
    if (list.Count() > 1) group.SetLogical(1);
    group.Conditions().Assign(&conditions);
  };
  for (TMDPageSubDataSet* link : chain)
    if (link->MDQuery() && link->MDQuery()->Conditions.Count() > 0) addGroup(link->MDQuery()->Conditions);
  const bool own = area && area->Count() > 0;
  dataSet.HasOwnConditions = own;
  if (own && list.Count() > 0)
    addGroup(*area);
  else if (own)
    list.Assign(area);
  else if (list.Count() == 1) {
    // A single inherited group needs no wrapper, so its contents move up to the top level. They
    // pass through a temporary, since assigning to the list replaces the very group they are read
    // from.
    TMDConditionList contents;
    contents.Assign(&list.Item(0).Conditions());
    list.Assign(&contents);
  }
  if (list.Count() > 0) dataSet.MDQuery()->SetConditions(list);
}

// Only records the action. What the lists mean depends on the kind: a merge takes its key names as
// the one list, a sort its sort names.
void TMDPageDataSet::TPlanner::Register(TMDPageSubDataSet& dataSet, TPostOpenKind kind, std::vector<TNameList> lists,
                                        std::vector<TMDPageSubDataSet*> subDataSets) {
  auto action = std::make_unique<TPostOpenAction>();
  action->DataSet = &dataSet;
  action->Kind = kind;
  action->Lists = std::move(lists);
  action->SubDataSets = std::move(subDataSets);
  ds_.Actions.push_back(std::move(action));
}

void TMDPageDataSet::TPlanner::RegisterSort(TMDPageSubDataSet& dataSet, const TNameList& list) {
  if (!list.empty()) Register(dataSet, pkSort, {list});
}

void TMDPageDataSet::TPlanner::Plan(TMergeKeysArray& keys) {
  TMDPageLayout& page = *ds_.Page();
  int32_t headers = 0;
  for (TMDCustomFlowLayout* header : Headers(page)) headers += header->Items().Count() > 0 ? 1 : 0;
  const std::vector<IntfPtr<IMDDataArea>> items = ItemAreas(page);
  // This count steers the choice below and can differ from the real one. One chart under a filled
  // header becomes 2 and gets a sub-dataset of its own; one chart without headers stays 1 and
  // shares the root; a lone nested page becomes 2 either way.
  size_t itemCount = items.size();
  // A lone item that is not a table merges into the root like several would.
  if (itemCount == 1 && items[0]->GetItemKind() != ikTable && (headers > 0 || items[0]->GetItemKind() == ikPage))
    itemCount = 2;
  // Slot 0 is held for the root, because building an item may already append here: a table adds
  // its list items' sub-datasets before Plan adds the table's own.
  ds_.SubDataSets.assign(1, nullptr);
  TMDPageSubDataSet* root = BuildHeaderDataSet(ds_.ParentDataSet, nullptr, keys);
  // An active root has an aggregating query of its own, so even a lone table is merged in as a
  // child. A page without items also comes this way and registers a merge of nothing.
  if (itemCount != 1 || root->ActiveQuery) {
    std::vector<TMDPageSubDataSet*> built;
    for (const IntfPtr<IMDDataArea>& item : items)
      if (TMDPageSubDataSet* sub = BuildItemDataSet(root, nullptr, *item, keys)) {
        ds_.SubDataSets.push_back(sub);
        built.push_back(sub);
      }
    // Stays after the loop: the item builders fill each key's FieldName as they add it to their
    // queries, and KeyFieldNames reads it here.
    Register(*root, pkMerge, {KeyFieldNames(keys)}, built);
  } else {
    // One item under headers that aggregate nothing: its query is the root's.
    if (TMDPageSubDataSet* built = BuildItemDataSet(root, root, *items.back(), keys)) root = built;
  }
  ds_.SubDataSets[0] = root;
  TNameList sort;
  for (TMDCustomFlowLayout* header : Headers(page)) AppendSortList(header->Items(), sort);
  RegisterSort(*root, sort);
  // Runs last because it gathers parameters from SubDataSets, slot 0 included.
  BuildParamDefs();
}

// Builds one query for all headers and extends the keys by what they show. Until a header makes
// the query aggregate, keys are the dimension expressions themselves; from that header on,
// AddHeaderLevelKeys chooses them.
TMDPageSubDataSet* TMDPageDataSet::TPlanner::BuildHeaderDataSet(TMDPageSubDataSet* parent,
                                                                 TMDPageSubDataSet* existing, TMergeKeysArray& keys) {
  const bool created = !existing;
  TMDPageSubDataSet& d = existing ? *existing : NewSubDataSet(parent, true);
  TMDPageLayout& page = *ds_.Page();
  SetConditions(d, page.GetConditions(), created);
  TMDProcessor& query = *d.MDQuery();
  TNameList known;
  // Keys from an outer page go in first and count as known, so a header showing the same
  // expression does not add a second key.
  for (TMergeKeys& key : keys) {
    AddKeyMember(query, key, kKeyRole);
    AddOnce(known, key.Expression);
  }
  bool aggregates = false;
  query.Distinct = false;
  for (TMDCustomFlowLayout* header : Headers(page)) {
    header->SetDataSetPath(d.Name);
    AddItemMembers(d.Name, query, kKeyRole, nullptr, header->Items());
    query.Distinct = query.Distinct || header->GetDistinctValues();
    aggregates = aggregates || QueryAggregates(query);
    header->QueryItems().Clear();
    if (aggregates) {
      AddHeaderLevelKeys(d, *header, keys, known);
      continue;
    }
    for (int i = 0; i < header->Items().Count(); ++i) {
      TMDCustomDataItem& item = *header->Items().Item(i);
      // Only dimension values that are neither blob nor memo become keys. FieldName starts empty
      // here.
      const int32_t type = item.GetExprInfo().DataType;
      if (item.GetExprType() != MDModel::mtDim || type == ftBlob || type == ftMemo ||
          HasName(known, item.GetExpression()))
        continue;
      keys.push_back({item.GetExpression(), {}, item.GetCaption()});
      known.push_back(item.GetExpression());
    }
  }
  if (created && query.GetMemberCount() > 0) {
    // Without aggregates the query stays inactive and unprepared, which lets Plan hand the root to
    // a lone item; BuildItemDataSet then activates and prepares it.
    d.ActiveQuery = aggregates;
    if (aggregates) d.Prepare();
  }
  return &d;
}

// Finds a key for each dimension item, adds the unknown ones to the query and the key list, and
// notes them in QueryItems with their result column. The caller clears QueryItems beforehand.
void TMDPageDataSet::TPlanner::AddHeaderLevelKeys(TMDPageSubDataSet& dataSet, TMDCustomFlowLayout& header,
                                                  TMergeKeysArray& keys, TNameList& known) {
  TMDProcessor& query = *dataSet.MDQuery();
  TNameList levelKeys;
  for (int i = 0; i < header.Items().Count(); ++i) {
    TMDCustomDataItem& item = *header.Items().Item(i);
    if (item.GetExprType() != MDModel::mtDim) continue;
    const std::string& expression = item.GetExpression();
    std::string key = MDModel::LevelKeyPath(*query.Universe, expression);
    // An ordinary attribute (a month of the day's level) keys by itself: its
    // level's key would split the header into one row per day.
    if (!key.empty() && !MDModel::IdentifiesItsLevel(*query.Universe, expression)) key = expression;
    if (!key.empty()) AddOnce(levelKeys, key);
  }
  // Sorting makes the key order independent of the order of the header's items.
  std::sort(levelKeys.begin(), levelKeys.end(),
            [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
  for (const std::string& key : levelKeys) {
    // A key known from an outer page or an earlier header gets no entry in QueryItems either.
    if (HasName(known, key)) continue;
    keys.push_back({key, {}, {}});
    known.push_back(key);
    TMDCustomDataItem& keyItem = *header.QueryItems().AddNew();
    keyItem.SetExpression(key);
    // The field name lands in this local copy; the entry in keys gets its own when an item builder
    // adds it to a query.
    TMergeKeys member{key, {}, {}};
    AddKeyMember(query, member, kKeyRole);
    keyItem.ResultFieldName = member.FieldName;
  }
}

// A non-null existing is the root being taken over by a lone item; otherwise the builder makes a
// child of parent. Null comes back for an unhandled kind or an object of another class, and Plan
// then leaves the item out.
TMDPageSubDataSet* TMDPageDataSet::TPlanner::BuildItemDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing,
                                                               IMDDataArea& item, TMergeKeysArray& keys) {
  TMDPageSubDataSet* built = nullptr;
  switch (item.GetItemKind()) {
    case ikFlow:
      built = BuildFlowDataSet(parent, existing, item, keys);
      break;
    case ikTable:
      if (auto* table = dynamic_cast<TMDTableLayout*>(item.GetObject()))
        built = BuildTableDataSet(parent, existing, *table, keys);
      break;
    case ikChart:
      if (auto* graph = dynamic_cast<TMDGraphLayout*>(item.GetObject()))
        built = BuildGraphDataSet(parent, existing, *graph, keys);
      break;
    case ikPage:
      // Skips the shared step below: the nested plan prepares its own sub-datasets, and
      // BuildPageDataSet sets ActiveQuery itself.
      return BuildPageDataSet(parent, existing, item, keys);
    default:
      return nullptr;
  }
  if (built) {
    built->ActiveQuery = true;
    built->Prepare();
  }
  return built;
}

// Returns the dataset to fill, with conditions set and the area bound to its name. Flow and table
// builders pass distinct as false and set Distinct themselves later.
TMDPageSubDataSet& TMDPageDataSet::TPlanner::Existing(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing,
                                                      IMDDataArea& area, bool distinct) {
  TMDPageSubDataSet& d = existing ? *existing : NewSubDataSet(parent);
  if (distinct) d.MDQuery()->Distinct = area.GetDistinctValues();
  SetConditions(d, area.GetConditions(), !existing);
  area.SetDataSetPath(d.Name);
  return d;
}

TMDPageSubDataSet* TMDPageDataSet::TPlanner::BuildFlowDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing,
                                                               IMDDataArea& area, TMergeKeysArray& keys) {
  TMDCustomFlowLayout* flow = FlowOf(area);
  if (!flow) return nullptr;
  TMDPageSubDataSet& d = Existing(parent, existing, area, false);
  TMDProcessor& query = *d.MDQuery();
  for (TMergeKeys& key : keys) AddKeyMember(query, key, kKeyRole);
  AddItemMembers(d.Name, query, kKeyRole, nullptr, flow->Items());
  query.Distinct = area.GetDistinctValues();
  TNameList sort;
  AppendSortList(flow->Items(), sort);
  RegisterSort(d, sort);
  return &d;
}

TMDPageSubDataSet* TMDPageDataSet::TPlanner::BuildGraphDataSet(TMDPageSubDataSet* parent,
                                                                TMDPageSubDataSet* existing, TMDGraphLayout& graph,
                                                                TMergeKeysArray& keys) {
  TMDPageSubDataSet& d = Existing(parent, existing, graph, true);
  TMDProcessor& query = *d.MDQuery();
  for (TMergeKeys& key : keys) AddKeyMember(query, key, kKeyRole);
  for (TMDDataItemList* list : {static_cast<TMDDataItemList*>(&graph.GetSeries()),
                                static_cast<TMDDataItemList*>(&graph.GetCategories()),
                                static_cast<TMDDataItemList*>(&graph.GetValues())})
    for (int i = 0; i < list->Count(); ++i) {
      TMDCustomDataItem& item = *list->Item(i);
      // Such entries name no member to query, so they get no column.
      if (item.GetExpression().empty() || item.GetExpression() == "measures") continue;
      item.DataSetPath = d.Name;
      item.ResultFieldName = AddItemMember(query, item, kOtherRole);
    }
  return &d;
}

TMDPageSubDataSet* TMDPageDataSet::TPlanner::BuildPageDataSet(TMDPageSubDataSet* parent, TMDPageSubDataSet* existing,
                                                               IMDDataArea& area, TMergeKeysArray& keys) {
  auto* nestedPage = dynamic_cast<TMDPageLayout*>(area.GetObject());
  if (!nestedPage) return nullptr;
  TMDPageDataSet* nested = existing ? dynamic_cast<TMDPageDataSet*>(existing) : nullptr;
  if (!nested) {
    auto made = std::make_unique<TMDPageDataSet>();
    made->Runner = ds_.Runner;
    made->SetAsyncMode(ds_.ExecMode);
    // Taken before Adopt moves the pointer away.
    nested = made.get();
    Adopt(std::move(made), parent, false);
  }
  SetConditions(*nested, area.GetConditions(), !existing);
  area.SetDataSetPath(nested->Name);
  nested->SetPage(nestedPage);
  // The nested headers append keys of their own, which must not reach the outer page's other
  // items. Planning only appends, so the first keys.size() entries still match: with 2 outer keys
  // and 1 nested key the copy holds 3, and the first 2 return with their field names filled.
  TMergeKeysArray copy = keys;
  nested->Plan(copy);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = copy[i];
  nested->ActiveQuery = true;
  return nested;
}

// Merges parameter definitions by name: those already in the page's schema win, then the first
// sub-dataset that has the name. A nested page has built its own set by the time the outer plan
// gets here.
void TMDPageDataSet::TPlanner::BuildParamDefs() {
  TkuvRecordset& params = *ds_.GetParamsRecordset();
  auto defs = std::make_unique<TKUVSymbolDefs>();
  if (params.Schema()) defs->Assign(*params.Schema());
  for (TMDPageSubDataSet* sub : ds_.SubDataSets) {
    TkuvRecordset* own = sub ? sub->GetParamsRecordset() : nullptr;
    if (!own || !own->Schema()) continue;
    for (int i = 0; i < own->Schema()->Count(); ++i) {
      const TKUVSymbolDef& def = own->Schema()->GetItem(i);
      if (defs->IndexOf(def.Name()) < 0) defs->AddSymbol(def.Name()).AssignFrom(def, false);
    }
  }
  params.SetFieldDefs(std::move(defs));
}

}  // namespace kuv::Reports
