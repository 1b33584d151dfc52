#pragma once
// A merged level reads several facts in one select; a dimension that none
// of them needs for its own columns would only multiply rows. Its links
// are dropped, and the facts that shared it are joined to each other on
// the columns that linked them to it.
#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDProcessor;
class TMDORelationsList;

void RemoveRedundantLinks(TMDProcessor& level, TMDORelationsList& relations, TStringList& tables);

}  // namespace kuv::MDModel
