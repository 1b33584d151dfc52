#include "server/common/recordops/sort_key.h"

#include <algorithm>
#include <cstring>

#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
thread_local std::vector<TSortFieldDesc> tSortDescs;

// Texts end at their first NUL or at size bytes.
int32_t CompareTexts(const uint8_t* a, const uint8_t* b, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    uint8_t x = FoldSortChar(a[i]);
    uint8_t y = FoldSortChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// Removes suffix (any case) from the end of name; true when it was there.
bool StripSuffix(std::string_view& name, std::string_view suffix) {
  if (name.size() < suffix.size() || !AnsiSameText(name.substr(name.size() - suffix.size()), suffix)) return false;
  name.remove_suffix(suffix.size());
  return true;
}

// The field name of a sort name and the order its suffixes ask.
std::string_view StripOrder(std::string_view name, TSortFieldDesc& desc) {
  desc.NullsFirst = StripSuffix(name, kNullsFirst);
  desc.Direction = StripSuffix(name, " desc") ? -1 : 1;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}
}  // namespace

int32_t CompareBooleans(const uint8_t* a, const uint8_t* b, int32_t) {
  int16_t x;
  int16_t y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  bool tx = x != 0;
  bool ty = y != 0;
  return tx == ty ? 0 : (tx ? -1 : 1);
}

TValueComparer SortComparerOf(const TFieldLayout& field) {
  switch (field.Kind) {
    case TValueKind::Integer: return CompareNumbers<int32_t>;
    // Money is stored as a double whatever its Decimals.
    case TValueKind::Float:
    case TValueKind::Money:
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime: return CompareNumbers<double>;
    case TValueKind::Boolean: return CompareBooleans;
    case TValueKind::Text:
    case TValueKind::Long: return field.Letter == kTypeText ? CompareTexts : nullptr;
    case TValueKind::Raw: return nullptr;
  }
  return nullptr;
}

std::vector<TSortFieldDesc> SortFieldDescs(TkuvRecordset& recordset, const std::vector<std::string>& names) {
  std::vector<TSortFieldDesc> descs;
  int32_t offset = kSortKeyEntryBytes + 1;
  for (const std::string& given : names) {
    TSortFieldDesc desc{};
    std::string_view name = StripOrder(given, desc);
    desc.Field = recordset.FieldIndex(name);
    if (desc.Field < 0) throw EkuvRecordsetError("Field to order " + std::string(name) + " not found");
    const TFieldLayout& field = recordset.FieldLayout(desc.Field);
    desc.Comparer = SortComparerOf(field);
    if (!desc.Comparer) {
      throw EkuvRecordsetError("Unsuported field type in kuvStream.TkuvRecordset.Order " + std::string(1, field.Letter));
    }
    desc.Offset = offset;
    desc.Size = field.StorageSize;
    desc.Text = field.Letter == kTypeText;
    offset += desc.Size + 1;
    descs.push_back(desc);
  }
  return descs;
}

int32_t SortKeySize(const std::vector<TSortFieldDesc>& descs) {
  return descs.empty() ? kSortKeyEntryBytes : descs.back().Offset + descs.back().Size;
}

void FillSortKey(TRecordReader& record, const std::vector<TSortFieldDesc>& descs, uint8_t* key) {
  std::memset(key + kSortKeyEntryBytes, 0, static_cast<size_t>(SortKeySize(descs) - kSortKeyEntryBytes));
  for (const TSortFieldDesc& desc : descs) {
    const std::string& bytes = record.Stored(desc.Field);
    if (record.IsNull(desc.Field)) {
      key[desc.Offset - 1] = 1;
      continue;
    }
    std::memcpy(key + desc.Offset, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(desc.Size)));
    if (desc.Text && desc.Size > 0) key[desc.Offset + desc.Size - 1] = 0;
  }
}

void AppendEqualityKey(const TFieldLayout& field, std::string_view bytes, bool isNull, std::string& key) {
  key.push_back(isNull ? 1 : 0);
  if (isNull) return;
  TValueComparer comparer = SortComparerOf(field);
  if (!comparer) {
    auto length = static_cast<uint32_t>(bytes.size());
    key.append(reinterpret_cast<const char*>(&length), sizeof length);
    key.append(bytes);
    return;
  }
  if (comparer == CompareTexts) {
    // The sort key keeps a text's first storage size - 1 characters (its last byte is NUL).
    size_t room = field.StorageSize > 0 ? static_cast<size_t>(field.StorageSize - 1) : 0;
    for (size_t i = 0; i < room && i < bytes.size() && bytes[i] != 0; ++i) {
      key.push_back(static_cast<char>(FoldSortChar(static_cast<uint8_t>(bytes[i]))));
    }
    key.push_back(0);
    return;
  }
  size_t at = key.size();
  auto size = static_cast<size_t>(field.StorageSize);
  key.append(bytes.substr(0, size));
  key.resize(at + size, '\0');
  char* value = key.data() + at;
  if (comparer == CompareBooleans) {
    int16_t flag;
    std::memcpy(&flag, value, sizeof flag);
    flag = flag != 0 ? int16_t{-1} : int16_t{0};
    std::memcpy(value, &flag, sizeof flag);
  } else if (comparer == CompareNumbers<double>) {
    double number;
    std::memcpy(&number, value, sizeof number);
    if (number == 0) number = 0.0;
    std::memcpy(value, &number, sizeof number);
  }
}

int32_t CompareSortField(const TSortFieldDesc& desc, const uint8_t* a, const uint8_t* b) {
  uint8_t nullA = a[desc.Offset - 1];
  uint8_t nullB = b[desc.Offset - 1];
  if (nullA || nullB) return nullA && nullB ? 0 : (nullA ? -1 : 1);
  return desc.Comparer(a + desc.Offset, b + desc.Offset, desc.Size) * desc.Direction;
}

int32_t CompareSortKeys(const std::vector<TSortFieldDesc>& descs, const uint8_t* a, const uint8_t* b, bool nullsFirst) {
  for (const TSortFieldDesc& desc : descs) {
    uint8_t nullA = a[desc.Offset - 1];
    uint8_t nullB = b[desc.Offset - 1];
    if (nullA || nullB) {
      if (nullA && nullB) continue;
      return (nullA ? -1 : 1) * (nullsFirst || desc.NullsFirst ? 1 : -1);
    }
    int32_t result = desc.Comparer(a + desc.Offset, b + desc.Offset, desc.Size);
    if (result != 0) return result * desc.Direction;
  }
  return 0;
}

const std::vector<TSortFieldDesc>& CurrentSortDescs() { return tSortDescs; }

TSortDescsScope::TSortDescsScope(std::vector<TSortFieldDesc> descs) : previous_(std::move(tSortDescs)) {
  tSortDescs = std::move(descs);
}

TSortDescsScope::~TSortDescsScope() { tSortDescs = std::move(previous_); }

int32_t CompareKeysDefault(const uint8_t* a, const uint8_t* b) { return CompareSortKeys(tSortDescs, a, b, false); }

}  // namespace kuv
