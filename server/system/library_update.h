#pragma once
// "FILES.UpdateLIb": merges an interface library uploaded to "files/" into a
// library of the server, and leaves what the server has ahead of the upload
// in a difference library "temp\dif….tmp" for the client to download.
//
// It rewrites the server's descriptors, so only the ADMIN group may call it;
// DESTLIB is a library name beside the host, never a path.
#include "server/common/entry/host_interfaces.h"

namespace kuv {

void FilesUpdateLIb(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
