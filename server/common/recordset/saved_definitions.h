#pragma once
// What a saved recordset's definitions are read from, looked at without
// reading the recordset (the stream's layout is in recordset_stream.cpp).
#include <cstdint>
#include <optional>
#include <string>

namespace kuv {

class TStream;

// The flags byte and the definitions chunk's bytes of the saved recordset at
// the stream's position, the stream left where it was: two streams whose
// records a load would read with the same definitions give the same text.
// Empty for a stream without definitions or one too short to hold them.
std::string SavedDefinitions(TStream& saved);

// Where SavedDefinitions finds them: the flags byte, and the definitions
// chunk's bytes by their offset in the stream; nullopt where it finds none.
struct TSavedDefinitionsPlace {
  uint8_t Flags;
  int64_t Chunk;
  int32_t Length;
};
std::optional<TSavedDefinitionsPlace> FindSavedDefinitions(TStream& saved);

}  // namespace kuv
