#pragma once
// What every routine of the system library shares: reading its inputs by
// name and reading the caller's request tags. Routines read inputs only
// through these helpers, so an absent input reads the same way in each.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// True when the call has a value of that name (names ignore case).
bool HasParam(IkuvInput* in, const std::string& name);
// The named value as text; an absent or null value reads as the empty text.
std::string ParamText(IkuvInput* in, const std::string& name);
// The named value; an absent name gives an empty variant.
Variant ParamValue(IkuvInput* in, const std::string& name);
// The named rowset; none when the call has no value of that name.
IntfPtr<IkuvData> ParamRowset(IkuvInput* in, const std::string& name);

// A request tag the caller sent, empty when it sent none. Raises "Interface
// not supported" when the input offers no request information.
std::string RequestProperty(IkuvInput* in, const std::string& tag);

}  // namespace kuv
