/*
 * Wraps a field in an adapter that lives for one handler call, held by a local pointer that drops
 * it on return.
 */
#include "client/methodframe/extensions/field_notifications.h"

#include "client/methodframe/extensions/field_adapter.h"

namespace kuv {

void NotifyFieldInfo(TMFEHandlers& handlers, TFieldInfo& info, TField& field) {
  IntfPtr<TFieldAdapter> adapter(new TFieldAdapter(info, &field));
  handlers.HandleFieldInfo(adapter.get());
  // Read after the handlers return, so info keeps its old contents when HandleFieldInfo raises.
  info = adapter->Info();
}

void NotifyDataChange(TMFEHandlers& handlers, const TFieldInfo& info, TField& field) {
  IntfPtr<TFieldAdapter> adapter(new TFieldAdapter(info, &field));
  handlers.HandleDataChange(adapter.get());
}

void NotifyLookupButton(TMFEHandlers& handlers, const TFieldInfo& info, TField& field) {
  IntfPtr<TFieldAdapter> adapter(new TFieldAdapter(info, &field));
  handlers.HandleLookupButton(adapter.get());
}

}  // namespace kuv
