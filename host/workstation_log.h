#pragma once
// workstations.inf beside the host: every top-level call adds 1 to
// [accesscount] of its workstation and sets its [lastaccess] to the time of
// the call. The workstation is the context's tag "KUVCONTEXT/WORKSTATION/1.0",
// else this machine's name. The file is rewritten whole (atomically) under a
// named mutex, so hosts of one installation do not lose each other's counts.
#include <string>

namespace kuv {

inline constexpr const char* kContextWorkstationTag = "KUVCONTEXT/WORKSTATION/1.0";
inline constexpr size_t kMaxWorkstationName = 64;

// A tag of the call's context text read as a tag bag; empty when the context
// is of another form or lacks the tag.
std::string ContextTag(const std::string& contextText, const std::string& tag);
// The name becomes a key of an ini file: it must be printable, at most
// kMaxWorkstationName bytes, without "=", "[", "]" or line breaks; raises
// "Nome de estação de trabalho inválido" for any other.
void CheckWorkstationName(const std::string& name);
// The context's workstation, checked, else this machine's name.
std::string ContextWorkstation(const std::string& contextText);
void LogWorkstationAccess(const std::string& programFolder, const std::string& workstation);

}  // namespace kuv
