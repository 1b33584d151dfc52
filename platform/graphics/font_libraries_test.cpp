#include "platform/graphics/font_libraries.h"

#include <dlfcn.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/core/library_leak_suppressions.h"  // the font libraries its probe brings in
#include "platform/os/dyn_lib.h"

namespace kuv {
namespace {

bool FontLibrariesLoaded() {
  void* pango = dlopen("libpangocairo-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (pango) dlclose(pango);
  return pango != nullptr;
}

// A library that drew a text is unloaded at once, as a short `kuvhost call`
// unloads its method libraries when the call has returned, while the
// threads pango started for that text may still run in its code. The text
// is drawn on a worker thread that has ended, as kuvhost's requests are:
// a thread that still runs keeps the library loaded.
TEST(FontLibraries, StayLoadedWhenTheLibraryThatBroughtThemInIsUnloaded) {
  ASSERT_FALSE(FontLibrariesLoaded()) << "this program links no font library of its own";
  {
    TDynLib probe(FONT_PROBE_PATH);
    auto textWidth = probe.Proc<int (*)()>("kuvProbeTextWidth");
    ASSERT_NE(textWidth, nullptr);
    int width = 0;
    std::thread([&] { width = textWidth(); }).join();
    EXPECT_GT(width, 0);
  }
  EXPECT_TRUE(FontLibrariesLoaded());
}

}  // namespace
}  // namespace kuv
