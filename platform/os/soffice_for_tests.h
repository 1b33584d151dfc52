#pragma once
// Tests only: LibreOffice's converter, run headless without a shell. Each
// conversion keeps its profile in a folder of the caller's (so runs share
// nothing with each other or with a user's profile) and writes its output
// to soffice.log there.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace kuv::test {

// The soffice program on PATH; empty when LibreOffice is not installed.
inline std::string SofficePath() {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "soffice";
    if (start < end && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Converts the files to format (soffice's --convert-to) into outdir; options
// (an input filter, say) go before. The profile and soffice.log live in
// folder. True when soffice exited with 0.
inline bool SofficeConvert(const std::string& folder, const std::vector<std::string>& options, const std::string& format,
                           const std::string& outdir, const std::vector<std::string>& files) {
  const std::string soffice = SofficePath();
  if (soffice.empty()) return false;
  std::vector<std::string> arguments{soffice, "-env:UserInstallation=file://" + folder + "/profile", "--headless"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"--convert-to", format, "--outdir", outdir});
  arguments.insert(arguments.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = folder + "/soffice.log";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kuv::test
