#pragma once
// Who may use the security storage's transactions (samples/interfaces/users.txt)
// from outside the server. The records of groups, access lists and the root
// ("GROUP=", "ACCESSLIST=", "USERROOT=ROOT") are read by any caller; a
// user's record ("USER=name;GROUP=path") only by that user and by
// administrators. Writing or deleting records, and the user configuration
// store (whose interface customisations every user's screens run), are for
// administrators only. Calls that methods make in process are not checked.
#include <string>
#include <vector>

#include "host/host_calls.h"
#include "host/host_output.h"

namespace kuv {

// Whether a caller who is no administrator may read the record of that name
// (or the records a "%" pattern of that name finds).
bool MayReadSecurityRecord(const std::string& name, const std::string& user);
// Whether the method is one of the security storage's transactions these
// rules are about: any other call needs none of its records looked at.
bool IsSecurityStorageMethod(const std::string& method);
// Raises "Acesso negado: METHOD exige o grupo ADMIN" when a caller may not
// make this call with any of these parameter records.
void CheckSecurityStorageCall(const std::string& method, const std::vector<THostValues>& records,
                              const std::string& user, bool administrator);
// The users whose record the call writes or deletes ("USER=name;..."): a
// user removed, or whose password or group changed.
std::vector<std::string> UsersChangedBy(const std::string& method, const std::vector<THostValues>& records);
// Leaves out of the names a listing answers those the caller may not read.
void HideSecurityRecords(const std::string& method, const std::string& user, bool administrator, THostOutput& output);

}  // namespace kuv
