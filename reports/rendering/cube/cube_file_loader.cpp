#include "reports/rendering/cube/cube_file_loader.h"

#include "platform/os/files.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// The engine's aggregate code (the query's) of a fact's aggregation: the
// inverse of what the cube renderer sets.
uint8_t EngineAggregate(int32_t aggregation) {
  switch (aggregation) {
    case kAggregateMax:
      return 2;
    case kAggregateMin:
      return 3;
    case kAggregateFirst:
      return 4;
    case kAggregateLast:
      return 5;
    default:
      return 1;
  }
}

}  // namespace

void LoadCubeData(std::string_view bytes, TkuvCube& cube) {
  TCubeData data = ReadCubeData(bytes);
  std::vector<std::string> facts;
  for (const TCubeFact& fact : data.Definition.Facts) {
    const int32_t field = data.Rows->FieldIndex(fact.FieldName);
    if (field < 0) continue;  // a fact over no stored field has nothing to add up
    data.Rows->FieldDef(field).MeasureKind = EngineAggregate(fact.Aggregation);
    facts.push_back(data.Rows->FieldDef(field).Name());
  }
  cube.FactNames() = std::move(facts);
  cube.Load(*data.Rows);
}

void LoadCubeFile(const std::string& path, TkuvCube& cube) { LoadCubeData(ReadFileBytes(path), cube); }

}  // namespace kuv::Reports
