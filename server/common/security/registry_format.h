#pragma once
// The key store's index file, all integers little-endian.
//
// Header, 28 bytes at offset 0:
//   0  11  "KUVRG" and six zero bytes
//  11   1  1
//  12   4  waste: signed count of data-file bytes that belong to no value
//  16   4  data end: where the next new or moved value goes
//  20   1  lock flag (0 on disk between operations; 1 marks an operation or
//          a compaction that has not finished)
//  21   3  not used (0)
//  24   4  change counter, signed, incremented by every write and compaction
//
// Entries follow, each 27 bytes and then the key:
//   0   1  deleted flag (non-zero: skipped)
//   1   4  offset of this entry in the index file
//   5   4  offset of the value in the data file
//   9   4  space reserved for the value
//  13   4  length of the value
//  17   2  length of the key
//  19   8  time of the last write, a date-time as a 64-bit float
//  27  ..  the key's bytes
#include <cstddef>
#include <cstdint>
#include <string>

namespace kuv {

inline constexpr size_t kRegHeaderSize = 28;
inline constexpr size_t kRegEntrySize = 27;
inline constexpr size_t kRegLockFlagOffset = 20;

struct TkuvRegHeader {
  int32_t Waste = 0;
  uint32_t DataEnd = 0;
  uint8_t LockFlag = 0;
  int32_t ChangeCounter = 0;
};

struct TkuvRegEntry {
  uint8_t Deleted = 0;
  uint32_t IndexOffset = 0;
  uint32_t DataOffset = 0;
  uint32_t Reserved = 0;
  uint32_t Length = 0;
  uint16_t KeyLength = 0;
  double Time = 0;
};

std::string WriteRegHeader(const TkuvRegHeader& header);
// p holds kRegHeaderSize bytes; the signature is not checked.
TkuvRegHeader ReadRegHeader(const char* p);
// Appends the 27 bytes of the entry.
void WriteRegEntry(const TkuvRegEntry& entry, std::string& out);
// p holds kRegEntrySize bytes.
TkuvRegEntry ReadRegEntry(const char* p);

}  // namespace kuv
