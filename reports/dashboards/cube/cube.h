#pragma once
// TkuvCube: a flat result loaded as a multidimensional cube. Facts are the
// numeric fields named in its fact list; every other field is a dimension.
// Text dimensions are stored as the keys of their texts in the dimension
// map, so that grouping, indexes and look-ups work on numbers. Level 0 is the
// base level (every loaded record); the levels after it are cached
// aggregates (TkuvSlice::Level). The cube owns the views made on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/values/variant.h"
#include "reports/dashboards/cube/cube_data.h"
#include "reports/dashboards/cube/level.h"

namespace kuv {

class TkuvSlice;
class TkuvView;

class TkuvCube {
 public:
  TkuvCube();
  virtual ~TkuvCube();
  TkuvCube(const TkuvCube&) = delete;
  TkuvCube& operator=(const TkuvCube&) = delete;

  // Replaces the data by the source's records; the facts and the map carry
  // over, so that equal texts keep their keys.
  void Load(TkuvRecordset& source);
  // Takes data (new empty data for null) in place of the current, which it
  // releases, with a new level 0 over its records; cached levels go.
  void SetCubeData(TkuvCubeData* data);
  TkuvCubeData& Data() const { return *data_; }
  std::vector<std::string>& FactNames() const { return data_->FactNames(); }
  bool IsFact(const std::string& name) const;
  TKUVSymbolDefs& Schema() const { return data_->Schema(); }
  TkuvLevel& BaseLevel() const { return *levels_.front(); }
  bool Loaded() const { return loaded_ != 0; }
  bool IsTextDimension(const std::string& field) const;
  bool HasOrderingPrefix(const std::string& field) const;
  // Raises "Invalid dimension key <k>" for a key that is no entry of the map.
  std::string DimText(int64_t key) const { return data_->Map().Text(key); }
  // A text dimension's map text, else the value as text; without the first
  // 11 characters when the field has the ordering prefix.
  std::string DisplayText(const std::string& field, const Variant& value) const;
  // Shares another dictionary (not owned) with this cube's data.
  void SetDimMap(TkuvDimMap* map) { data_->SetMap(map); }
  // A new view, owned by the cube, on slice (not owned), or on a slice of its own when null.
  TkuvView& CreateView(TkuvSlice* slice = nullptr);
  // Called by a view as it goes.
  void ForgetView(TkuvView& view);

 protected:
  std::vector<std::unique_ptr<TkuvLevel>> levels_;

 private:
  TkuvCubeData* data_ = nullptr;
  int32_t loaded_ = 0;
  std::vector<TkuvView*> views_;
};

// The ordering-prefix flag of a field definition.
constexpr uint16_t kOrderingPrefixFlag = 256;
// Characters of the ordering prefix, never displayed.
constexpr size_t kOrderingPrefixLength = 11;

}  // namespace kuv
