#pragma once
// The text dump of what the native page stream container holds beside its
// pages: the navigation tree (indented by depth), the drill map (each
// entry with the key it names) and the report's data, one record a line.
#include <string>

#include "reports/rendering/md_drill_map.h"
#include "reports/rendering/md_navigation_tree.h"

namespace kuv {

class TkuvRecordset;

std::string DumpNavigationTree(Reports::TMDNavigationTree& tree);
std::string DumpDrillMap(const Reports::TMDDrillMap& map);
std::string DumpRecordset(TkuvRecordset& data);

}  // namespace kuv
