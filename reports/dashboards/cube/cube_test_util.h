#pragma once
// Tests only: cubes loaded from rows of values.
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/cube/slice.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

struct TFact {
  const char* Name;
  uint8_t Code;  // the aggregate code
};

// The rows loaded into a new cube whose facts are the given fields.
inline std::unique_ptr<TkuvCube> LoadedCube(std::initializer_list<TFieldColumn> fields, std::vector<TFact> facts,
                                            const std::vector<std::vector<Variant>>& rows) {
  std::unique_ptr<TkuvRecordset> source = Table(fields, rows);
  for (const TFact& fact : facts) source->FieldDef(source->FieldIndex(fact.Name)).MeasureKind = fact.Code;
  auto cube = std::make_unique<TkuvCube>();
  for (const TFact& fact : facts) cube->FactNames().push_back(fact.Name);
  cube->Load(*source);
  return cube;
}

}  // namespace kuv::test
