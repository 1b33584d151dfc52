#pragma once
// The page loader's virtual constructor: a new object of a kind (0 to 19)
// drawing from the resource table.
#include <memory>

#include "reports/rendering/pages/gm_base_object.h"

namespace kuv {

// nullptr for an unknown kind.
std::unique_ptr<TGmBaseObject> CreateGmObject(int32_t kind, TGmResourceTable& resources);

// A kind, then the object's record: nullptr (the record skipped) for an unknown kind.
std::unique_ptr<TGmBaseObject> ReadGmObject(TStream& stream, TGmResourceTable& resources);

}  // namespace kuv
