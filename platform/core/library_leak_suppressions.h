#pragma once
// Tests under LeakSanitizer: fontconfig, pango, GLib and GMime keep caches
// and type tables for the life of the process, which the sanitizer would
// report at exit. Included by the units that bring those libraries in; the
// definitions are weak, so one copy stays in a program, and a program with
// suppressions of its own keeps those.
#if defined(__SANITIZE_ADDRESS__) || defined(KUV_SANITIZED)  // KUV_SANITIZED: a test program, not instrumented
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpango\nleak:libglib\nleak:libgobject\nleak:libgmime\n";
}
extern "C" __attribute__((weak)) const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
