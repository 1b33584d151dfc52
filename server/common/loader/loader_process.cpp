/*
 * Keeps the record of loaded names and the cached global version behind one lock, held for a
 * single call at a time, so IsLoaded followed by MarkLoaded is two separate steps.
 */
#include "server/common/loader/loader_process.h"

#include "platform/config/ini_file.h"
#include "platform/os/program_path.h"
#include "server/common/loader/update_names.h"
#include "server/common/loader/windows_version_name.h"

namespace kuv {

TLoaderProcess::TLoaderProcess(std::string baseFolder, std::string windowsVersion)
    : base_folder_(std::move(baseFolder)), windows_version_(std::move(windowsVersion)), deps_("DMUPD_DEPS") {}

TLoaderProcess& TLoaderProcess::Instance() {
  static TLoaderProcess process(ProgramFolder(), CurrentWindowsVersionName());
  return process;
}

bool TLoaderProcess::IsLoaded(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  return loaded_.count(name) != 0;
}

void TLoaderProcess::MarkLoaded(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  loaded_.insert(name);
}

std::string TLoaderProcess::GlobalVersion() {
  std::lock_guard<std::mutex> hold(lock_);
  // The optional tells "not read yet" from "read and empty", so a missing version is cached too;
  // the lock stays held during the read so that it happens once.
  if (!global_version_) {
    TMemIniFile version(base_folder_ + std::string(kVersionFileName));
    global_version_ = version.ReadString("Attributes", "GlobalVersion", "");
  }
  return *global_version_;
}

}  // namespace kuv
