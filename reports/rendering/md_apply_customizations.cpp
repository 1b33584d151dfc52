#include "reports/rendering/md_apply_customizations.h"

#include "server/system/method_view_customizer.h"

namespace kuv::Reports {

namespace {

// Flag bits of a parameter definition that a customisation sets or clears.
constexpr uint16_t kDefVisible = 0x01;
constexpr uint16_t kDefRequired = 0x10;
constexpr uint16_t kDefReadOnly = 0x80;

void SetFlag(uint16_t& flags, uint16_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

}  // namespace

void ApplyCustomizations(TKUVCustomSymbolDefs& defs, const std::string& key, IntfPtr<IRegistry> registry) {
  if (!registry) return;
  TMethodViewCustomizer customizer;
  customizer.SetMethodName(key);
  customizer.SetRegistry(std::move(registry));
  customizer.SetParamsMode(true);
  customizer.SetStruct(&defs);
  // The stored positions as they are, not renumbered into a sequence.
  customizer.SortByOrder = false;
  customizer.Load();
  for (int i = 0; i < defs.Count(); ++i) {
    TKUVSymbolDef& def = defs.GetItem(i);
    if (!customizer.HasItem(def.Name())) continue;
    const TKUVCItem& entry = customizer.ItemByName(def.Name());
    SetFlag(def.Flags, kDefVisible, entry.Visible);
    SetFlag(def.Flags, kDefRequired, entry.NotNull);
    SetFlag(def.Flags, kDefReadOnly, entry.ReadOnly);
    def.SetCaption(entry.FieldLabel);
    def.Order = static_cast<uint16_t>(entry.Order);
    def.SetGroupName(entry.GroupName);
  }
}

}  // namespace kuv::Reports
