/*
 * Links and classifies query members, and chooses which of several universe objects of one name a
 * query object reads. SetName fills a query object's candidates in order of size; SelectFor then
 * walks them, checking the attributes gathered in Attributes and the relations to a target, and
 * makes one of them Current. Members and query objects both reach the universe through their
 * TMDProcessor, so a member under a plain TMDQueryDef cannot resolve names.
 */
#include "dimmod/md_query_member.h"

#include <algorithm>

#include "dimmod/md_attribute.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

TMDQueryMember::TMDQueryMember(TMDQueryDef* query, TMDQueryMember* parent) : Query(query), ParentMember(parent) {}

TMDQueryMember::~TMDQueryMember() = default;

TMDProcessor& TMDQueryMember::Processor() const {
  auto* processor = dynamic_cast<TMDProcessor*>(Query);
  if (!processor) throw Exception("Query member outside a query processor");
  return *processor;
}

void TMDQueryMember::SetCaption(const std::string& text) {
  // Text equal to the caption in effect is not stored, so an empty Caption stays empty and goes on
  // following Alias and DefaultCaption. A change of letter case alone is ignored too.
  if (!SameTextAscii(text, GetCaption())) Caption = text;
}

void TMDQueryMember::Reset() {
  LinkedMember = nullptr;
  PlannedInto = nullptr;
  PlannedBaseLevels.Clear();
  PlannedLevels.Clear();
}

void TMDQueryMember::AddSubMember(TMDQueryMember& member) {
  // Walks everything reachable from the new member before linking it, so a refusal leaves
  // SubMembers as it was. If B already needs A, adding B to A visits B, then A, which is this, and
  // throws. The seen list keeps a member reached by two paths from being expanded twice.
  std::vector<const TMDQueryMember*> pending{&member}, seen;
  while (!pending.empty()) {
    const TMDQueryMember* next = pending.back();
    pending.pop_back();
    if (next == this)
      throw Exception(std::string("Referência circular entre as expressões "_w) + RawExpression + " e " +
                      member.RawExpression);
    if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
    seen.push_back(next);
    pending.insert(pending.end(), next->SubMembers.begin(), next->SubMembers.end());
  }
  SubMembers.push_back(&member);
}

void TMDQueryMember::Unbind() {
  MDO = nullptr;
  Attribute = nullptr;
  SourceMDO = nullptr;
  LinkedMember = nullptr;
  ThroughKey = false;
  FromOtherObject = false;
}

bool TMDQueryMember::IsGrandTotal() const {
  const TMDMeasureLevelList& levels = EffectiveLevels();
  // Only a lone "_top", in exactly this case, counts; "_top" beside another level is no grand
  // total.
  return levels.Count() == 1 && levels.Item(0).LevelName == "_top";
}

bool TMDQueryMember::IsGroupingMember() const {
  if (Literal) return true;
  // Tested before TopLevel, so a plain expression or an auto-added member without a running
  // function does not group even at the top level.
  if (AggregateKind == 1 || IsAutoPlain()) return false;
  return !Derived || TopLevel || (AggregateKind >= 2 && AggregateKind <= 7) || AggregateKind == 13;
}

uint8_t TMDQueryMember::LevelKind() const {
  // The order of these tests decides. A sum at "_top" answers 6 although its SummaryKind is 1, and
  // a computed member answers 6 even when LevelsDiffer is set.
  if (NestedFunction && RunningKind && !SubMembers.empty()) return SubMembers.front()->LevelKind();
  if (Computed || IsGrandTotal()) return 6;
  if (LevelsDiffer || AggregateKind == 1) return 0;
  return SummaryKind;
}

bool TMDQueryMember::SameTable(TMDOAttribute& attribute) const {
  if (ObjectName.empty() || AttributeName.empty()) return false;
  const TMDOAttribute* own =
      Attribute ? Attribute : Processor().Universe->FindAttribute(ObjectName + "." + AttributeName, false);
  if (!own) return false;
  // The closing dot stops a match on a mere prefix: "CLIENTE." is not found in "CLIENTE_X." but is
  // found in "X.CLIENTE.".
  const std::string table = UpperCaseAscii(attribute.GetLevel().TableName) + ".";
  return table.find(UpperCaseAscii(own->GetLevel().TableName) + ".") != std::string::npos;
}

std::string TMDQueryMember::SqlType() const { return SqlColumnType(DataType, DataSize, DataDecimals); }

// Sum (2) and count (3) share kind 1. Kinds without a case, such as plain expressions (1) and
// distinct counts (4), give 0.
uint8_t SummaryKindOf(uint8_t aggregateKind) {
  switch (aggregateKind) {
    case 2:
    case 3:
      return 1;
    case 5:
      return 2;
    case 6:
      return 3;
    case 7:
      return 8;
    case 8:
      return 4;
    case 11:
      return 5;
    case 12:
      return 7;
    case 13:
      return 9;
    case 14:
      return 6;
    default:
      return 0;
  }
}

bool IsBlobLike(uint8_t dataType) {
  return dataType == 12 || dataType == 13 || (dataType >= 15 && dataType <= 22) || (dataType >= 26 && dataType <= 29);
}

void AddSorted(TStringList& list, std::string_view text) {
  auto less = [](const std::string& a, std::string_view b) { return CompareTextAscii(a, b) < 0; };
  // The list must already be in CompareTextAscii order, since only the slot found is tested for a
  // duplicate. Adding "B" to {"a", "c"} gives {"a", "B", "c"}; adding "C" changes nothing and
  // keeps the first spelling.
  auto at = std::lower_bound(list.begin(), list.end(), text, less);
  if (at != list.end() && SameTextAscii(*at, text)) return;
  list.insert(at, std::string(text));
}

// Query objects.

TMDQueryObj::TMDQueryObj(TMDProcessor* processor, std::string name) : Processor(processor), Name(std::move(name)) {}

void TMDQueryObj::SetName(const std::string& name) {
  Name = name;
  Candidates.clear();
  TMDOList& objects = *Processor->Universe->Objects;
  for (int i = 0; i < objects.Count(); ++i)
    if (SameTextAscii(objects.GetItem(i).Name, name)) Candidates.push_back(&objects.GetItem(i));
  if (Candidates.empty()) throw Exception("MD Object " + name + " not found in universe");
  // SelectFor takes the first candidate that qualifies, so this order prefers the smallest object;
  // the stable sort leaves equal sizes in universe order.
  std::stable_sort(Candidates.begin(), Candidates.end(),
                   [](TMDO* a, TMDO* b) { return a->GetSize() < b->GetSize(); });
  First();
}

bool TMDQueryObj::Select(int index) {
  // An index out of range keeps the present selection, so Next() past the end returns false with
  // the last candidate still Current.
  if (index < 0 || index >= static_cast<int>(Candidates.size())) return false;
  CurrentIndex = index;
  Current = Candidates[static_cast<size_t>(index)];
  return true;
}

TMDO* TMDQueryObj::ObjectFor(std::string_view name) const {
  // Current is tried first because several objects may share the name, and the alias lookup could
  // give another one.
  if (Current && (SameTextAscii(Current->Name, name) || SameTextAscii(Current->FullName, name))) return Current;
  return Processor->Universe->Objects->FindByAlias(name);
}

bool TMDQueryObj::CurrentHasAttributes() const { return Current && Current->HasAttributes(Attributes, false); }

namespace {

TMDOAttribute* EndAttribute(TMDUniverse& universe, const TMDORelationField& end) {
  return universe.FindAttribute(end.ObjectKey + "." + end.AttributeName, false);
}

// Whether relations not ending in virtual attributes join candidate to
// target; joins receives the candidate's attributes they join by.
bool JoinedBy(TMDQueryObj& query, TMDO& candidate, TMDO& target, TStringList& joins) {
  TMDUniverse& universe = *query.Processor->Universe;
  TMDORelationsList found(&universe, false);
  universe.FindRelations(candidate.Name, target.Name, candidate.FullName, target.FullName, found,
                         &query.Processor->Transforms, 0, &query.Processor->MeasureLevels);
  bool joined = false;
  for (int i = 0; i < found.Count(); ++i) {
    TMDORelation& relation = found.Item(i);
    TMDOAttribute* left = EndAttribute(universe, relation.LeftEnd());
    TMDOAttribute* right = EndAttribute(universe, relation.RightEnd());
    if ((left && left->Virtual) || (right && right->Virtual)) continue;
    // A relation of any cardinality joins the objects, but only one whose cardinality text has
    // three characters adds an attribute to joins, taken from the candidate's end.
    joined = true;
    if (relation.GetCardinality().size() != 3) continue;
    if (SameTextAscii(relation.LeftEnd().ObjectKey, candidate.Key))
      AddSorted(joins, left ? left->FullName : relation.LeftEnd().AttributeName);
    else if (SameTextAscii(relation.RightEnd().ObjectKey, candidate.Key))
      AddSorted(joins, right ? right->FullName : relation.RightEnd().AttributeName);
  }
  return joined;
}

}  // namespace

bool TMDQueryObj::SelectFor(TMDO* target) {
  for (size_t i = 0; i < Candidates.size(); ++i) {
    TMDO& candidate = *Candidates[i];
    if (!candidate.HasAttributes(Attributes, false)) continue;
    if (!target || &candidate == target) return Select(static_cast<int>(i));
    // Kept local so that the attributes of a rejected candidate do not reach JoinAttributes.
    TStringList joins;
    if (SameTextAscii(candidate.Name, target->Name) || !JoinedBy(*this, candidate, *target, joins)) continue;
    JoinAttributes = std::move(joins);
    return Select(static_cast<int>(i));
  }
  return false;
}

TMDQueryObj& TMDQueryObjList::Item(int index) const {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[static_cast<size_t>(index)];
}

TMDQueryObj* TMDQueryObjList::FindByName(std::string_view name) const {
  for (const auto& item : items_)
    if (SameTextAscii(item->Name, name)) return item.get();
  return nullptr;
}

TMDQueryObj& TMDQueryObjList::FindOrAdd(TMDProcessor* processor, const std::string& name) {
  if (TMDQueryObj* found = FindByName(name)) return *found;
  TMDQueryObj& added = AddEmpty(processor);
  added.SetName(name);
  return added;
}

TMDQueryObj& TMDQueryObjList::AddEmpty(TMDProcessor* processor) {
  // Items are held by pointer, so references handed out earlier stay valid while the list grows.
  return *items_.emplace_back(std::make_unique<TMDQueryObj>(processor, std::string()));
}

void TMDQueryObjList::Reorder(const std::vector<int>& order) {
  std::vector<std::unique_ptr<TMDQueryObj>> sorted;
  // The order must name each index from 0 to Count() - 1 once: an item left out is freed with the
  // old vector, and a repeated index would yield an empty pointer. {2, 0, 1} puts the third item
  // first.
  for (int index : order) sorted.push_back(std::move(items_[static_cast<size_t>(index)]));
  items_ = std::move(sorted);
}

TMDO* TMDQueryObjList::FindMDO(std::string_view name) const {
  for (const auto& item : items_)
    if (TMDO* object = item->ObjectFor(name)) return object;
  return nullptr;
}

bool TMDQueryObjList::AllHaveTable(std::string_view name) const {
  if (items_.empty()) return false;
  for (const auto& item : items_)
    if (!item->SuppressedDims.Exists(name)) return false;
  return true;
}

bool TMDQueryObjList::SingleTable(std::string_view name) const {
  int flagged = 0, unflagged = 0;
  for (const auto& item : items_) {
    const int index = item->SuppressedDims.IndexOf(name);
    if (index < 0) continue;
    const auto* info = dynamic_cast<const TSupressedDimsInfo*>(item->SuppressedDims.Objects(index));
    if (info && info->Flag != 0)
      ++flagged;
    else
      ++unflagged;
  }
  // The second test means that every item holds the name. Flags 1 and 1 give 2 - 2 == 0 with two
  // holders, so true; flags 0 and 0 with a third item lacking the name give 3 - 0 against 2, so
  // false. The last term keeps an empty list false.
  return unflagged == 1 || (Count() - flagged == unflagged && flagged + unflagged > 0);
}

std::string TMDQueryObjList::Names() const {
  std::string out;
  for (const auto& item : items_) out += (out.empty() ? "" : ",") + item->Name;
  return out;
}

}  // namespace kuv::MDModel
