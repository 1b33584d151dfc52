#pragma once
// Temporary uploads belong to the user who made them. "FILES.WriteFile"
// without FILENAME makes a new file under "temp\"; the file methods let
// only its maker and administrators read, examine or write any file there.
// The makers are kept in this process's memory, so an upload of an earlier
// run (or a difference library, made for an administrator) is an
// administrator's only.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// Notes the caller as the maker of the upload name ("temp\kuv1A2B.tmp",
// relative to the file-service folder).
void NoteUploadOwner(IkuvInput* in, const std::string& name);
// Raises "Acesso negado: arquivo temporário de outro usuário exige o grupo
// ADMIN" when name lies under "temp\" and a caller from outside is neither
// its maker nor an administrator; a call made in process was checked where
// it came in.
void CheckUploadAccess(IkuvInput* in, const std::string& name);

}  // namespace kuv
