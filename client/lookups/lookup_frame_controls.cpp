/*
 * Turns a field's description into a compound lookup control: RegisterLookupFrameControls ties
 * three kind names to creators, and the context passed to a creator supplies the field, the data
 * source and whether editing is allowed. All three go through CreateCompoundLookup and differ at
 * most in list mode.
 */
#include "client/lookups/lookup_frame_controls.h"

#include "client/lookups/compound_lookup.h"
#include "client/methodframe/field_info_reader.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodviews/interface_known.h"

namespace kuv {

namespace {

// The lookup of a record's field belongs to the library of its record type.
std::string LookupTransaction(const TFrameControlContext& context) {
  const TFieldInfo& f = context.Field;
  // Fixed lists, fields without a record type and lookup names that are known interfaces take the
  // general qualified name. Otherwise a lookup Cities whose record type belongs to library Sales
  // becomes "Sales.Cities".
  if (f.FixedList || f.RecordTypeName.empty() || InterfaceKnown(f.LookupName)) return QualifiedLookup(context);
  return InterfaceLibraryOf(f.RecordTypeName) + "." + f.LookupName;
}

std::unique_ptr<TControl> CreateCompoundLookup(const TFrameControlContext& context, bool listMode) {
  const TFieldInfo& f = context.Field;
  auto lookup = std::make_unique<TCompoundLookup>();
  lookup->ListMode = listMode;
  lookup->SetFilterable(f.Kind == 5 || f.Kind == 7);
  lookup->SetDataSource(context.DataSource);
  lookup->SetDataField(f.Name);
  lookup->KeyField = f.LookupKeyField;
  lookup->DisplayField = f.LookupDisplayField;
  lookup->CodeField = f.LookupCodeField;
  lookup->SetTransaction(LookupTransaction(context));
  lookup->SetReadOnly(!context.Editable());
  return lookup;
}

}  // namespace

void RegisterLookupFrameControls() {
  RegisterFrameControl("LookupComboBox", [](const TFrameControlContext& c) { return CreateCompoundLookup(c, false); });
  RegisterFrameControl("LookupListBox", [](const TFrameControlContext& c) { return CreateCompoundLookup(c, true); });
  RegisterFrameControl("ComboBox", [](const TFrameControlContext& c) { return CreateCompoundLookup(c, false); });
}

}  // namespace kuv
