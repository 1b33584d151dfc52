#pragma once
// The font rules of report output: the fontconfig file installed beside the
// host program (fonts.conf) maps the faces reports name (Arial, Times New
// Roman, Courier New, Tahoma, Verdana, MS Sans Serif, Segoe UI) to Debian's
// Liberation faces, so that a running server lays text out as the tests do.
#include <string>

namespace kuv {

// Makes the rules of the file the process's fontconfig configuration and
// tells the text layout about it; false when the file cannot be loaded
// (the system's rules stay).
bool LoadPageFontRules(const std::string& path);
// The rules file beside the running program.
std::string PageFontRulesBesideProgram();
// What the reports library runs at its start: the rules beside the program,
// when they are there.
void StartPageUnits();

}  // namespace kuv
