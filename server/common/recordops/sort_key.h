#pragma once
// The fixed-size sort key of a record and the comparers of its values.
//
//   offset  bytes                 content
//   0       4                     the record's data offset (int32, as in the index)
//   4       4                     the record's length (int32)
//   then, for each sort field in order:
//           1                     null byte: 1 null, 0 not null
//           storage size          the stored value (zeros when null); a text's
//                                 last byte is NUL, so texts compare on at most
//                                 storage size - 1 characters
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/ascii_fold.h"
#include "server/common/recordset/field_kind.h"

namespace kuv {

class TkuvRecordset;
class TRecordReader;

inline constexpr int32_t kSortKeyEntryBytes = 8;

// Compares two stored values of size bytes: negative, 0 or positive.
using TValueComparer = int32_t (*)(const uint8_t* a, const uint8_t* b, int32_t size);
// Compares two whole keys (or records) of a sort.
using TKeyCompare = int32_t (*)(void* context, const uint8_t* a, const uint8_t* b);

// The comparer of numbers stored as T.
template <class T>
int32_t CompareNumbers(const uint8_t* a, const uint8_t* b, int32_t) {
  T x;
  T y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : (y < x ? 1 : 0);
}

// The comparer of booleans stored as int16: true (not 0) before false.
int32_t CompareBooleans(const uint8_t* a, const uint8_t* b, int32_t);

// The character a text sort compares in place of c: ASCII letters without case.
inline uint8_t FoldSortChar(uint8_t c) { return static_cast<uint8_t>(FoldAscii(static_cast<char>(c))); }

// The comparer of a field's stored values: doubles for `+`, `M` and `N`
// with decimals and for `D`, `H`, `T`; int32 for `+` and `N` without
// decimals; texts without case for `A`; true before false for `B`. Null for
// any other letter.
TValueComparer SortComparerOf(const TFieldLayout& field);

struct TSortFieldDesc {
  int32_t Field;
  // 1 ascending, -1 descending.
  int8_t Direction;
  // A null sorts before any value (else after), whatever the direction.
  bool NullsFirst;
  TValueComparer Comparer;
  // Of the value, after the null byte.
  int32_t Offset;
  int32_t Size;
  bool Text;
};

// A sort name's suffix (any case, after " desc" when both are given) that
// puts the field's nulls before its values.
inline constexpr std::string_view kNullsFirst = " nulls first";

// Descriptors of the names in order ("name desc", any case, sorts
// descending; see kNullsFirst). Raises "Field to order <name> not found" and
// "Unsuported field type in kuvStream.TkuvRecordset.Order <letter>".
std::vector<TSortFieldDesc> SortFieldDescs(TkuvRecordset& recordset, const std::vector<std::string>& names);
// Bytes of a key over the descriptors.
int32_t SortKeySize(const std::vector<TSortFieldDesc>& descs);
// Writes the sort fields of the record just read after the key's entry (the
// key is zeroed first).
void FillSortKey(TRecordReader& record, const std::vector<TSortFieldDesc>& descs, uint8_t* key);

// Appends a field's value (its stored bytes; isNull for a null) in a form
// that is the same bytes exactly when the field's sort comparer finds two
// values equal: a null flag, then a text folded as the comparer folds it, up
// to its first NUL and at most the characters the sort compares, ended by
// NUL; a fixed-size value as its storage size of bytes, with zero of either
// sign and every true alike; a field without a comparer as its bytes after
// their uint32 length. Grouping takes its group keys from it, so that its
// groups are those of the sort.
void AppendEqualityKey(const TFieldLayout& field, std::string_view bytes, bool isNull, std::string& key);

// Field by field over the descriptors; a null sorts first with nullsFirst or
// the field's NullsFirst, else last; the direction reverses only the comparer's result.
int32_t CompareSortKeys(const std::vector<TSortFieldDesc>& descs, const uint8_t* a, const uint8_t* b, bool nullsFirst);
// One field of two keys, a null first.
int32_t CompareSortField(const TSortFieldDesc& desc, const uint8_t* a, const uint8_t* b);

// The descriptors of the sort running in this thread.
const std::vector<TSortFieldDesc>& CurrentSortDescs();
// Installs descriptors for the thread while it lives; the previous ones come back after.
class TSortDescsScope {
 public:
  explicit TSortDescsScope(std::vector<TSortFieldDesc> descs);
  ~TSortDescsScope();
  TSortDescsScope(const TSortDescsScope&) = delete;
  TSortDescsScope& operator=(const TSortDescsScope&) = delete;

 private:
  std::vector<TSortFieldDesc> previous_;
};

// Over the thread's descriptors, a null sorting last.
int32_t CompareKeysDefault(const uint8_t* a, const uint8_t* b);

}  // namespace kuv
