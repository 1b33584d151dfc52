/*
 * Swaps a new field list in before calling the FieldsChanged hook, and restores the old one if it
 * throws.
 */
#include "reports/dashboards/cube/cube_recordset.h"

namespace kuv {

TkuvCubeRecordset::TkuvCubeRecordset(TkuvCube& cube) : TkuvRecordset(), cube_(&cube) {}

void TkuvCubeRecordset::SetFieldNames(std::vector<std::string> names) {
  std::swap(field_names_, names);
  try {
    FieldsChanged();
  } catch (...) {
    field_names_ = std::move(names);
    throw;
  }
}

}  // namespace kuv
