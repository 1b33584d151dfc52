/*
 * Walks the lookup's parameters and writes just the form-bound ones whose value differs, so a
 * caller can tell a real change from a repeat.
 */
#include "client/frameeditors/lookup_copy.h"

namespace kuv {

TLookupCopyResult CopyFormValuesToLookup(TkuvCustomMethodView& lookup, TDataSet& form) {
  TLookupCopyResult result;
  for (int32_t i = 0; i < lookup.ParamCount(); ++i) {
    const TKUVSymbolDef& def = lookup.ParamSymbolDef(i);
    if (!(def.Flags & kDefFromForm)) continue;
    TField* field = form.FindField(def.Name());
    if (!field || field->DataType() != def.FieldType()) continue;
    // Set before the comparison, so a parameter that already holds the value still counts as
    // dependent.
    result.DependsOnForm = true;
    Variant value = field->AsVariant();
    if (lookup.GetParamValue(i) == value) continue;
    lookup.SetParamValue(i, value);
    result.Changed = true;
  }
  return result;
}

}  // namespace kuv
