#pragma once
// The frame's notifications about one field to its extension handlers, each
// through a new TFieldAdapter over a copy of the field's information and
// its data-set field. Only HandleFieldInfo gives its changes back to the
// frame; values the handlers write to the data-set field stay in any case.
#include "client/methodframe/extensions/mfe_handlers.h"
#include "client/methodframe/field_info.h"

namespace kuv {

class TField;

// The copy as the handlers left it becomes info.
void NotifyFieldInfo(TMFEHandlers& handlers, TFieldInfo& info, TField& field);
void NotifyDataChange(TMFEHandlers& handlers, const TFieldInfo& info, TField& field);
void NotifyLookupButton(TMFEHandlers& handlers, const TFieldInfo& info, TField& field);

}  // namespace kuv
