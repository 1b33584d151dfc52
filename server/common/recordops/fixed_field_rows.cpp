#include "server/common/recordops/fixed_field_rows.h"

#include <algorithm>

namespace kuv {

namespace {
// The bits of the first 32 fields are read as one little-endian word.
constexpr int32_t kMostFields = 32;
}  // namespace

TFixedFieldRows::TFixedFieldRows(TkuvRecordset& recordset, std::span<const int32_t> fields)
    : recordset_(recordset), entries_(recordset.Index()) {
  if (fields.empty()) return;
  int32_t last = *std::max_element(fields.begin(), fields.end());
  if (*std::min_element(fields.begin(), fields.end()) < 0 || last >= std::min(kMostFields, recordset.FieldCount())) return;
  // The offset of each field up to the last one read.
  std::vector<int32_t> at(static_cast<size_t>(last) + 2, 0);
  for (int32_t field = 0; field <= last; ++field) {
    const TFieldLayout& layout = recordset.FieldLayout(field);
    if (layout.Kind == TValueKind::Text || layout.Kind == TValueKind::Long) return;
    at[static_cast<size_t>(field) + 1] = at[static_cast<size_t>(field)] + layout.FixedSize;
  }
  for (int32_t field : fields) offsets_.push_back(at[static_cast<size_t>(field)]);
  value_bytes_ = at.back();
  null_mask_ = last + 1 == kMostFields ? ~uint32_t{0} : (uint32_t{1} << (last + 1)) - 1;
}

}  // namespace kuv
