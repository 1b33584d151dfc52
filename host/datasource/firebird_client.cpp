#include "host/datasource/firebird_client.h"

#include <ibase.h>
#include <stdlib.h>

#include <array>
#include <cstring>

#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/os/runtime_folder.h"

namespace kuv {

bool EFirebirdError::Cancelled() const { return code_ == isc_cancelled; }

TFirebirdClient& TFirebirdClient::Instance() {
  static TFirebirdClient client;
  return client;
}

namespace {
std::string PreparedFolder(const std::string& path) {
  if (!ForceDirectories(path)) RaiseLastOSError("Cannot create the folder " + path);
  return path;
}
}  // namespace

TFirebirdClient::TFirebirdClient() {
  lockFolder_ = PreparedFolder(RuntimeFolder() + "firebird/");
  std::string tmp = PreparedFolder(ProgramFolder() + "firebird/tmp/");
  setenv("FIREBIRD_LOCK", lockFolder_.c_str(), 1);
  setenv("FIREBIRD_TMP", tmp.c_str(), 1);
  master_ = Firebird::fb_get_master_interface();
  util_ = master_->getUtilInterface();
  provider_ = master_->getDispatcher();
}

void TFirebirdClient::Shutdown() {
  FbCall([&](auto* st) { provider_->shutdown(st, 0, fb_shutrsn_app_stopped); });
}

void TFirebirdClient::Raise(const Firebird::IStatus* status) const {
  std::array<char, 4096> text{};
  util_->formatStatus(text.data(), text.size(), const_cast<Firebird::IStatus*>(status));
  const intptr_t* errors = status->getErrors();
  intptr_t code = errors[0] == isc_arg_gds ? errors[1] : 0;
  throw EFirebirdError(std::string(text.data(), strnlen(text.data(), text.size())), code);
}

}  // namespace kuv

#if defined(__SANITIZE_ADDRESS__)
// For every program that links the data sources under the sanitizers:
// - the client library keeps its character-set converters (iconv) and the ICU
//   collation objects for the life of the process and never frees them;
// - the engine's plugins carry thread-local storage and leave the leak
//   checker's record of dynamic thread-local blocks unusable (it crashes
//   walking them), so thread-local storage is not scanned for references;
// - the libraries the client loads by itself keep the loader's records of
//   their dependencies; once other libraries (the XML parser of the model)
//   stand in the program, the client's frames are no longer named on those
//   stacks, so the loader's own routine names them;
// - GLib and GMime, which the mail layer brings in, keep their type tables,
//   and fontconfig and pango, which drawing brings in, their caches
//   (library_leak_suppressions.h).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\nleak:libicuuc.so\nleak:_dl_map_object_deps\nleak:libglib\nleak:libgobject\nleak:libgmime\n"
         "leak:libfontconfig\nleak:libpango\n";
}
extern "C" const char* __lsan_default_options() { return "use_tls=0:print_suppressions=0"; }
#endif
