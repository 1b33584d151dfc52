#pragma once
// The host program's file and folder. The environment variable
// KUV_PROGRAM_PATH, when set and not empty, stands for the program's full
// path (tests and sandboxed runs put the program folder where they want it);
// otherwise the path is the one of /proc/self/exe.
#include <string>
#include <vector>

namespace kuv {

std::string ProgramPath();    // full path of the program file
std::string ProgramFolder();  // its folder, with the trailing delimiter
// A path from the settings: an absolute one as it is, a relative one under the program folder.
std::string ProgramRelativePath(const std::string& path);
// The process's command line, the program first.
std::vector<std::string> ProcessArguments();
// Tests: the command line ProcessArguments answers from now on; an empty
// list reads the process's own again.
void OverrideProcessArguments(std::vector<std::string> args);
// Whether an argument after the program is "/" + name, in any case.
bool FindCmdLineSwitch(const std::vector<std::string>& args, const std::string& name);
bool FindCmdLineSwitch(const std::string& name);

}  // namespace kuv
