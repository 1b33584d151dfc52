#include "reports/rendering/pages/gm_value_list.h"

#include "platform/core/exception.h"
#include "reports/rendering/pages/extended_codec.h"

namespace kuv {

bool TGmValueList::GetBoolean(std::string_view name, bool def) const { return GetValueDef(name, def).ToBool(); }

int32_t TGmValueList::GetInteger(std::string_view name, int32_t def) const { return GetValueDef(name, def).ToInt(); }

Extended TGmValueList::GetExtended(std::string_view name, Extended def) const {
  Variant value = GetValue(name);
  return value.IsEmpty() ? def : Extended(value.ToDouble());
}

std::string TGmValueList::GetString(std::string_view name, std::string_view def) const {
  Variant value = GetValue(name);
  return value.IsEmpty() ? std::string(def) : value.ToString();
}

std::string TGmValueList::Raw(std::string_view name, size_t size) const {
  Variant value = GetValue(name);
  if (value.IsEmpty()) return {};
  std::string bytes = value.ToString();
  if (!bytes.empty() && bytes.size() < size) throw Exception("Invalid point value: " + std::string(name));
  return bytes;
}

void TGmValueList::SetExtPoint(std::string_view name, TGmExtPoint value) {
  std::string bytes(2 * kExtendedBytes, '\0');
  EncodeExtended(value.X, &bytes[0]);
  EncodeExtended(value.Y, &bytes[kExtendedBytes]);
  SetValue(name, Variant(std::move(bytes)));
}

TGmExtPoint TGmValueList::GetExtPoint(std::string_view name, TGmExtPoint def) const {
  std::string bytes = Raw(name, 2 * kExtendedBytes);
  if (bytes.empty()) return def;
  return {DecodeExtended(&bytes[0]), DecodeExtended(&bytes[kExtendedBytes])};
}

void TGmValueList::SetExtRect(std::string_view name, const TGmExtRect& value) {
  std::string bytes(4 * kExtendedBytes, '\0');
  const Extended sides[] = {value.Left, value.Top, value.Right, value.Bottom};
  for (int i = 0; i < 4; ++i) EncodeExtended(sides[i], &bytes[i * kExtendedBytes]);
  SetValue(name, Variant(std::move(bytes)));
}

TGmExtRect TGmValueList::GetExtRect(std::string_view name, const TGmExtRect& def) const {
  std::string bytes = Raw(name, 4 * kExtendedBytes);
  if (bytes.empty()) return def;
  return {DecodeExtended(&bytes[0]), DecodeExtended(&bytes[kExtendedBytes]), DecodeExtended(&bytes[2 * kExtendedBytes]),
          DecodeExtended(&bytes[3 * kExtendedBytes])};
}

}  // namespace kuv
