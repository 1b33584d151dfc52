#pragma once
// The form values a lookup depends on: every parameter of the lookup's view
// whose definition carries flag bit 1 and whose name is a field of the form
// with the same data type takes that field's value. Compound lookups and
// check-list lookups run it before loading and whenever the form changes.
#include <cstdint>

#include "client/methodviews/custom_method_view.h"

namespace kuv {

// Parameter definition flag: the parameter takes the form's field of its name.
constexpr uint16_t kDefFromForm = 0x02;

struct TLookupCopyResult {
  // Some parameter takes its value from a field of the form.
  bool DependsOnForm = false;
  // Some parameter now holds a value other than before.
  bool Changed = false;
};

TLookupCopyResult CopyFormValuesToLookup(TkuvCustomMethodView& lookup, TDataSet& form);

}  // namespace kuv
