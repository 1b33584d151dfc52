#pragma once
// The stored access list (integers little-endian; "text" is a 16-bit length
// and its bytes):
//
//   1 byte   version: written as 9, 1 to 9 read
//   4 bytes  checksum (signed)
//   text     list name
//   4 bytes  entry count
//   entries  Number (2), Kind (1), Marked (1), Caption, Key, Action   from 1
//            Category                                                  from 2
//            ParentKey, KeyPrefix                                      from 3
//            Text1                                                     from 4
//            Text2                                                     from 5
//            Condition, Text3                                          from 6
//            Option                                                    from 7
//            KeyKind (1), Level (1)                                    from 8
//            Pointer                                                   from 9
//
// Fields absent in a version read as empty or 0; Granted and Note are never stored.
#include <cstdint>
#include <string>
#include <vector>

#include "server/common/security/access_list.h"

namespace kuv {

class TStream;

inline constexpr uint8_t kAccessListVersion = 9;

struct TStoredAccessList {
  int32_t Checksum = 0;
  std::string Name;
  std::vector<TAccessRec> Entries;
};

// From the stream's position; an empty rest is an empty list. A version
// outside 1-9 raises "Invalid access list version " + n.
TStoredAccessList ReadStoredAccessList(TStream& stream);
// Writes version 9 (or the version given, for fixtures of older ones).
void WriteStoredAccessList(TStream& stream, const TStoredAccessList& list, uint8_t version = kAccessListVersion);
// The checksum of a stored list without reading it: 0 unless the stream
// holds more than 4 bytes.
int32_t StoredChecksum(TStream& stream);

}  // namespace kuv
