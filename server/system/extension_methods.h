#pragma once
// Extensions of business objects. An extension adds a nested record field
// named "_EXT_..." to a transaction and ships transactions of its own that
// store, delete and read its rows against the object; "EXTENSIONS.EXECUTE"
// runs a transaction together with the extensions present in its call,
// handing each the class and object identifiers, and "EXTENSIONS.Installed"
// tells whether an extension's interface library lies beside the host.
// The caller names the transaction, so its call and the extensions' calls
// are checked as the caller's own (caller_calls.h).
#include <cstdint>
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

class TkuvRecordset;

// The object a row stands for: the integer value of the first field whose
// definition carries flag 0x0400; the smallest 32-bit integer without one.
int32_t ObjectIdentifier(TkuvRecordset& rows);

// Empties target and appends one row per row of source: every field of
// source that target also has (by name) is copied, a nested rowset as its
// saved text; null and empty values stay unset. Target ends on its first row.
void CopyParameterRows(TkuvRecordset& source, TkuvRecordset& target);

// The library file an extension name stands for: its base name (folders
// dropped) with ".kuv" in the server folder, its letter case resolved there;
// empty when no base name is left.
std::string ExtensionLibraryFile(const std::string& serverFolder, const std::string& name);

void ExtensionsExecute(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void ExtensionsInstalled(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

// Registers "EXTENSIONS.EXECUTE" and "EXTENSIONS.Installed".
void RegisterExtensionMethods();

}  // namespace kuv
