#include "server/common/recordset/wanted_places.h"

#include <utility>

namespace kuv {

TWantedPlaces::TWantedPlaces(std::span<const TFieldLayout> fields, std::span<const uint8_t> wanted) {
  if (fields.empty() || fields.size() > kMostFields) return;
  for (const TFieldLayout& field : fields) {
    if (field.Kind == TValueKind::Text || field.Kind == TValueKind::Long) return;
  }
  std::vector<TPlace> places;
  int32_t offset = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (wanted.empty() || (i < wanted.size() && wanted[i])) places.push_back({i, offset, fields[i].FixedSize});
    offset += fields[i].FixedSize;
  }
  places_ = std::move(places);
  if (places_.empty()) return;
  check_.NullMask = fields.size() == kMostFields ? ~uint32_t{0} : (uint32_t{1} << fields.size()) - 1;
  check_.ValueBytes = offset;
}

}  // namespace kuv
