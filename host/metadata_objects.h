#pragma once
// The multidimensional objects the host answers for the system library's
// metadata methods, read through the model from the universes in mdmeta/
// beside the host program.
#include <optional>
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// "GetAttributes" in the call text: one row per attribute (NAME, CAPTION,
// LEVEL, DATATYPE, SIZE) of the object named by objectId in the universe
// "quillomar". Otherwise one row per object (NAME, CAPTION, KIND) of the
// universe named by universe, or by objectId when universe is empty.
IntfPtr<IkuvData> MetadataObjectRows(const std::string& folder, const std::optional<std::string>& universe,
                                     const std::string& callText, const std::optional<std::string>& objectId);

}  // namespace kuv
