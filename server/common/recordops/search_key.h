#pragma once
// The search key of locate and the hash indexes: for each field of a list, in
// list order, a part of storage size + 2 bytes:
//
//   bytes          content
//   storage size   the stored value without length prefix (zeros after a
//                  shorter value; all zeros when null)
//   1              terminator 0
//   1              null byte: 1 null, 0 not null
//
// The key length is the sum of the parts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;
class TRecordReader;

struct TKeyPart {
  int32_t Field;
  // Of the part in the key (0-based).
  int32_t Offset;
  int32_t Size;
  bool Text;
};

struct TSearchKeyLayout {
  std::vector<TKeyPart> Parts;
  int32_t Length = 0;
  int32_t LargestPart = 0;
  bool AnyText = false;
};

// Raises "Field <name> not found" and, for a field of storage size 0, "Can
// not index a blob field.".
TSearchKeyLayout SearchKeyLayout(TkuvRecordset& recordset, const std::vector<std::string>& names);
// The key of the current record.
void RecordSearchKey(TkuvRecordset& recordset, const TSearchKeyLayout& layout, std::string& key);
// The key of the record the reader read last (its fields include the layout's).
void ReaderSearchKey(TRecordReader& reader, const TSearchKeyLayout& layout, std::string& key);
// The key of values, one per part in order (an empty or null value is a
// null part). A value its field cannot take raises "Error trying to write
// field <name> at <definition name> to <letter>".
void ValuesSearchKey(TkuvRecordset& recordset, const std::vector<TKeyPart>& parts, const std::vector<Variant>& values,
                     std::string& key);

}  // namespace kuv
