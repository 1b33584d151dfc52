#include "platform/os/program_path.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
std::string ExecutablePath() {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) RaiseLastOSError("Cannot read /proc/self/exe");
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}
}  // namespace

std::string ProgramPath() {
  const char* overridden = std::getenv("KUV_PROGRAM_PATH");
  if (overridden != nullptr && *overridden != '\0') return overridden;
  return ExecutablePath();
}

std::string ProgramFolder() { return ExtractFilePath(ProgramPath()); }

std::string ProgramRelativePath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : ProgramFolder() + path;
}

namespace {

std::mutex argumentsLock;
std::vector<std::string> overriddenArguments;

}  // namespace

void OverrideProcessArguments(std::vector<std::string> args) {
  std::lock_guard lock(argumentsLock);
  overriddenArguments = std::move(args);
}

std::vector<std::string> ProcessArguments() {
  {
    std::lock_guard lock(argumentsLock);
    if (!overriddenArguments.empty()) return overriddenArguments;
  }
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(commandLine, arg, '\0');) args.push_back(arg);
  return args;
}

bool FindCmdLineSwitch(const std::vector<std::string>& args, const std::string& name) {
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i].size() == name.size() + 1 && args[i][0] == '/' && AnsiSameText(args[i].substr(1), name)) return true;
  return false;
}

bool FindCmdLineSwitch(const std::string& name) { return FindCmdLineSwitch(ProcessArguments(), name); }

}  // namespace kuv
