#pragma once
// The expression a member takes in the level it is planned into: a column
// of the level it was computed in, re-aggregated unless both sit on the
// same side, or its expression over the columns of its sub-members, whose
// dimensions and (at the top) columns the target level receives; at the
// top the expression itself becomes a column of the target over them.
#include <string>

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryMember;

std::string LevelExpression(TMDQueryMember& member, TMDProcessor* sourceLevel, TMDProcessor& target, bool sameSide,
                            bool top);
// What a member planned into a level passes to the level's member that
// stands for it: running kind, breaks, measure levels, visibility, derivation and
// the object binding.
void TakeOverPlanned(TMDQueryMember& to, const TMDQueryMember& from);

}  // namespace kuv::MDModel
