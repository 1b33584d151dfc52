#pragma once
// The statements that prepare the tables a level reads before its select:
// a contract table becomes a view over the objects implementing it, a
// table filled by a server call a work table filled row by row, a set a
// work table of its keys, a materialized copy a work table copied from its
// source. Each table is prepared once per build.
#include <string>

namespace kuv::MDModel {

class TMDProcessor;

// query is the query being compiled.
std::string TablePreparation(TMDProcessor& query, TMDProcessor& level);

}  // namespace kuv::MDModel
