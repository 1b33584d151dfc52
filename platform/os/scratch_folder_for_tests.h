#pragma once
// Tests only: a fresh folder under /tmp, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/runtime_folder.h"
#include "platform/os/temp_files.h"

namespace kuv {

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/kuvtest-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // A folder that served as a program folder takes that installation's
  // runtime folder (the engine's lock files) with it.
  ~ScratchFolder() {
    std::filesystem::remove_all(path_);
    std::filesystem::remove_all(RuntimeFolderOf(path_));
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file below the folder, creating its folders.
  void Put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  std::string path_;
};

// Tests only: a scratch folder that stands as the program's folder (through
// KUV_PROGRAM_PATH) while it lives; the temporary folder the program's code
// makes for that installation goes with it.
class ScratchProgramFolder : public ScratchFolder {
 public:
  explicit ScratchProgramFolder(const std::string& program) {
    setenv("KUV_PROGRAM_PATH", (*this / program).c_str(), 1);
  }
  ~ScratchProgramFolder() { std::filesystem::remove_all(TempFolderOf(Path())); }
};

}  // namespace kuv
