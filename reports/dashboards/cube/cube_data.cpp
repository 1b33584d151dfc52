/*
 * Pairs the raw map pointer with an ownership flag, so that a map can be replaced, borrowed or
 * passed on.
 */
#include "reports/dashboards/cube/cube_data.h"

namespace kuv {

TkuvCubeData::TkuvCubeData()
    : map_(new TkuvDimMap()), records_(TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>())) {
  records_->SetFieldDefs(std::make_unique<TKUVSymbolDefs>());
}

TkuvCubeData::~TkuvCubeData() {
  if (owns_map_) delete map_;
}

void TkuvCubeData::SetMap(TkuvDimMap* map) {
  if (map == map_) return;
  if (owns_map_) delete map_;
  map_ = map;
  owns_map_ = false;
}

void TkuvCubeData::HandMapTo(TkuvCubeData& next) {
  if (next.owns_map_) delete next.map_;
  next.map_ = map_;
  // A borrowed map stays borrowed in next, so its real owner still frees it.
  next.owns_map_ = owns_map_;
  owns_map_ = false;
}

}  // namespace kuv
