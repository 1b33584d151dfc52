#pragma once
// The two ends of a relation seen from one object: its own end and the
// other one (the own end is the left one when the left end names it).
#include <string_view>

#include "dimmod/md_relation.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

struct TRelationSides {
  TMDORelationField& Own;
  TMDORelationField& Other;
};

inline TRelationSides SidesFrom(TMDORelation& relation, std::string_view objectKey) {
  const bool left = SameTextAscii(relation.LeftEnd().ObjectKey, objectKey);
  return {left ? relation.LeftEnd() : relation.RightEnd(), left ? relation.RightEnd() : relation.LeftEnd()};
}

}  // namespace kuv::MDModel
