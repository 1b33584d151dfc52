#include "host/method_library.h"

#include "platform/core/exception.h"
#include "platform/os/file_names.h"

namespace kuv {
namespace {

std::string LibraryName(const std::string& path) {
  std::string name = ExtractFileName(path);
  if (name.starts_with("lib")) name.erase(0, 3);
  if (name.ends_with(".so")) name.resize(name.size() - 3);
  return name;
}

}  // namespace

TMethodLibrary::TMethodLibrary(const std::string& path)
    : path_(path), name_(LibraryName(path)), lib_(std::make_unique<TDynLib>(path)) {
  entry_ = lib_->Proc<TKuvLibEntryProc>(kLibEntryExport);
  if (!entry_) throw Exception("The library " + path + " does not export " + kLibEntryExport);
  shutdown_ = lib_->Proc<TKuvLibShutdownProc>(kLibShutdownExport);
}

TMethodLibrary::~TMethodLibrary() {
  if (shutdown_) shutdown_();
}

}  // namespace kuv
