/*
 * Keeps an object's attributes in insertion order, with a case-insensitive index beside them that
 * leads from full and short names to the same pointers. Adding and removing must keep both in
 * step, since the index owns nothing. An attribute reaches its tables and levels through its
 * list's owner, and takes a missing type or scale from the table only when first asked.
 */
#include "dimmod/md_attribute.h"

#include <algorithm>

#include "dimmod/md_field_types.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/custom_scanner.h"

namespace kuv::MDModel {

namespace {

constexpr int kAttributeIndexBuckets = 200;
constexpr uint8_t kTypeFloat = 6;
constexpr uint8_t kTypeString = 1;

// Whether a token of the text, read with "#" and "." as identifier
// characters, is the word "select" in any case (strings do not count).
bool HasSelectToken(std::string_view text) {
  // Whole tokens are compared, so a column named "selected" does not count. With "." as an
  // identifier character, "t.select" is a single token and does not count either.
  TCustomScanner scanner;
  scanner.SetCharSet("#.");
  scanner.IdentifierBreak.clear();
  scanner.SetText(text);
  TToken token;
  while (scanner.NextToken(token))
    if (token.Kind != tkString && scanner.TokenEquals(token, "select")) return true;
  return false;
}

}  // namespace

void TMDOAttribute::Assign(const TMDOAttribute& source) {
  if (&source == this) return;
  SetCaption(source.Caption);
  Expression = source.Expression;
  // Goes through the setter, not a plain copy, so that a sub-select in the copied text is marked
  // here too.
  SetFieldName(source.FieldName);
  TableName = source.TableName;
  SourceTable = source.SourceTable;
  KuvMap = source.KuvMap;
  KuvField = source.KuvField;
  TypeText = source.TypeText;
  Pivot = source.Pivot;
  CanGroup = source.CanGroup;
  TableKey = source.TableKey;
  PivotKey = source.PivotKey;
  Ordering = source.Ordering;
  DataHint = source.DataHint;
  DisplayFormat = source.DisplayFormat;
  Degenerate = source.Degenerate;
  TransformName = source.TransformName;
  TransformSource = source.TransformSource;
}

void TMDOAttribute::SetFieldName(std::string_view text) {
  FieldName = std::string(text);
  // The plain search is a cheap filter that spares most texts the scanner. Once the mark is set,
  // the text is not examined again.
  if (!SubSelect && FieldName.find("select") != std::string::npos && HasSelectToken(FieldName)) SubSelect = true;
}

const std::string& TMDOAttribute::GetFieldName() {
  // Notes that somebody asked for the field; IsSubSelect does the same. Code that only inspects
  // the text should read the member directly.
  FieldRead = true;
  return FieldName;
}

bool TMDOAttribute::IsSubSelect() {
  FieldRead = true;
  return SubSelect;
}

uint8_t TMDOAttribute::GetDataType() {
  ResolveType();
  return DataType;
}

int32_t TMDOAttribute::GetDataSize() {
  ResolveType();
  return DataSize;
}

// The attribute names its table by key (object key "%" table) or by name.
TTablesSchema* TMDOAttribute::FindTable() const {
  // An attribute without list, owner or table name gets null, not an error; ResolveType turns null
  // into its own message.
  TMDO* owner = list_ ? list_->Owner : nullptr;
  if (!owner || TableName.empty()) return nullptr;
  TTablesSchema* table = owner->Tables->FindByKey(TableName);
  return table ? table : owner->Tables->FindTable(TableName);
}

void TMDOAttribute::ResolveType() {
  // A type other than 0 is final, which makes this cheap to call before every read. Without a
  // table there is nothing to resolve from, and the type stays 0.
  if (DataType != 0 || TableName.empty()) return;
  if (Virtual) throw Exception("The virtual attribute " + Name + " must have a defined type");
  TTablesSchema* table = FindTable();
  if (!table) throw Exception("Table " + TableName + " referenced by attribute " + Name + " not found");
  // The first token decides where the type comes from: an identifier is looked up as a column,
  // while a literal carries its own type. Other expressions leave the type at 0, so the next call
  // tries again.
  switch (FirstTokenKind(FieldName)) {
    case tkIdentifier: {
      const TFieldsSchema& column = table->FieldByName(FieldName);
      DataType = column.DataType;
      DataSize = column.Size;
      break;
    }
    case tkReal:
      DataType = kTypeFloat;
      DataSize = 0;
      break;
    case tkString:
      DataType = kTypeString;
      // The two quotes are not part of the value: 'abc' has 5 characters and gives size 3.
      DataSize = static_cast<int32_t>(FieldName.size()) - 2;
      break;
    default:
      break;
  }
}

int32_t TMDOAttribute::GetDecimals() {
  if (Decimals >= 0) return Decimals;
  // Stored before the lookup, so a column that is missing or cannot be read counts as 0 from then
  // on and is not looked up again.
  Decimals = 0;
  if (!HasDecimals(GetDataType()) || FirstTokenKind(FieldName) != tkIdentifier) return Decimals;
  // A declared type still reads its scale from the column; a table that
  // cannot be described leaves the number without one, as before.
  try {
    TTablesSchema* table = FindTable();
    const TFieldsSchema* column = table ? table->FindField(FieldName) : nullptr;
    if (column) Decimals = column->Decimals;
  } catch (const Exception&) {
  }
  return Decimals;
}

TMDOLevel* TMDOAttribute::FindOwnLevel() const {
  TMDO* owner = list_ ? list_->Owner : nullptr;
  return owner ? owner->Levels->FindLevel(LevelName) : nullptr;
}

bool TMDOAttribute::IsLevelKey() const {
  const TMDOLevel* level = FindOwnLevel();
  return level && SameTextAscii(level->KeyAttribute, FullName);
}

bool TMDOAttribute::IsLevelIdentifier() const {
  const TMDOLevel* level = FindOwnLevel();
  // A level without a key identifies nothing, even if it names a display or code attribute.
  if (!level || level->KeyAttribute.empty()) return false;
  return SameTextAscii(level->KeyAttribute, FullName) || SameTextAscii(level->DisplayAttribute, FullName) ||
         SameTextAscii(level->CodeAttribute, FullName);
}

TMDOLevel& TMDOAttribute::GetLevel() const {
  TMDOLevel* level = FindOwnLevel();
  if (!level) throw Exception("No level associated with attribute");
  return *level;
}

TMDO& TMDOAttribute::GetMDO() const {
  if (!list_ || !list_->Owner) throw Exception("No MDO associated with attribute " + FullName);
  return *list_->Owner;
}

TMDOAttributeList::TMDOAttributeList(TMDO* owner, bool ownsItems)
    : Owner(owner), owns_(ownsItems), index_(kAttributeIndexBuckets) {
  // Has to be set before the first name goes in, because lookups must compare names the way they
  // were stored.
  index_.SetCompareMode(THashCompare::IgnoreCase);
}

// Names the class because a destructor does not reach an override in a derived class; such a class
// has to release its own state itself.
TMDOAttributeList::~TMDOAttributeList() { TMDOAttributeList::Clear(); }

void TMDOAttributeList::Clear() {
  // The index holds plain pointers to the items, so it is emptied before they are freed.
  index_.Clear();
  if (owns_)
    for (TMDOAttribute* item : items_) delete item;
  items_.clear();
}

std::unique_ptr<TMDOAttribute> TMDOAttributeList::NewItem() { return std::make_unique<TMDOAttribute>(this); }

TMDOAttribute* TMDOAttributeList::FindIndexed(std::string_view name) const {
  void* data = nullptr;
  if (!index_.Find(name, data)) return nullptr;
  auto* attribute = static_cast<TMDOAttribute*>(data);
  // With A.x and B.x in the list, "x" leads to A.x, which is marked ambiguous, so the answer is
  // null; "A.x" contains a dot and is still found. An attribute without a level keeps answering to
  // its short name even when marked.
  if (attribute->Ambiguous && name.find('.') == std::string_view::npos && !attribute->LevelName.empty())
    return nullptr;
  return attribute;
}

TMDOAttribute* TMDOAttributeList::Find(std::string_view name) const {
  // These two names are compared exactly and come before the index, so "OID" hides an attribute of
  // that name while "oid" is looked up normally.
  if (Owner && name == "OWNER") return Owner->GetOwnerAttribute();
  if (Owner && name == "OID") return Owner->GetKeyAttribute();
  return FindIndexed(name);
}

// Only the order is extended, not the index, so Find does not see an attribute added this way.
void TMDOAttributeList::Append(TMDOAttribute* attribute) { items_.push_back(attribute); }

TMDOAttribute& TMDOAttributeList::AddAttribute(std::string_view levelName, std::string_view name,
                                               bool registerShortName) {
  std::unique_ptr<TMDOAttribute> made = NewItem();
  TMDOAttribute* attribute = made.get();
  attribute->Name = std::string(name);
  attribute->LevelName = std::string(levelName);
  attribute->FullName = levelName.empty() ? attribute->Name : attribute->LevelName + "." + attribute->Name;
  items_.push_back(made.release());
  // The first attribute with a full name keeps the entry; a later duplicate can be reached only by
  // position.
  if (!levelName.empty() && !index_.Contains(attribute->FullName)) index_.Add(attribute->FullName, attribute);
  if (!registerShortName) return *attribute;
  void* data = nullptr;
  if (!index_.Find(name, data)) {
    index_.Add(name, attribute);
    return *attribute;
  }
  auto* existing = static_cast<TMDOAttribute*>(data);
  if (existing == attribute) return *attribute;
  // If B.x arrives while A.x holds "x", A.x keeps the entry and both are marked. If an x without a
  // level arrives instead, it takes the short name over from A.x and nothing is marked.
  if (existing->LevelName.empty() || !levelName.empty()) {
    existing->Ambiguous = attribute->Ambiguous = true;
  } else {
    index_.Remove(name);
    index_.Add(name, attribute);
  }
  return *attribute;
}

// Called once the attribute has left items_.
void TMDOAttributeList::Unindex(const TMDOAttribute& attribute) {
  void* data = nullptr;
  // The pointer is compared because the name may lead to another attribute, whose entry must stay.
  if (attribute.FullName != attribute.Name && index_.Find(attribute.FullName, data) && data == &attribute)
    index_.Remove(attribute.FullName);
  if (!index_.Find(attribute.Name, data) || data != &attribute) return;
  index_.Remove(attribute.Name);
  for (TMDOAttribute* other : items_) {
    if (SameTextAscii(other->Name, attribute.Name)) {
      index_.Add(other->Name, other);
      return;
    }
  }
}

void TMDOAttributeList::RemoveIf(const std::function<bool(const TMDOAttribute&)>& test) {
  const auto kept = std::stable_partition(items_.begin(), items_.end(),
                                          [&](const TMDOAttribute* attribute) { return !test(*attribute); });
  // The pointers are saved before erase drops them. All removed attributes leave items_ before the
  // first Unindex, so a short name cannot pass to one that is about to be freed.
  const std::vector<TMDOAttribute*> removed(kept, items_.end());
  items_.erase(kept, items_.end());
  for (TMDOAttribute* attribute : removed) {
    Unindex(*attribute);
    if (owns_) delete attribute;
  }
}

TMDOAttribute& TMDOAttributeList::AttributeByName(std::string_view name) const {
  TMDOAttribute* attribute = Find(name);
  if (attribute) return *attribute;
  std::string message = "Attribute " + std::string(name) + " not found";
  if (Owner) message += " in " + Owner->FullName;
  throw Exception(message);
}

TMDOAttribute& TMDOAttributeList::Item(int index) const { return *items_[CheckedIndex(index, Count())]; }

void TMDOAttributeList::SortByTable() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TMDOAttribute* a, const TMDOAttribute* b) { return CompareAttributes(*a, *b) < 0; });
}

int CompareAttributes(const TMDOAttribute& a, const TMDOAttribute& b) {
  const int by_table = CompareTextAscii(a.TableName, b.TableName);
  if (by_table != 0) return by_table;
  // Compares instead of subtracting, since the difference of two distant int32_t values could
  // overflow.
  return a.Order < b.Order ? -1 : a.Order > b.Order ? 1 : 0;
}

}  // namespace kuv::MDModel
