#pragma once
// Room on the disk of an embedded database. A transaction that writes starts
// only while the disk holding the database file keeps its reserve free, so a
// full disk refuses writes with one clear text while reads go on (a read
// needs no room). The engine's own failure on a full disk, a write that the
// reserve did not foresee, names the database file by its absolute path:
// callers outside the pass-through group read this text in its place
// (host.cpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/cp1252.h"

namespace kuv {

inline constexpr std::string_view kDiskFullText = "Gravação recusada: disco cheio no servidor de dados"_w;
// The reserve of [DATASOURCE_OPTIONS] MIN_FREE_MB when it is absent.
inline constexpr int64_t kDefaultReserveMB = 64;

// Raises kDiskFullText when the disk of the file (of its folder, for a file
// not made yet) has fewer than reserveBytes free; nothing for a reserve of 0
// or a disk that cannot be examined.
void CheckRoomToWrite(const std::string& file, int64_t reserveBytes);
// Whether a failure's text tells a full disk: the text above, or the
// system's "No space left on device" in the engine's.
bool TellsADiskFull(std::string_view text);

}  // namespace kuv
