#pragma once
// The native page stream container: one zlib stream (RFC 1950, level 1)
// holding, one after the other and without length prefixes:
//   1. the navigation tree (md_navigation_tree.h)
//   2. the drill map (md_drill_map.h)
//   3. the page section (reports/rendering/pages/gm_page_list.h)
//   4. the report's data: a recordset stream saved with options 17
//      (schema included)
// Nothing else is written to the output stream.
#include <cstdint>

#include "platform/core/stream.h"
#include "reports/rendering/md_drill_map.h"
#include "reports/rendering/md_navigation_tree.h"
#include "reports/rendering/pages/gm_page_list.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

inline constexpr int kContainerLevel = 1;
inline constexpr uint8_t kContainerRecordsetOptions = 17;
// The most a container may inflate to.
inline constexpr int64_t kMaxContainerSize = int64_t(1) << 30;

// data nullptr: a recordset with no fields and no records.
void WritePageContainer(TStream& output, const TMDNavigationTree& tree, const TMDDrillMap& drillMap,
                        TGmPageList& pages, TkuvRecordset* data);

// Inflates the container (at most kMaxContainerSize bytes, else "Page
// stream is too large") and reads the first three sections; the rest, the
// recordset stream, is copied into data. Every count and length is checked
// against the bytes left.
void ReadPageContainer(TStream& input, TMDNavigationTree& tree, TMDDrillMap& drillMap, TGmPageList& pages,
                       TStream& data);

}  // namespace kuv::Reports
