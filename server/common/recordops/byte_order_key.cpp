#include "server/common/recordops/byte_order_key.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <algorithm>

namespace kuv {

namespace {
void PutBigEndian(uint32_t value, uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap32(value);
  std::memcpy(out, &value, sizeof value);
}

void PutBigEndian(uint64_t value, uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  std::memcpy(out, &value, sizeof value);
}

void InvertBytes(uint8_t* bytes, int32_t n) {
  for (int32_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}
}  // namespace

std::optional<TByteOrderKey> TByteOrderKey::For(const std::vector<TSortFieldDesc>& descs) {
  TByteOrderKey key;
  for (const TSortFieldDesc& desc : descs) {
    TField field{TKind::Int32, desc.Direction < 0, desc.NullsFirst, desc.Offset, 0};
    if (desc.Text) {
      field = {TKind::Text, field.Descending, field.NullsFirst, desc.Offset, std::max(desc.Size - 1, 0)};
    } else if (desc.Comparer == CompareNumbers<int32_t> && desc.Size == 4) {
      field.Size = 4;
    } else if (desc.Comparer == CompareNumbers<double> && desc.Size == 8) {
      field = {TKind::Double, field.Descending, field.NullsFirst, desc.Offset, 8};
    } else if (desc.Comparer == CompareBooleans && desc.Size >= 2) {
      field = {TKind::Boolean, field.Descending, field.NullsFirst, desc.Offset, 1};
    } else {
      return std::nullopt;
    }
    key.fields_.push_back(field);
    key.size_ += 1 + field.Size;
  }
  return key;
}

bool TByteOrderKey::Encode(const uint8_t* sortKey, uint8_t* out) const {
  for (const TField& field : fields_) {
    const uint8_t* value = sortKey + field.From;
    bool null = value[-1] != 0;
    // The flag byte orders a null after the values, or before them.
    *out++ = null != field.NullsFirst ? 1 : 0;
    if (null) {
      std::memset(out, 0, static_cast<size_t>(field.Size));
      out += field.Size;
      continue;
    }
    switch (field.Kind) {
      case TKind::Int32: {
        uint32_t bits;
        std::memcpy(&bits, value, sizeof bits);
        PutBigEndian(bits ^ 0x80000000u, out);
        break;
      }
      case TKind::Double: {
        double number;
        std::memcpy(&number, value, sizeof number);
        if (std::isnan(number)) return false;
        if (number == 0) number = 0.0;
        uint64_t bits = std::bit_cast<uint64_t>(number);
        PutBigEndian(bits >> 63 ? ~bits : bits | (uint64_t{1} << 63), out);
        break;
      }
      case TKind::Boolean: {
        int16_t flag;
        std::memcpy(&flag, value, sizeof flag);
        *out = flag != 0 ? 0 : 1;
        break;
      }
      case TKind::Text: {
        int32_t i = 0;
        for (; i < field.Size && value[i] != 0; ++i) out[i] = FoldSortChar(value[i]);
        std::memset(out + i, 0, static_cast<size_t>(field.Size - i));
        break;
      }
    }
    if (field.Descending) InvertBytes(out, field.Size);
    out += field.Size;
  }
  return true;
}

}  // namespace kuv
