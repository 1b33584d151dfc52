#pragma once
// The metadata methods over "mdmeta/" under the server folder: listing
// universes and extension files, reading files (with their extension files,
// and the two KPI documents built on the fly), reading header elements,
// rewriting an existing file, and the host's metadata-object rowsets.
//
// Listings hold every entry but "." and ".." (folders and hidden entries
// too) in name order ignoring case. Every name is reduced to its file-name
// part before use (metadata_names.h).
#include "server/common/entry/host_interfaces.h"

namespace kuv {

void MdMetaListUniverses(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MdMetaListExtensions(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MdMetaRead(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MdMetaReadHeader(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// Rewrites an existing file through a temporary file renamed into place, so
// that a failed copy leaves the old file whole; a missing file is not created.
// A caller outside [KUVSYSTEM] METADATA_GROUP (ADMIN) is refused.
void MdMetaWrite(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "MDMETA.Universe.GetObjects" and "MDMETA.Universe.Object.GetAttributes".
void MdMetaGetObjects(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MdMetaGetUniverse(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
