// kuvload NAME...: brings each named file of the program folder up to date
// from the server, as the libraries do outside the server, and prints its
// local path (an empty line when the server does not have the file).
// kuvload --interface METHOD: finds the interface through the interface
// registry, which asks the loader for its library files (and the server's
// extension libraries) before it opens them, and prints its field names.
// Failures go to standard error and the exit code is 1.
#include <cstdio>
#include <exception>
#include <string>

#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/loader/kuv_loader.h"
#include "server/common/loader/loader_unit.h"
#include "platform/os/command_help.h"

namespace {

void PrintFields(const std::string& method) {
  kuv::InstallModuleLoader();
  kuv::TKUVInterfaceSymbolDefs& fields = kuv::KuvInterfacesInstance().InterfaceByName(method).FieldDefs();
  for (int i = 0; i < fields.Count(); ++i) std::printf("%s\n", fields.GetItem(i).Name().c_str());
}

constexpr const char* kUsage = "usage: kuvload NAME...\n       kuvload --interface METHOD\n";

}  // namespace

int main(int argc, char** argv) {
  kuv::AnswerHelp(argc, argv, kUsage);
  if (argc < 2 || (std::string(argv[1]) == "--interface" && argc != 3)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (std::string(argv[1]) == "--interface") {
    try {
      PrintFields(argv[2]);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kuvload: %s: %s\n", argv[2], e.what());
      return 1;
    }
  }
  int code = 0;
  kuv::TkuvLoader loader;
  for (int i = 1; i < argc; ++i) {
    try {
      std::string path = loader.FetchFile(argv[i]);
      std::printf("%s\n", path.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kuvload: %s: %s\n", argv[i], e.what());
      code = 1;
    }
  }
  return code;
}
