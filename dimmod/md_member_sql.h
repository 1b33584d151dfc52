#pragma once
// The expression of a member inside its level's select and in an outer
// select over the level's view.
#include <cstdint>
#include <string>

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryMember;

// Field types 2, 3, 6, 7, 8: their columns turn nulls into zero.
bool IsNumericFactType(uint8_t dataType);
// The member's SQL with its aggregate applied when grouping allows it;
// grouping comes back true when the member is a grouping column.
std::string MemberSQL(TMDProcessor& level, TMDQueryMember& member, bool& grouping, bool plainValues);
// The member re-aggregated over the view viewName. Raises "Error generating
// top level SQL. Invalid aggregate used in dimension expression:<format>"
// for a dimension member with an aggregate other than "literal".
std::string MemberOutput(TMDProcessor& level, TMDQueryMember& member, const std::string& viewName, bool inWrapper,
                         uint8_t& kind, bool force);

}  // namespace kuv::MDModel
