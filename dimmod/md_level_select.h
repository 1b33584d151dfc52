#pragma once
// The select of one query level: its members bound to the universe's
// objects, the dimension objects linked to the fact objects, the facts read
// in one select or in several joined by "union all" under an outer
// aggregating select, and the from, where, group-by and having parts.
#include <string>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDO;
class TMDProcessor;
class TMDQueryMember;

// A dimension need not be joined to the fact: it stands alone (no "."), or
// directly inside the fact, or the fact is a published level.
bool SuppressedDimension(const TMDO& dim, const TMDO& fact);

// " DISTINCT " when forced or the query asked for it.
std::string DistinctText(const TMDProcessor& level, bool force);
// Appends the member's select item (and its group-by item when it groups);
// false when the member has no expression at the level.
bool AddSelectItem(TMDProcessor& level, TMDQueryMember& member, bool aggregated, bool plainValues,
                   TStringList& groupItems, TStringList& selectItems);
std::string LevelSelect(TMDProcessor& level);

}  // namespace kuv::MDModel
