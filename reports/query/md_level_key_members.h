#pragma once
// The level keys a query's result needs beside its dimension members: a
// page merges and totals its results by the keys of the levels its members
// show, so each shown member whose level has a key brings that key along
// as a hidden member of the same role, unless the query already has it.
// A cube groups its rows again by the shown members themselves: there the
// key of an ordinary attribute of a level (the day under a month) would
// only split each member into one row per key, and an average or a count
// re-grouped over those rows is no longer the member's own. A query for a
// cube asks for the keys of identifying attributes only (the key, code or
// description of their level).
#include <string>

namespace kuv::MDModel {

class TMDProcessor;
class TMDUniverse;

// The key of the level of the attribute a path names, "object.key"; empty
// when the attribute has no dimension level with a key.
std::string LevelKeyPath(TMDUniverse& universe, const std::string& path);

void AddLevelKeyMembers(TMDProcessor& query, bool ordinaryAttributes = true);

}  // namespace kuv::MDModel
