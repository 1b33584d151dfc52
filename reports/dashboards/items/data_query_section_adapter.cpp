/*
 * Presents the current row of a query view as names and values of the members that identify it.
 * The constructor picks those members once and stores their indexes; names and values are looked
 * up through an index on each call, so the values follow the row the view stands on. The query
 * must therefore keep its members as they were at construction.
 */
#include "reports/dashboards/items/data_query_section_adapter.h"

#include <set>
#include <string>

#include "dimmod/md_attribute.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/data/field.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

constexpr const char* kNullNumber = "-2000000000";

std::string GroupKey(const MDModel::TMDQueryMember& member) {
  const std::string level = member.Attribute ? member.Attribute->LevelName : member.LevelName;
  return member.ObjectName + "." + level;
}

bool IsIdentifying(const MDModel::TMDQueryMember& member) { return member.Attribute && member.Attribute->IsLevelKey(); }

const MDModel::TMDQueryMember& MemberOf(TkuvCustomMDQueryView& view, int index) {
  return view.MDQuery()->GetMember(index);
}

}  // namespace

std::vector<int> IdentifyingMembers(const MDModel::TMDProcessor& query) {
  std::vector<int> result;
  std::set<std::string> covered, all;
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    const MDModel::TMDQueryMember& member = query.GetMember(i);
    const std::string key = GroupKey(member);
    if (IsIdentifying(member)) {
      result.push_back(i);
      covered.insert(key);
    }
    all.insert(key);
  }
  // Groups without a key member follow all the keys, in the sorted order of the set. With members
  // 0 "A.x" plain, 1 "B.y" key and 2 "B.y" plain, the first pass gives {1} and this one appends 0:
  // {1, 0}.
  for (const std::string& key : all) {
    if (covered.contains(key)) continue;
    for (int j = 0; j < query.GetMemberCount(); ++j)
      if (GroupKey(query.GetMember(j)) == key) result.push_back(j);
  }
  return result;
}

// A view without a query gives an empty section.
TMDDataQuerySectionAdapter::TMDDataQuerySectionAdapter(TkuvCustomMDQueryView& view)
    : view_(view), members_(view.MDQuery() ? IdentifyingMembers(*view.MDQuery()) : std::vector<int>()) {}

std::string TMDDataQuerySectionAdapter::GetName(int32_t index) {
  // at() raises for a negative index too, since the cast turns it into a huge one.
  return MemberOf(view_, members_.at(static_cast<size_t>(index))).RawExpression;
}

Variant TMDDataQuerySectionAdapter::GetValue(int32_t index) {
  const MDModel::TMDQueryMember& member = MemberOf(view_, members_.at(static_cast<size_t>(index)));
  TField* field = view_.FindField(member.ColumnName);
  if (!field) return {};
  Variant value = field->AsVariant();
  if (!value.IsNull() && !value.IsEmpty() && value.ToString() == kNullNumber) return {};
  return value;
}

}  // namespace kuv::Reports
