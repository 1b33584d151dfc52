#pragma once
// TkuvCubeData: the records a cube was loaded with, shared by the cube and
// its slices and counted by hand: AddRef adds a holder, Release drops one and
// frees the data with the last.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/cube/dim_map.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

// A fact whose value stands only in the cells of a level that holds every
// one of these dimensions (a running sum's stored values, a measure that
// coarser cells must not add up); other levels show 0, or no value.
struct TLevelBoundFact {
  std::vector<std::string> Dimensions;
  bool NullElsewhere = false;
};

class TkuvCubeData {
 public:
  // Data with no holder yet.
  static TkuvCubeData* New() { return new TkuvCubeData(); }
  TkuvCubeData(const TkuvCubeData&) = delete;
  TkuvCubeData& operator=(const TkuvCubeData&) = delete;

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ <= 0) delete this;
  }

  TkuvDimMap& Map() { return *map_; }
  // Hands another map to the data, which does not own it; the same map
  // again changes nothing.
  void SetMap(TkuvDimMap* map);
  // The map goes to next: owned there when it was owned here, and no longer
  // freed here.
  void HandMapTo(TkuvCubeData& next);

  // The fields as the loaded source defined them, texts still texts.
  TKUVSymbolDefs& Schema() { return schema_; }
  // The base records, each text dimension's text replaced by its key.
  TkuvRecordset& Records() { return *records_; }
  std::vector<std::string>& FactNames() { return fact_names_; }
  // By fact name; carried to the next data like the fact names.
  std::map<std::string, TLevelBoundFact>& BoundFacts() { return bound_facts_; }

 private:
  TkuvCubeData();
  ~TkuvCubeData();

  int32_t references_ = 0;
  TkuvDimMap* map_;
  bool owns_map_ = true;
  TKUVSymbolDefs schema_;
  std::unique_ptr<TkuvRecordset> records_;
  std::vector<std::string> fact_names_;
  std::map<std::string, TLevelBoundFact> bound_facts_;
};

}  // namespace kuv
