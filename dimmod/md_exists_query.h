#pragma once
// The sub-query an "exists" condition stands for, and tests over a query's
// members that planning and the level select ask.
#include <memory>
#include <string>

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryMember;

// A processor whose select tests, for the rows of objectName, the join with
// the outer query's objects (dimensionName alone when given, else the
// objects of the outer query's plain measures). Join columns the outer
// query lacks are added to it as hidden members.
std::unique_ptr<TMDProcessor> BuildExistsQuery(TMDProcessor& query, const std::string& objectName,
                                               const std::string& dimensionName);
// False when a measure level without direction excludes the name.
bool MemberAllowsLevel(const TMDQueryMember& member, const std::string& name);
bool AllMembersOnTildeLevel(const TMDProcessor& processor);
bool AllMembersGrandTotal(const TMDProcessor& processor);

}  // namespace kuv::MDModel
