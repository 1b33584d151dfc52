#pragma once
// A method library loaded by path: its entry and, when exported, its shutdown.
// A path without a folder ("libkuvsystem.so") names the library beside the
// program when that file exists, else whatever the system's loader finds.
#include <memory>
#include <string>

#include "platform/os/dyn_lib.h"
#include "server/common/entry/lib_exports.h"

namespace kuv {

std::string MethodLibraryPath(const std::string& path);

class TMethodLibrary {
 public:
  // Raises when the library cannot be loaded or does not export the entry.
  explicit TMethodLibrary(const std::string& path);
  ~TMethodLibrary();  // runs the library's shutdown when it exports one
  TMethodLibrary(const TMethodLibrary&) = delete;
  TMethodLibrary& operator=(const TMethodLibrary&) = delete;

  int32_t Call(const char* name, IkuvInput* input, IkuvOutput* output, IkuvDataPool* context, char* errorBuf) const {
    return entry_(name, input, output, context, errorBuf);
  }
  const std::string& Path() const { return path_; }
  // The file name without "lib" in front and ".so" behind: "kuvsystem".
  const std::string& Name() const { return name_; }

 private:
  std::string path_, name_;
  std::unique_ptr<TDynLib> lib_;
  TKuvLibEntryProc entry_ = nullptr;
  TKuvLibShutdownProc shutdown_ = nullptr;
};

}  // namespace kuv
