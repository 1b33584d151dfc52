#pragma once
// What the module update loaders of one process share: the base folder
// (the host program's folder), the Windows version name, the names loaded
// so far (each name is brought up to date once per process), the global
// version read once from "_version.ini", and the mutex "DMUPD_DEPS" that
// serialises fetching hard dependencies. Tests make their own in place of
// the process's.
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/os/named_mutex.h"
#include "platform/text/ansi_case.h"

namespace kuv {

class TLoaderProcess {
 public:
  // baseFolder with its trailing separator.
  TLoaderProcess(std::string baseFolder, std::string windowsVersion);
  // The program folder and this machine's Windows version name.
  static TLoaderProcess& Instance();

  const std::string& BaseFolder() const { return base_folder_; }
  const std::string& WindowsVersion() const { return windows_version_; }
  bool IsLoaded(const std::string& name);
  void MarkLoaded(const std::string& name);
  // [Attributes] GlobalVersion of "_version.ini" in the base folder, read
  // on the first call of the process; a later copy takes effect in the next.
  std::string GlobalVersion();
  TMutex& DepsMutex() { return deps_; }

 private:
  struct TLessText {
    bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
  };
  const std::string base_folder_;
  const std::string windows_version_;
  std::mutex lock_;
  std::set<std::string, TLessText> loaded_;
  std::optional<std::string> global_version_;
  TMutex deps_;
};

}  // namespace kuv
