/*
 * Fires OnEditingChange only when the read-only switch really changes.
 */
#include "client/ui/hl_field_data_link.h"

namespace kuv {

void ThlFieldDataLink::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  if (OnEditingChange) OnEditingChange(*this);
}

}  // namespace kuv
