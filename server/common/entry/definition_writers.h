#pragma once
// Stored definitions run with their writer's rights: a report catalogue
// entry carries the group of whoever last wrote it (its GRUPO_USUARIO,
// "GROUP\user"), and while a definition read from the store runs, the calls
// its request makes in process are checked against that group as well as
// against the caller's. What the writer may not run (raw SQL through
// literal(), a client script through the pass-through) is refused whoever
// opens the definition: an administrator, the scheduler or a portal page.
//
// The host keeps the writers of the definitions a request runs, hands them to
// the requests it makes in process, and answers them in the request tag
// kDefinitionWritersTag, which no caller can send.
#include <string>
#include <vector>

#include "platform/core/interface.h"

namespace kuv {

// Asked of the calling thread's server context by interface query.
struct IkuvDefinitionWriters : IInterface {
  static constexpr TGUID IID{0x2D8B6F31, 0x7A45, 0x4C19, {0xB3, 0x0E, 0x51, 0x9A, 0xC6, 0x27, 0xE4, 0x8D}};
  // From now on, the requests the current one makes are checked against the
  // writer's group too, until the matching LeaveDefinition.
  virtual void EnterDefinition(const std::string& writerGroup) = 0;
  virtual void LeaveDefinition(const std::string& writerGroup) = 0;
};

// Each writer's group followed by "\" (a group name holds none), in the order
// the definitions were entered; empty when the request runs none.
inline constexpr const char* kDefinitionWritersTag = "KUVHOST/DEFINITION_WRITERS/1.0";

// The writer's group of a catalogue entry's GRUPO_USUARIO ("GROUP\user", or a
// group alone); empty when the entry names no writer (entries stored before
// writers were recorded), which no group rule grants.
std::string WriterGroupOf(const std::string& groupAndUser);

// The kDefinitionWritersTag text of the groups, and the groups of such a text.
std::string DefinitionWritersTag(const std::vector<std::string>& groups);
std::vector<std::string> DefinitionWriterGroups(const std::string& tag);

// The definition's writer for the scope's life, on the calling thread's
// server context. Outside a server nothing is held (the calls leave the
// process); a host that cannot hold it raises "The host checks no stored
// definition's writer" rather than run the definition with the opener's rights.
class TDefinitionWriterScope {
 public:
  explicit TDefinitionWriterScope(std::string writerGroup);
  ~TDefinitionWriterScope();
  TDefinitionWriterScope(const TDefinitionWriterScope&) = delete;
  TDefinitionWriterScope& operator=(const TDefinitionWriterScope&) = delete;

 private:
  IntfPtr<IkuvDefinitionWriters> writers_;
  std::string group_;
};

}  // namespace kuv
