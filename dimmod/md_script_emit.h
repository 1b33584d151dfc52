#pragma once
// The script of a planned query: one section per sub-level (deepest
// first) and the main section, each ended by ";" CR LF CR LF. A sub-level
// becomes a view or a work table filled by its own script; the tables a
// level reads are prepared first (contract views, server calls, sets,
// groups, materialized copies).
#include <string>
#include <vector>

namespace kuv::MDModel {

class TMDProcessor;

// query is the query being compiled; main its working copy; levels the
// sub-levels in the order they are written.
std::string SectionedScript(TMDProcessor& query, TMDProcessor& main, const std::vector<TMDProcessor*>& levels);
std::string LevelScript(TMDProcessor& query, TMDProcessor& level);
std::string MainScript(TMDProcessor& query, TMDProcessor& main);
std::string ViewStatement(TMDProcessor& level);
std::string TableStatement(TMDProcessor& query, TMDProcessor& level, bool byBuildScript);
// The level's select and those of its union chain; select is the level's
// own when the caller has it already.
std::string UnionText(TMDProcessor& level, std::string select = {});
std::string PreparationChain(TMDProcessor& query, TMDProcessor& level);
std::string LookupScripts(TMDProcessor& query, TMDProcessor& level);
std::string ColumnDefinitions(TMDProcessor& level, bool resetFilter);
std::string InsertColumns(TMDProcessor& level);

}  // namespace kuv::MDModel
