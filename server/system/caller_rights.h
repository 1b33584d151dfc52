#pragma once
// The group rules a method checks against its caller: the group comes from
// the caller's login session (IkuvInput.GroupName), compared ignoring case;
// a call another method made in process of its own accord was checked where
// it came in; one made on a caller's behalf is checked as the caller's own.
// The system library and the reports library share these rules.
#include <string>

#include "server/common/entry/host_interfaces.h"
#include "server/common/security/admin_group.h"

namespace kuv {

// Whether the caller is an administrator (IsAdminGroup).
bool CallerIsAdmin(IkuvInput* in);
// Raises "Acesso negado: <method> exige o grupo <group>" unless the caller's
// group is group.
void RequireGroup(IkuvInput* in, const std::string& method, const std::string& group);
// RequireGroup for the writer of every stored definition the call runs for
// (definition_writers.h); a definition whose writer is unknown is refused.
void RequireWritersInGroup(IkuvInput* in, const std::string& method, const std::string& group);
// RequireGroup for the caller, then RequireWritersInGroup.
void RequireGroupOfCallerAndWriters(IkuvInput* in, const std::string& method, const std::string& group);
// True for a call that another method made in process of its own accord
// (the host says so in the request's nested tag); an input without request
// information, and a call made on a caller's behalf, are a caller's.
bool IsNestedCall(IkuvInput* in);
// RequireGroup for a call straight from a caller or made on its behalf:
// methods that call this one of their own accord have been checked already.
void RequireGroupAtTopLevel(IkuvInput* in, const std::string& method, const std::string& group);

// The group that a key of section KUVSYSTEM of the server settings in
// programFolder names; the administrators' group when the key is absent.
std::string GroupSettingIn(const std::string& programFolder, const std::string& key);
// Shared definitions of the universes (its files, KPIs and KPI groups) are
// written by the group of [KUVSYSTEM] METADATA_GROUP only; at top level, as
// RequireGroupAtTopLevel.
void RequireMetadataGroupAtTopLevel(IkuvInput* in, const std::string& method);

// The group whose users hand raw SQL to the databases and read the
// statements of failed scripts in error texts ([KUVSYSTEM] PASSTHROUGH_GROUP
// of kuvserver.ini, ADMIN by default), read from the settings file in
// programFolder.
std::string PassThroughGroupIn(const std::string& programFolder);
// The group of the settings file beside the program, read once.
const std::string& PassThroughGroup();

}  // namespace kuv
