#pragma once
// The script unit "kuvMethodFrame": what behaviour scripts see of the method
// frame, its field information, data sets, fields and recordsets, and the
// calls of server methods. Its declaration texts are part of the scripts'
// language and are registered as written, quirks and all: FieldDefs typed
// Integer although it answers the field definitions object, the Eof getter
// declared as a procedure, the spacing of "procedure   First;virtual;".
#include "client/methodviews/script/script_host.h"

namespace kuv {

// The unit, registered with the process's script units on first use.
const script::TScriptUnit& MethodFrameUnit();

}  // namespace kuv
