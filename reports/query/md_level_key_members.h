#pragma once
// The level keys a query's result needs beside its dimension members: each
// shown member whose level has a key brings that key along as a hidden
// member of the same role, unless the query already has it, so that two
// members of the same description (two clients of one name) stay apart.
// The key of an ordinary attribute of a level (the day under a month) would
// only split each member into one row per key, and an average or a count
// over the month would become one per day. Pages and cubes group by the
// members they show and ask for the keys of identifying attributes only
// (the key, code or description of their level).
#include <string>

namespace kuv::MDModel {

class TMDProcessor;
class TMDUniverse;

// The key of the level of the attribute a path names, "object.key"; empty
// when the attribute has no dimension level with a key.
std::string LevelKeyPath(TMDUniverse& universe, const std::string& path);

// Whether the attribute a path names is the key, code or description of its
// level (a level with a key).
bool IdentifiesItsLevel(TMDUniverse& universe, const std::string& path);

void AddLevelKeyMembers(TMDProcessor& query, bool ordinaryAttributes = true);

}  // namespace kuv::MDModel
