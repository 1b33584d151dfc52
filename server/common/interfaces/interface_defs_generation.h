#pragma once
// The interface registry's generation of definitions: it changes whenever a
// library is loaded, reloaded or freed, its file is seen to change, or an
// interface or its definitions are edited, so that copies kept of earlier
// definitions are no longer taken.
#include <cstdint>

namespace kuv {

uint64_t InterfaceDefsGeneration();
void NoteInterfaceDefsChanged();

}  // namespace kuv
