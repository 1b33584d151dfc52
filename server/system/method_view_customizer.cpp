/*
 * Keeps the customised view of a method's fields: labels, defaults, visibility, order and the
 * like. Load makes one item per field from the definitions, then lays the registry's values over
 * them level by level, setting a flag for each value found; Save writes the flagged values back to
 * a single level. The kCustomValues table drives both directions, so a new kind of value needs an
 * entry there. The setters that change what is being viewed discard the items, and Load must run
 * again after them.
 */
#include "server/system/method_view_customizer.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {

enum class TCustomKind { Text, Boolean, Integer };

// One stored value of an item: its name suffix, flag and field.
struct TCustomValue {
  const char* Suffix;
  uint16_t Flag;
  // Kind tells which of the three member pointers below is set; the other two are null and must
  // not be followed.
  TCustomKind Kind;
  std::string TKUVCItem::*Text;
  bool TKUVCItem::*Boolean;
  int32_t TKUVCItem::*Integer;
};

// The order in which the values are read and written.
const TCustomValue kCustomValues[] = {
    {".FIELDLABEL", kcFieldLabel, TCustomKind::Text, &TKUVCItem::FieldLabel, nullptr, nullptr},
    {".DEFAULT", kcDefault, TCustomKind::Text, &TKUVCItem::DefaultValue, nullptr, nullptr},
    {".NOTNULL", kcNotNull, TCustomKind::Boolean, nullptr, &TKUVCItem::NotNull, nullptr},
    {".VISIBLE", kcVisible, TCustomKind::Boolean, nullptr, &TKUVCItem::Visible, nullptr},
    {".ORDER", kcOrder, TCustomKind::Integer, nullptr, nullptr, &TKUVCItem::Order},
    {".DISPLAYWIDTH", kcDisplayWidth, TCustomKind::Integer, nullptr, nullptr, &TKUVCItem::DisplayWidth},
    {".GROUPNAME", kcGroupName, TCustomKind::Text, &TKUVCItem::GroupName, nullptr, nullptr},
    {".READONLY", kcReadOnly, TCustomKind::Boolean, nullptr, &TKUVCItem::ReadOnly, nullptr},
    {".CROSSTAB", kcCrossTab, TCustomKind::Integer, nullptr, nullptr, &TKUVCItem::CrossTab},
    {".LOOKUPLIST", kcLookupList, TCustomKind::Text, &TKUVCItem::LookupList, nullptr, nullptr},
    {".SOURCEEXPRESSION", kcSourceExpression, TCustomKind::Text, &TKUVCItem::SourceExpression, nullptr, nullptr},
};

constexpr const char* kExtensionValue = "_EXTENSION";
constexpr TBehaviorType kBehaviorTypes[] = {btDataChanged, btPost, btLookUpButtonClick, btGetFieldInfo};

void PutCustomValue(TKUVCItem& item, const TCustomValue& v, const std::string& text) {
  switch (v.Kind) {
    case TCustomKind::Text: item.*v.Text = text; break;
    // Just "1" means true; other text, "true" and the empty string included, means false.
    case TCustomKind::Boolean: item.*v.Boolean = AnsiSameText(text, "1"); break;
    case TCustomKind::Integer: item.*v.Integer = StrToInt(text); break;
  }
}

std::string CustomValueText(const TKUVCItem& item, const TCustomValue& v) {
  switch (v.Kind) {
    case TCustomKind::Text: return item.*v.Text;
    case TCustomKind::Boolean: return item.*v.Boolean ? "1" : "0";
    case TCustomKind::Integer: return std::to_string(item.*v.Integer);
  }
  // Reached only if Kind holds a value outside the enum.
  return {};
}

void FillFromDefinition(TKUVCItem& item, const TKUVSymbolDef& def) {
  // With no flag set, Save writes nothing for the item: it shows the definition and no
  // customisation.
  item.Flags = 0;
  item.Name = def.Name();
  item.FieldLabel = def.GetCaption();
  item.DefaultValue = def.DefaultExpression;
  // The Defined copies keep the definition's values while the registry may overwrite the plain
  // ones; Renumber needs the original order and visibility.
  item.Visible = item.DefinedVisible = (def.Flags & kSymbolVisible) != 0;
  item.NotNull = (def.Flags & kSymbolRequired) != 0;
  item.ReadOnly = (def.Flags & kSymbolReadOnly) != 0;
  item.GroupName = item.DefinedGroupName = def.GetGroupName();
  item.Order = item.DefinedOrder = def.Order;
  item.DisplayWidth = def.Size();
  item.CrossTab = def.CubeRole;
  item.LookupList = def.LookupSource;
  item.SourceExpression = def.Expression;
}

std::string ReadText(IRegistry& registry, void (IRegistry::*get)(IString**)) {
  IString* raw = nullptr;
  (registry.*get)(&raw);
  // Attach takes over the reference the getter handed out, so it is released once, when text goes
  // out of scope.
  IntfPtr<IString> text = IntfPtr<IString>::Attach(raw);
  return IStringToStr(text.get());
}

std::string ReadNamed(IRegistry& registry, const std::string& name) {
  IString* raw = nullptr;
  registry.ReadValue(name.c_str(), &raw);
  IntfPtr<IString> text = IntfPtr<IString>::Attach(raw);
  return IStringToStr(text.get());
}

void WriteNamed(IRegistry& registry, const std::string& name, const std::string& value) {
  registry.WriteValue(name.c_str(), StrToIString(value).get());
}

// The group collection of the renumbering's comparison, one per thread.
thread_local const std::vector<std::string>* tRenumberGroups = nullptr;

// Works only while Renumber has tRenumberGroups pointing at its list. A group missing from the
// list gives -1 and so sorts ahead of the listed ones.
int RenumberGroupPosition(const std::string& group) {
  const auto& groups = *tRenumberGroups;
  auto it = std::find(groups.begin(), groups.end(), group);
  return it == groups.end() ? -1 : static_cast<int>(it - groups.begin());
}

}  // namespace

// These names are stored data: with "BEH" in front they are the registry's value names, and they
// are the keys of TBehaviorList. Changing one would leave scripts already saved under the old name
// unread.
const char* BehaviorTypeName(TBehaviorType type) {
  switch (type) {
    case btDataChanged: return "btDataChanged";
    case btPost: return "btPost";
    case btLookUpButtonClick: return "btLookUpButtonClick";
    case btGetFieldInfo: return "btGetFieldInfo";
  }
  return "";
}

void TBehaviorList::AddBehavior(const std::string& script, TBehaviorType type) {
  // One script per type: the name is the key, and a second script for it is refused rather than
  // replacing the first.
  if (!list_.emplace(BehaviorTypeName(type), TBehavior{type, script}).second)
    throw Exception("String list does not allow duplicates");
}

const TBehavior* TBehaviorList::GetByBehavior(TBehaviorType type) const {
  auto it = list_.find(BehaviorTypeName(type));
  return it == list_.end() ? nullptr : &it->second;
}

bool TBehaviorList::HasByBehavior(TBehaviorType type) const {
  const TBehavior* behavior = GetByBehavior(type);
  // A behaviour stored with an empty script counts as not there.
  return behavior && !behavior->Script.empty();
}

int TMethodViewCustomizer::Find(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (AnsiSameText(items_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

TKUVCItem& TMethodViewCustomizer::ItemByName(const std::string& name) const {
  int index = Find(name);
  if (index < 0) throw Exception("List index out of bounds (-1)");
  return *items_[static_cast<size_t>(index)];
}

void TMethodViewCustomizer::SetMethodName(std::string name) {
  // The items describe the former setting, so this and the setters below drop them. References
  // obtained from ItemByName are invalid afterwards.
  items_.clear();
  methodName_ = std::move(name);
}
// Mode 0 merges the levels from StartLevel up to 2, mode 1 reads StartLevel alone, and mode 2
// takes no values from the registry. Save refuses mode 0.
void TMethodViewCustomizer::SetMode(uint8_t mode) {
  items_.clear();
  mode_ = mode;
}
void TMethodViewCustomizer::SetLevel(int32_t level) {
  items_.clear();
  level_ = level;
}
void TMethodViewCustomizer::SetRegistry(IntfPtr<IRegistry> registry) {
  items_.clear();
  registry_ = std::move(registry);
}
void TMethodViewCustomizer::SetParamsMode(bool on) {
  items_.clear();
  paramsMode_ = on;
}

std::string TMethodViewCustomizer::Key() const {
  // The override replaces the whole key, SubKey included. Without it, method "M" with SubKey "A"
  // gives "M\A".
  if (!KeyOverride.empty()) return KeyOverride;
  return SubKey.empty() ? methodName_ : methodName_ + "\\" + SubKey;
}

// Assigns into a structure of its own, so the caller keeps defs. Null drops the structure, and the
// next GetDefinitions looks for one again.
void TMethodViewCustomizer::SetStruct(const TKUVCustomSymbolDefs* defs) {
  if (!defs) {
    struct_.reset();
    return;
  }
  if (!struct_) struct_ = std::make_unique<TKUVSymbolDefs>();
  struct_->Assign(*defs);
}

void TMethodViewCustomizer::LoadStruct() {
  if (mode_ == 2 || !UseStructKey) return;
  const std::string key = Key() + "\\STRUCT";
  // The loop does not stop at the first hit: a structure at a later level replaces one from an
  // earlier level, and levels without data are passed over.
  for (int32_t level = StartLevel(); level <= 2; ++level) {
    registry_->OpenKey(level, key.c_str());
    const std::string text = ReadText(*registry_, &IRegistry::GetData);
    registry_->CloseKey(false);
    if (text.empty()) continue;
    auto defs = std::make_unique<TKUVSymbolDefs>();
    TMemoryStream stream(text);
    defs->LoadFromStream(stream, true, 2);
    // Replaced only after the stream has loaded, so an exception while reading leaves the former
    // structure in place.
    struct_ = std::move(defs);
  }
}

// A structure, set by the caller or stored in the registry, takes precedence over the interface's
// definitions. The result is a copy the caller owns, so changes to it do not reach struct_.
std::unique_ptr<TKUVSymbolDefs> TMethodViewCustomizer::GetDefinitions() {
  if (!struct_) LoadStruct();
  if (!struct_) return TKUVSymbolDefs::CreateForInterface(methodName_, paramsMode_ ? 1 : 0, false);
  auto copy = std::make_unique<TKUVSymbolDefs>();
  copy->Assign(*struct_);
  return copy;
}

void TMethodViewCustomizer::ReadLevel(int32_t level, bool& orderChanged) {
  IRegistry& reg = *registry_;
  reg.OpenKey(level, Key().c_str());
  Versions += ReadText(reg, &IRegistry::GetVersion) + "|";
  if (reg.ValueExists(kExtensionValue)) Extension = ReadNamed(reg, kExtensionValue);
  for (auto& item : items_) {
    for (const TCustomValue& v : kCustomValues) {
      const std::string name = item->Name + v.Suffix;
      // Existence is tested apart from content, so a stored empty text still overrides the
      // definition and sets the flag. As Load calls this level after level, the last level that
      // has a value wins.
      if (!reg.ValueExists(name.c_str())) continue;
      item->Flags |= v.Flag;
      PutCustomValue(*item, v, ReadNamed(reg, name));
      if (v.Flag == kcOrder) orderChanged = true;
    }
  }
  // Only names already in Values are looked up, so the caller has to enter them before Load.
  for (auto& [name, value] : Values)
    if (reg.ValueExists(name.c_str())) value = ReadNamed(reg, name);
  // Behaviours are not mixed across levels: the first level that has one supplies the set. If it
  // holds just btPost, a btDataChanged at a later level is not read.
  if (Behaviors.Empty()) {
    for (TBehaviorType type : kBehaviorTypes) {
      const std::string name = std::string("BEH") + BehaviorTypeName(type);
      if (reg.ValueExists(name.c_str())) Behaviors.AddBehavior(ReadNamed(reg, name), type);
    }
  }
  reg.CloseKey(false);
}

void TMethodViewCustomizer::Load() {
  items_.clear();
  Versions.clear();
  Behaviors.Clear();  // each load reads its own behaviours
  bool orderChanged = false;
  std::unique_ptr<TKUVSymbolDefs> defs = GetDefinitions();
  for (int i = 0; i < defs->Count(); ++i) {
    auto item = std::make_unique<TKUVCItem>();
    FillFromDefinition(*item, defs->GetItem(i));
    items_.push_back(std::move(item));
  }
  if (mode_ != 2) {
    for (int32_t level = StartLevel(); level <= 2; ++level) {
      ReadLevel(level, orderChanged);
      if (mode_ == 1) break;
    }
  }
  // Runs before the sort by name, so that fields with equal defined orders are still in definition
  // order when Renumber's stable sort meets them.
  if (orderChanged && SortByOrder) Renumber();
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareText(a->Name, b->Name) < 0; });
}

// Turns the Order values into 0, 1, 2 and so on, group by group. Groups rank by their first
// visible field in defined order. Take visible fields A, B, C with defined orders 0, 1, 2 in
// groups G1, G2, G1, and a stored order of -1 for C: the groups are G1, G2, the sequence is C, A,
// B, and they get 0, 1, 2.
void TMethodViewCustomizer::Renumber() {
  std::vector<TKUVCItem*> sequence;
  for (auto& item : items_) sequence.push_back(item.get());
  std::stable_sort(sequence.begin(), sequence.end(),
                   [](const TKUVCItem* a, const TKUVCItem* b) { return a->DefinedOrder < b->DefinedOrder; });
  std::vector<std::string> groups;
  for (const TKUVCItem* item : sequence)
    if (item->DefinedVisible && std::find(groups.begin(), groups.end(), item->GroupName) == groups.end())
      groups.push_back(item->GroupName);
  // The list is local, so the pointer must not outlive this call; the former value is kept and put
  // back after the sort.
  const std::vector<std::string>* saved = std::exchange(tRenumberGroups, &groups);
  std::stable_sort(sequence.begin(), sequence.end(), [](const TKUVCItem* a, const TKUVCItem* b) {
    int ga = RenumberGroupPosition(a->GroupName), gb = RenumberGroupPosition(b->GroupName);
    // Within a group equal orders keep the defined order, because the sort is stable.
    return ga != gb ? ga < gb : a->Order < b->Order;
  });
  tRenumberGroups = saved;
  for (size_t i = 0; i < sequence.size(); ++i) sequence[i]->Order = static_cast<int32_t>(i);
}

void TMethodViewCustomizer::Save() {
  // Items loaded in mode 0 may hold values from several levels, while Save writes to one.
  if (mode_ == 0) throw Exception("Merged configurations can not be save.");
  IRegistry& reg = *registry_;
  if (struct_) {
    TMemoryStream stream;
    struct_->SaveToStream(stream, false, 2);
    const std::string key = Key() + "\\STRUCT";
    reg.OpenKey(level_, key.c_str());
    // The values are cleared and written anew, here and for the main key below, so whatever is not
    // written again disappears from this level.
    reg.ClearValues();
    reg.SetData(StrToIString(stream.ToString()).get());
    reg.CloseKey(true);
  }
  reg.OpenKey(level_, Key().c_str());
  reg.ClearValues();
  WriteNamed(reg, kExtensionValue, Extension);
  // Code that changes an item's value must also set its flag, or the change is not stored;
  // clearing the flag removes the value from the level.
  for (const auto& item : items_)
    for (const TCustomValue& v : kCustomValues)
      if (item->Flags & v.Flag) WriteNamed(reg, item->Name + v.Suffix, CustomValueText(*item, v));
  for (const auto& [name, value] : Values) WriteNamed(reg, name, value);
  for (const auto& [name, behavior] : Behaviors.Entries()) WriteNamed(reg, "BEH" + name, behavior.Script);
  reg.CloseKey(true);
}

void TMethodViewCustomizer::ResetItems() {
  std::unique_ptr<TKUVSymbolDefs> defs = GetDefinitions();
  for (int i = 0; i < defs->Count(); ++i) {
    const TKUVSymbolDef& def = defs->GetItem(i);
    // Matches by name: items without a definition stay as they are, and definitions without an
    // item add none. A reset item loses its flags, so the next Save drops its stored values.
    if (int index = Find(def.Name()); index >= 0) FillFromDefinition(*items_[static_cast<size_t>(index)], def);
  }
}

}  // namespace kuv
