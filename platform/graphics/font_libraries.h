#pragma once
// The font libraries that drawing text brings in (pango and, through it,
// fontconfig, HarfBuzz and FreeType) stay loaded until the process ends,
// even when the method library that brought them in is unloaded first.
// Pango runs work of its own on threads it starts (fontconfig's start, font
// matching and sorting), which may still run when the library's last call
// has returned: unmapping their code under them ends the process with a
// segfault at an unmapped address. Kept loaded, their caches also stay
// reachable, as the leak check expects of them.
namespace kuv {

// Before the first font map or text context; once is enough, more are free.
void KeepFontLibrariesLoaded();

}  // namespace kuv
