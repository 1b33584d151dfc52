// kuvupd [-worker N] [SOURCE TARGET]: refreshes the update-set metadata of
// the program's folder, or, with SOURCE and TARGET, makes deltas, moves
// SOURCE's files into TARGET and refreshes TARGET. Each pass runs N workers
// (one per processor without -worker). Progress goes to standard output,
// failures to standard error and the log KUVUPD, and the exit code is 1.
#include "platform/os/command_help.h"
#include "server/system/update_set_maker.h"

int main(int argc, char** argv) {
  kuv::AnswerHelp(argc, argv, "usage: kuvupd [-worker N] [SOURCE TARGET]\n");
  kuv::TMKUPD maker;
  return maker.Run() ? 0 : 1;
}
