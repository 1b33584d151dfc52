#include "platform/os/command_help.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kuv {

void AnswerHelp(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--help" && arg != "-h") continue;
    std::fputs(usage, stdout);
    std::fflush(stdout);
    std::exit(0);
  }
}

}  // namespace kuv
