/*
 * Finds the library file, loads it and looks up both exports once, so that later calls go straight
 * through the kept pointers.
 */
#include "host/method_library.h"

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"

namespace kuv {
namespace {

// "/opt/libkuvsystem.so" gives "kuvsystem"; a name without the prefix or suffix keeps that end as
// it is.
std::string LibraryName(const std::string& path) {
  std::string name = ExtractFileName(path);
  if (name.starts_with("lib")) name.erase(0, 3);
  if (name.ends_with(".so")) name.resize(name.size() - 3);
  return name;
}

}  // namespace

std::string MethodLibraryPath(const std::string& path) {
  if (path.find('/') != std::string::npos) return path;
  const std::string beside = ProgramFolder() + path;
  return FileExists(beside) ? beside : path;
}

TMethodLibrary::TMethodLibrary(const std::string& path)
    : path_(MethodLibraryPath(path)), name_(LibraryName(path)), lib_(std::make_unique<TDynLib>(path_)) {
  entry_ = lib_->Proc<TKuvLibEntryProc>(kLibEntryExport);
  if (!entry_) throw Exception("The library " + path + " does not export " + kLibEntryExport);
  shutdown_ = lib_->Proc<TKuvLibShutdownProc>(kLibShutdownExport);
}

TMethodLibrary::~TMethodLibrary() {
  // This body runs before lib_ is destroyed, so the library is still held while its shutdown runs.
  if (shutdown_) shutdown_();
}

}  // namespace kuv
