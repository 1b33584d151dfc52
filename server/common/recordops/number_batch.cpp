#include "server/common/recordops/number_batch.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kuv {

namespace {
template <class TWord>
uint64_t StoredWord(const uint8_t* bytes) {
  TWord word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}
}  // namespace

TNumberBatch::TNumberBatch(TkuvRecordset& recordset, std::span<const int32_t> read, std::vector<TValueKind> kinds)
    : read_(read), kinds_(std::move(kinds)), key_kind_(recordset.FieldLayout(read[0]).Kind),
      key_size_(recordset.FieldLayout(read[0]).FixedSize), fixed_(recordset, read), keys_(kMostRecords),
      numbers_(kMostRecords * kinds_.size()), nulls_(kMostRecords * kinds_.size()), rows_(kMostRecords) {}

void TNumberBatch::Read(TRecordReader& reader, int32_t first, int32_t count) {
  null_keys_ = 0;
  whole_ = fixed_.Values(first, count, rows_.data());
  if (whole_) ReadRun(count);
  else ReadOneByOne(reader, first, count);
}

inline TNumberBatch::TKey TNumberBatch::KeyOf(TValueKind kind, int32_t size, const uint8_t* key, int32_t& lowest,
                                              int32_t& highest) {
  // A word of the key's own size: bytes of a size known only at run time,
  // copied into a zeroed word and read back whole, would wait on the store.
  uint64_t stored = size == 4 ? StoredWord<uint32_t>(key) : StoredWord<uint64_t>(key);
  // Zero of either sign is one key, as the sort compares them.
  bool zero = kind != TValueKind::Integer && StoredNumber(kind, key) == 0;
  auto integer = static_cast<int32_t>(stored);
  lowest = std::min(lowest, integer);
  highest = std::max(highest, integer);
  return {zero ? 0 : stored, stored, false};
}

void TNumberBatch::ReadRun(int32_t count) {
  std::span<const int32_t> offsets = fixed_.Offsets();
  const auto records = static_cast<size_t>(count);
  int32_t lowest = INT32_MAX;
  int32_t highest = INT32_MIN;
  const TValueKind kind = key_kind_;
  const int32_t size = key_size_;
  const uint8_t* const* rows = rows_.data();
  TKey* keys = keys_.data();
  for (size_t r = 0; r < records; ++r) keys[r] = KeyOf(kind, size, rows[r] + offsets[0], lowest, highest);
  lowest_ = lowest;
  highest_ = highest;
  const size_t aggregates = kinds_.size();
  for (size_t a = 0; a < aggregates; ++a) {
    const int32_t offset = offsets[1 + a];
    double* numbers = numbers_.data();
    auto column = [&](auto number) {
      for (size_t r = 0, slot = a; r < records; ++r, slot += aggregates) numbers[slot] = number(rows[r] + offset);
    };
    if (kinds_[a] == TValueKind::Integer) column([](const uint8_t* value) { return StoredNumber(TValueKind::Integer, value); });
    else if (IsNumberKind(kinds_[a])) column([](const uint8_t* value) { return StoredNumber(TValueKind::Float, value); });
    else column([](const uint8_t*) { return 0.0; });  // a counted field of another kind needs no number
  }
}

void TNumberBatch::ReadOneByOne(TRecordReader& reader, int32_t first, int32_t count) {
  std::span<const int32_t> offsets = fixed_.Offsets();
  const size_t aggregates = kinds_.size();
  int32_t lowest = INT32_MAX;
  int32_t highest = INT32_MIN;
  for (int32_t r = 0; r < count; ++r) {
    // Where the record's key (0) and aggregated fields lie, null for a null.
    const uint8_t* values = fixed_.Values(first + r);
    std::span<const TStoredField> fields = values ? std::span<const TStoredField>() : reader.Locate(first + r);
    auto at = [&](size_t i) { return values ? values + offsets[i] : fields[static_cast<size_t>(read_[i])].Data; };
    if (const uint8_t* key = at(0)) {
      keys_[static_cast<size_t>(r)] = KeyOf(key_kind_, key_size_, key, lowest, highest);
    } else {
      keys_[static_cast<size_t>(r)] = {0, 0, true};
      ++null_keys_;
    }
    for (size_t a = 0; a < aggregates; ++a) {
      const uint8_t* value = at(1 + a);
      size_t slot = static_cast<size_t>(r) * aggregates + a;
      nulls_[slot] = value == nullptr;
      numbers_[slot] = value && IsNumberKind(kinds_[a]) ? StoredNumber(kinds_[a], value) : 0;
    }
  }
  lowest_ = lowest;
  highest_ = highest;
}

}  // namespace kuv
