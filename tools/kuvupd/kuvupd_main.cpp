// kuvupd [-worker N] [SOURCE TARGET]: refreshes the update-set metadata of
// the program's folder, or, with SOURCE and TARGET, makes deltas, moves
// SOURCE's files into TARGET and refreshes TARGET. Each pass runs N workers
// (one per processor without -worker). Progress goes to standard output,
// failures to standard error.
#include "server/system/update_set_maker.h"

int main() {
  kuv::TMKUPD maker;
  maker.Run();
  return 0;
}
