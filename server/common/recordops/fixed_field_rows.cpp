#include "server/common/recordops/fixed_field_rows.h"

#include <algorithm>

namespace kuv {

TFixedFieldRows::TFixedFieldRows(TkuvRecordset& recordset, std::span<const int32_t> fields)
    : recordset_(recordset), entries_(recordset.Index()) {
  if (fields.empty() || *std::min_element(fields.begin(), fields.end()) < 0) return;
  int32_t last = *std::max_element(fields.begin(), fields.end());
  if (last >= recordset.FieldCount()) return;
  std::vector<uint8_t> wanted(static_cast<size_t>(last) + 1, 0);
  for (int32_t field : fields) wanted[static_cast<size_t>(field)] = 1;
  places_ = TWantedPlaces({&recordset.FieldLayout(0), wanted.size()}, wanted);
  for (int32_t field : fields) {
    int32_t offset = places_.Offset(static_cast<size_t>(field));
    if (offset < 0) {  // a layout the places do not serve
      offsets_.clear();
      return;
    }
    offsets_.push_back(offset);
  }
}

}  // namespace kuv
