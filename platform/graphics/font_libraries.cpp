#include "platform/graphics/font_libraries.h"

#include <dlfcn.h>
#include <pango/pangocairo.h>

#include <mutex>

namespace kuv {

void KeepFontLibrariesLoaded() {
  static std::once_flag kept;
  std::call_once(kept, [] {
    // The library of pango's cairo font map, found by one of its routines:
    // what it needs (pango's fontconfig font map, whose threads those are,
    // and the libraries below it) stays loaded with it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pango_cairo_create_context), &info) && info.dli_fname)
      dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  });
}

}  // namespace kuv
