#pragma once
// "--help" (or "-h") among a program's arguments is a request for its usage,
// never a file or folder name: the usage goes to standard output and the
// program ends with 0, whatever else the command line holds.

namespace kuv {

void AnswerHelp(int argc, char** argv, const char* usage);

}  // namespace kuv
