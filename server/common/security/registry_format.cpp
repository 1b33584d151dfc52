/*
 * Converts the index file's header and entries to and from packed bytes, one field at a time, so
 * that padding inside the structs never reaches the file. The offsets in the readers are the sums
 * of the widths the writers append, so both sides must change together.
 */
#include "server/common/security/registry_format.h"

#include <cstring>

namespace kuv {

namespace {
// Appends sizeof(T) bytes, so a change to a struct field's type would shift everything after it.
template <class T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));  // the platform is little-endian
  out.append(bytes, sizeof(T));
}

template <class T>
T Get(const char* p) {
  T value;
  // Copied because fields may be unaligned: an entry's integers start at 1, 5 and 9.
  std::memcpy(&value, p, sizeof(T));
  return value;
}
}  // namespace

std::string WriteRegHeader(const TkuvRegHeader& header) {
  // The length is explicit because the literal contains zero bytes, the first of which would
  // otherwise end it.
  std::string out("KUVRG\0\0\0\0\0\0\1", 12);
  Put(out, header.Waste);
  Put(out, header.DataEnd);
  Put(out, header.LockFlag);
  // Fills bytes 21 to 23, so the counter lands at 24.
  out.append(3, '\0');
  Put(out, header.ChangeCounter);
  return out;
}

TkuvRegHeader ReadRegHeader(const char* p) {
  TkuvRegHeader header;
  header.Waste = Get<int32_t>(p + 12);
  header.DataEnd = Get<uint32_t>(p + 16);
  header.LockFlag = Get<uint8_t>(p + 20);
  header.ChangeCounter = Get<int32_t>(p + 24);
  return header;
}

void WriteRegEntry(const TkuvRegEntry& entry, std::string& out) {
  Put(out, entry.Deleted);
  Put(out, entry.IndexOffset);
  Put(out, entry.DataOffset);
  Put(out, entry.Reserved);
  Put(out, entry.Length);
  Put(out, entry.KeyLength);
  Put(out, entry.Time);
}

TkuvRegEntry ReadRegEntry(const char* p) {
  TkuvRegEntry entry;
  entry.Deleted = Get<uint8_t>(p);
  entry.IndexOffset = Get<uint32_t>(p + 1);
  entry.DataOffset = Get<uint32_t>(p + 5);
  entry.Reserved = Get<uint32_t>(p + 9);
  entry.Length = Get<uint32_t>(p + 13);
  entry.KeyLength = Get<uint16_t>(p + 17);
  entry.Time = Get<double>(p + 19);
  return entry;
}

}  // namespace kuv
