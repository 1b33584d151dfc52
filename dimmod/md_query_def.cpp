/*
 * Keeps the members, conditions and special level attributes of a query. A member is owned by
 * DimMembers or FactMembers according to its kind, while Members points to the same objects in
 * creation order, so adding and removing must update both. Those edits end in DoChanged, which
 * sets Modified and calls OnChange; condition edits go through the virtual Changed instead. The
 * lookups walk Members and take the first match.
 */
#include "dimmod/md_query_def.h"

#include <algorithm>

#include "dimmod/md_condition_text.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_object.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

TMDQueryDef::TMDQueryDef() {
  // Changed() does nothing in this class, so an edit of Conditions sets Modified or calls OnChange
  // only if a descendant arranges it.
  Conditions.OnChange = [this](TMDConditionList&) { Changed(); };
}

TMDQueryDef::~TMDQueryDef() = default;

namespace {

template <class T>
T& AddTo(TMDQueryDef& query, std::vector<std::unique_ptr<TMDQueryMember>>& list, TMDQueryMember* parent) {
  auto* member = new T(&query, parent);
  list.emplace_back(member);
  query.Members.push_back(member);
  query.DoChanged();
  return *member;
}

}  // namespace

TMDDimQueryMember& TMDQueryDef::AddDimMember(TMDQueryMember* parent) {
  return AddTo<TMDDimQueryMember>(*this, DimMembers, parent);
}

TMDFactQueryMember& TMDQueryDef::AddFactMember(TMDQueryMember* parent) {
  return AddTo<TMDFactQueryMember>(*this, FactMembers, parent);
}

void TMDQueryDef::RemoveMember(TMDQueryMember* member) {
  // The plain pointer goes before the owner frees the object. The SubMembers of other members are
  // not searched, so none may still link to it.
  std::erase(Members, member);
  for (auto* list : {&DimMembers, &FactMembers})
    std::erase_if(*list, [member](const std::unique_ptr<TMDQueryMember>& item) { return item.get() == member; });
  DoChanged();
}

void TMDQueryDef::ClearMembers() {
  Members.clear();
  DimMembers.clear();
  FactMembers.clear();
  DoChanged();
}

TMDQueryMember& TMDQueryDef::GetMember(int index) const {
  if (index < 0 || index >= GetMemberCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *Members[static_cast<size_t>(index)];
}

TMDQueryMember* TMDQueryDef::FindMember(std::string_view columnName) const {
  for (TMDQueryMember* member : Members)
    if (SameTextAscii(member->ColumnName, columnName)) return member;
  return nullptr;
}

TMDQueryMember* TMDQueryDef::FindMemberByExpression(std::string_view text) const {
  // A measure's name and its expansion both match: a member made from Faturamento, with
  // sum(Venda.Valor) as its Expression, is found by either text.
  for (TMDQueryMember* member : Members)
    if (SameTextAscii(member->Expression, text) || SameTextAscii(member->RawExpression, text)) return member;
  return nullptr;
}

TMDQueryMember* TMDQueryDef::FindMemberByAttribute(std::string_view name) const {
  TMDOAttribute* wanted = Universe ? Universe->FindAttribute(name, false) : nullptr;
  if (!wanted) return nullptr;
  for (TMDQueryMember* member : Members) {
    TMDOAttribute* attribute = member->Attribute;
    // An unbound dimension member has no Attribute yet, so it is resolved by name; an unbound fact
    // member is passed over.
    if (!attribute && !member->IsFact() && !member->ObjectName.empty())
      attribute = Universe->FindAttribute(member->ObjectName + "." + member->AttributeName, false);
    if (attribute && member->AggregateKind < 2 &&
        SameTextAscii(attribute->GetMDO().FullName, wanted->GetMDO().FullName) &&
        SameTextAscii(attribute->FullName, wanted->FullName))
      return member;
  }
  return nullptr;
}

std::string TMDQueryDef::GetMemberColumn(std::string_view text) const {
  TMDQueryMember* member = FindMemberByExpression(text);
  if (!member) throw Exception("Member " + std::string(text) + " not found");
  return member->ColumnName;
}

void TMDQueryDef::SetConditionText(std::string_view text) {
  Conditions.Clear();
  ParseConditions(Conditions, text, "");
}

void TMDQueryDef::CheckUniverse() const {
  if (!Universe) throw Exception(std::string("Não foi associado um universo à query multidimensional"_w));
}

void TMDQueryDef::DoChanged() {
  Modified = true;
  if (OnChange) OnChange(*this);
}

void TMDQueryDef::GetSpecialLevelAttrs(std::string_view name, TStringList& values) const {
  for (const TSpecialLevelAttrs& entry : SpecialLevelAttrs)
    if (SameTextAscii(entry.Name, name)) {
      // The first entry of a name wins; a later AddSpecialLevelAttrs with the same name has no
      // effect here.
      values = entry.Values;
      return;
    }
  // Without an entry a name stands for itself, so X gives the list {X}; a reserved member name
  // gives an empty list.
  values.clear();
  if (!IsReservedMemberName(name)) values.emplace_back(name);
}

void TMDQueryDef::AddSpecialLevelAttrs(const std::string& name, const TStringList& values) {
  SpecialLevelAttrs.push_back({name, values});
}

}  // namespace kuv::MDModel
