/*
 * Turns the data items, merge keys and conditional styles of a report into members of a query.
 * Each is looked up first and added only if the query lacks it, so items with the same expression
 * share a column. The column's name is written back to the item, key or style, and the sort lists
 * are later built from those names.
 */
#include <algorithm>

#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_conditional_style.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_layout_item.h"
#include "reports/query/md_page_planner.h"
#include "reports/query/md_result_defs.h"
#include "server/common/expr/expr_text.h"

namespace kuv::Reports {

using MDModel::TMDProcessor;
using MDModel::TMDQueryMember;

bool HasName(const TNameList& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameTextAscii(s, name); });
}

void AddOnce(TNameList& list, const std::string& name) {
  if (!HasName(list, name)) list.push_back(name);
}

// An item without an expression adds nothing and gets an empty name. If the member exists already,
// its role, format and caption stay as they were first set.
std::string AddItemMember(TMDProcessor& query, TMDCustomDataItem& item, uint8_t role) {
  const std::string expression = item.GetExpression();
  if (expression.empty()) return {};
  TMDQueryMember* member = MDModel::FindQueryMember(query, expression);
  if (!member) {
    member = item.GetExprType() == MDModel::mtFact ? static_cast<TMDQueryMember*>(&query.AddFactMember())
                                                    : &query.AddDimMember();
    if (!member->IsFact()) member->Role = role;
    member->SetExpression(expression);
    if (!item.GetDisplayFormat().empty()) member->Format = item.GetDisplayFormat();
    member->SetCaption(item.GetCaption());
  }
  return member->ColumnName;
}

// AddKeyMember fills in FieldName, so it has to run on the keys before their names are collected
// here.
TNameList KeyFieldNames(const TMergeKeysArray& keys) {
  TNameList names;
  for (const TMergeKeys& key : keys) names.push_back(key.FieldName);
  return names;
}

void AddKeyMember(TMDProcessor& query, TMergeKeys& key, uint8_t role) {
  TMDQueryMember* member = MDModel::FindQueryMember(query, key.Expression);
  if (!member) {
    member = &query.AddDimMember();
    member->Role = role;
    member->SetExpression(key.Expression);
    member->SetCaption(key.Caption);
  }
  key.FieldName = member->ColumnName;
}

namespace {

// Each conditional style of the item reads its condition from a fact
// member of the query ("if(condition,1,0)"), made when none gives it.
void AddConditionMembers(TMDProcessor& query, TMDLayoutItem& item) {
  TMDConditionalStyleList& styles = item.ConditionalStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    TMDConditionalStyleAdapter* style = styles.GetAdapter(i);
    if (!style) continue;
    // A condition " x > 5 " becomes "if(x > 5,1,0)"; trimming keeps outer blanks from making a
    // second member for the same condition.
    const std::string text = "if(" + std::string(TrimBlanks(style->GetCondition())) + ",1,0)";
    TMDQueryMember* found = nullptr;
    for (TMDQueryMember* member : query.Members)
      if (member->IsFact() &&
          (SameTextAscii(member->RawExpression, text) || SameTextAscii(MDModel::AttributePath(*member), text))) {
        found = member;
        break;
      }
    if (!found) {
      found = &query.AddFactMember();
      found->SetExpression(text);
    }
    style->ResultFieldName = found->ColumnName;
  }
}

bool IsLongText(TMDCustomDataItem& item) {
  const int32_t type = item.GetExprInfo().DataType;
  return type == ftBlob || type == ftMemo;
}

}  // namespace

// Must run before AppendSortList, which reads the ResultFieldName set here. Blob and memo items
// get their member too but are left out of the list; out may be null.
void AddItemMembers(const std::string& path, TMDProcessor& query, uint8_t role, TNameList* out,
                    TMDDataItemList& items) {
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem& item = *items.Item(i);
    item.DataSetPath = path;
    item.ResultFieldName = AddItemMember(query, item, role);
    if (auto* layoutItem = dynamic_cast<TMDLayoutItem*>(&item)) AddConditionMembers(query, *layoutItem);
    if (out && !IsLongText(item)) out->push_back(item.ResultFieldName);
  }
}

// The code is the index into the table, so the order of the names is fixed: 1 gives "sum", 8
// "avg". Code 0 and codes past the end give an empty text, which callers take as no aggregate.
std::string AggregateName(uint8_t code) {
  static const char* const kNames[] = {"", "sum", "max", "min", "rank", "last", "first", "drank", "avg", "list"};
  return code < std::size(kNames) ? kNames[code] : "";
}

// Items are appended in list order, so earlier ones sort first. State descending, then name
// ascending, puts Ana and Bia of SP before Caio of RJ.
void AppendSortList(TMDDataItemList& items, TNameList& list) {
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem& item = *items.Item(i);
    if (item.GetOrder() == otAuto) continue;
    list.push_back(item.ResultFieldName + (item.GetOrder() == otDescending ? " desc" : ""));
  }
}

}  // namespace kuv::Reports
