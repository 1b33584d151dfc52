/*
 * Lays stored screen settings over a list of symbol definitions and, where a data set is given,
 * over its fields. ApplyFrameCustomization copies the definitions, lets a TMethodViewCustomizer
 * load the registry's levels against that copy, then writes the resulting items back into the
 * caller's definitions one by one. The load comes before any write, so a load that raises leaves
 * definitions and fields as they were. The compact mode travels in and out through the first entry
 * of the customizer's Values.
 */
#include "client/methodframe/frame_customization.h"

#include "client/methodframe/extensions/mfe_handlers.h"
#include "client/methodviews/custom_method_view.h"
#include "platform/core/exception.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/interfaces/lookup_list.h"
#include "server/system/method_view_customizer.h"

namespace kuv {

namespace {

constexpr const char* kCompactModeValue = "COMPACTMODE";

// The bit operations yield an int, hence the cast back to 16 bits.
uint16_t WithBit(uint16_t flags, uint16_t bit, bool on) {
  return static_cast<uint16_t>(on ? flags | bit : flags & ~bit);
}

// The prefix is compared without regard to case; a text shorter than the prefix is no fixed list.
bool IsFixedList(const std::string& lookup) {
  return lookup.size() >= kLookupListPrefix.size() &&
         AnsiSameText(std::string_view(lookup).substr(0, kLookupListPrefix.size()), kLookupListPrefix);
}

// The fixed list's items in their order, each whose key the customised list
// has taking that list's caption.
std::string MergedFixedList(const std::string& list, const std::string& customized) {
  TLookupList own;
  TLookupList other;
  ParseLookupValues(std::string_view(list).substr(kLookupListPrefix.size()), own);
  ParseLookupValues(std::string_view(customized).substr(kLookupListPrefix.size()), other);
  TLookupList merged;
  for (int i = 0; i < own.Count(); ++i) {
    // item refers to the entry inside merged, so the caption set below lands in the result.
    TLookupListItem& item = merged.AddItem() = own.GetItem(i);
    if (const int found = other.IndexOfKey(item.Key); found >= 0) item.Caption = other.GetItem(found).Caption;
  }
  return WriteLookupList(merged);
}

// The entry's values replace the definition's; the field shows them too.
void ApplyCustomizedItem(const TFrameCustomization& customization, const TKUVCItem& item, TKUVSymbolDef& def,
                         TDataSet* dataSet, bool requiredFromDefs) {
  // Worked out before the flags change, because KeepHidden asks whether the definition was visible
  // until now. With KeepHidden, a hidden definition stays hidden even if its entry says visible.
  const bool visible = item.Visible && (!customization.KeepHidden || (def.Flags & kSymbolVisible));
  def.Flags = WithBit(def.Flags, kSymbolVisible, visible);
  def.Flags = WithBit(def.Flags, kSymbolRequired, item.NotNull);
  def.Flags = WithBit(def.Flags, kSymbolReadOnly, item.ReadOnly);
  def.SetCaption(item.FieldLabel);
  def.DefaultExpression = item.DefaultValue;
  def.Order = static_cast<uint16_t>(item.Order);
  def.SetGroupName(item.GroupName);
  // The list is merged only if the entry carries one and both sides are fixed lists; a lookup that
  // names a transaction stays untouched.
  if ((item.Flags & kcLookupList) && IsFixedList(def.LookupSource) && IsFixedList(item.LookupList))
    def.LookupSource = MergedFixedList(def.LookupSource, item.LookupList);
  TField* field = dataSet ? dataSet->FindField(item.Name) : nullptr;
  if (field == nullptr) return;
  field->Visible = visible;
  field->SetDisplayLabel(item.FieldLabel);
  if (requiredFromDefs) field->Required = item.NotNull;
  field->DefaultExpression = item.DefaultValue;
  if (customization.OnFieldCustomized) customization.OnFieldCustomized(item, *field);
}

}  // namespace

// The pointers lead to the view's own definitions, so writing through them changes the view, and
// they must not be used after it is gone.
std::vector<TKUVSymbolDef*> ViewDefinitions(TkuvCustomMethodView& view, bool params) {
  std::vector<TKUVSymbolDef*> defs;
  const int count = params ? view.ParamCount() : view.ResultFieldCount();
  for (int i = 0; i < count; ++i) defs.push_back(params ? &view.ParamSymbolDef(i) : &view.ResultSymbolDef(i));
  return defs;
}

std::vector<TKUVSymbolDef*> SetDefinitions(const TKUVSymbolDefs& defs) {
  std::vector<TKUVSymbolDef*> list;
  for (int i = 0; i < defs.Count(); ++i) list.push_back(&defs.GetItem(i));
  return list;
}

std::unique_ptr<TKUVSymbolDefs> CopyDefinitions(const std::vector<TKUVSymbolDef*>& defs) {
  auto copy = std::make_unique<TKUVSymbolDefs>();
  for (const TKUVSymbolDef* def : defs) copy->AddSymbol(def->Name()).Assign(*def, false);
  return copy;
}

bool ApplyFrameCustomization(const TFrameCustomization& customization, const std::vector<TKUVSymbolDef*>& defs,
                             TDataSet* dataSet, bool requiredFromDefs) {
  // The customizer builds its items from a copy, the definitions as they stand.
  const std::unique_ptr<TKUVSymbolDefs> items = CopyDefinitions(defs);
  TMethodViewCustomizer customizer;
  customizer.SetMethodName(customization.Transaction);
  customizer.SetParamsMode(customization.Params);
  customizer.SubKey = customization.CustomizationKey;
  customizer.KeyOverride = customization.FurtherKey;
  customizer.SetRegistry(customization.Registry);
  customizer.SetMode(0);  // every level: application, group, user
  customizer.SetLevel(0);
  // The customizer gets a bare pointer; items is declared before it and therefore outlives it.
  customizer.SetStruct(items.get());
  // Seeds the frame's current mode, which comes back unchanged when no level stores one. It has to
  // stay the first entry, since the return below reads the front.
  customizer.Values.emplace_back(kCompactModeValue, customization.Compact ? "1" : "0");
  try {
    customizer.Load();
  } catch (const Exception& e) {
    throw Exception(
        std::string("Erro no sistema de customização de telas, os arquivos de cache devem estar corrompidos:"_w) +
        e.Message());
  }
  // The extension list and the behaviours are filled by Load, so they are taken only after it.
  if (customization.Handlers) customization.Handlers->LoadExtensions(customizer.Extension, customization.Transaction);
  if (customization.Behaviors) *customization.Behaviors = customizer.Behaviors;
  for (TKUVSymbolDef* def : defs)
    if (customizer.HasItem(def->Name()))
      ApplyCustomizedItem(customization, customizer.ItemByName(def->Name()), *def, dataSet, requiredFromDefs);
  return customizer.Values.front().second == "1";
}

}  // namespace kuv
