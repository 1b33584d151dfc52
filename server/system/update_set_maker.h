#pragma once
// TMKUPD: the maker of update sets, the folders the module loader keeps
// program files current from. Every file of a set has "<file>.upd" beside it
// (an ini file: [Attributes] CheckSum, Age, GlobalVersion, IsPack;
// [Diff_Files] base checksum = delta file; [hard_dependencies] path =
// checksum; [soft_dependencies] written by hand), and the set's folder holds
// "_version.ini" ([Attributes] GlobalVersion). Checksums are written as
// signed decimals.
//
// A one-folder run refreshes the metadata of the files of one folder. A
// two-folder run (source and target given) first writes deltas (".diff",
// delta_file.h) for large changed files, moves the source files into the
// target, then refreshes the target's metadata. Each pass runs one worker per
// processor over a shared queue; runs in one process are serialised.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

// Drawn once per process, uniformly from 0 to 2147483646.
int32_t UpdateSetVersion();

// The file's CRC-32 register without final complement; 0 when it cannot be read.
uint32_t FileChecksumOrZero(const std::string& path);

// The maker's command line after the program: [-worker N] [SOURCE TARGET].
// "-worker" (any case) with a count of 1 to 1024 sets the workers of each
// pass; without it there is one per processor (Workers 0).
struct TMakerArguments {
  std::string Source, Target;
  unsigned Workers = 0;
};
TMakerArguments ParseMakerArguments(const std::vector<std::string>& args);

class TMKUPD {
 public:
  virtual ~TMKUPD() = default;
  // The whole run; failures are reported through ReportError, never raised.
  // False when any was.
  bool Run();

  const std::string& SourceFolder() const { return source_folder_; }
  const std::string& TargetFolder() const { return target_folder_; }

 protected:
  // Paths, relative to folder, of every file below it; folders whose name
  // begins with "_" are skipped.
  virtual void ListFiles(const std::string& folder, std::vector<std::string>& files);
  virtual void Log(const std::string& text);
  virtual void LogText(const std::string& text);
  virtual void GetPaths(std::string& programPath, std::string& sourceArg, std::string& targetArg);
  virtual void ReportError(const std::string& text);

  unsigned workers_ = 0;  // per pass; 0: one per processor

 private:
  void RunLocked();
  void DeltaPass();
  void MovePass();
  void MetadataPass();

  std::string program_path_, source_arg_, target_arg_;
  std::string source_folder_, target_folder_;
  std::vector<std::string> files_;
  bool failed_ = false;
};

// The maker over a module's installed application files, in the server's
// "files/apps" folder; it writes no progress.
class TModuleUPD : public TMKUPD {
 public:
  TModuleUPD(std::string serverFolder, const std::vector<std::string>& appFiles)
      : server_folder_(std::move(serverFolder)), app_files_(appFiles) {}

 protected:
  void ListFiles(const std::string& folder, std::vector<std::string>& files) override;
  void Log(const std::string&) override {}
  void LogText(const std::string&) override {}
  void GetPaths(std::string& programPath, std::string& sourceArg, std::string& targetArg) override;
  void ReportError(const std::string& text) override;

 private:
  std::string server_folder_;
  const std::vector<std::string>& app_files_;
};

}  // namespace kuv
