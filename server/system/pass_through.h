#pragma once
// "DIRECT.PassThrough": runs a script on a named data source and hands the
// script's result rows back as they are.
//
// Safe form: a request that comes straight from a caller (command line or
// package protocol) runs a raw script only for users of the pass-through
// group ([KUVSYSTEM] PASSTHROUGH_GROUP of kuvserver.ini, ADMIN by default);
// any caller may run the describe scripts and the probe that the server-bound
// universe sends. Requests made inside another request (library code through
// KuvCall, "#call") run as they come. The methods a script's "#call"s name
// are checked as the caller's own calls (caller_calls.h).
#include <string>

#include "server/common/entry/host_interfaces.h"
#include "server/system/caller_rights.h"

namespace kuv {

// "describe objects", "describe table <identifier>" and the probe
// "select min((select dual from dual)) from dual", ignoring case, blanks
// around the words and one trailing ";".
bool IsDescribeOrProbe(const std::string& script);

void PassThrough(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
