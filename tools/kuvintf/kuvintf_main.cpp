// kuvintf: builds an interface library file from sources in the kuvintf
// text form, and dumps a library back to that form.
//
//   kuvintf build [--split] -o LIBRARY.kuv SOURCE...
//   kuvintf dump LIBRARY.kuv [-o SOURCE]
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/command_help.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interface_options.h"
#include "tools/kuvintf/intf_text_reader.h"
#include "tools/kuvintf/intf_text_writer.h"

using namespace kuv;

namespace {

constexpr const char* kUsage =
    "usage: kuvintf build [--split] -o LIBRARY.kuv SOURCE...\n"
    "       kuvintf dump LIBRARY.kuv [-o SOURCE]\n";

struct TArguments {
  std::string Command;
  std::string Output;
  bool Split = false;
  std::vector<std::string> Inputs;
};

TArguments Parse(int argc, char** argv) {
  TArguments args;
  if (argc < 2) throw Exception(kUsage);
  args.Command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc)
      args.Output = argv[++i];
    else if (arg == "--split")
      args.Split = true;
    else if (!arg.empty() && arg[0] == '-')
      throw Exception(kUsage);
    else
      args.Inputs.push_back(arg);
  }
  return args;
}

// A path as the user gave it, never resolved in the program's folder.
std::string LocalFile(const std::string& path) { return ExtractFilePath(path).empty() ? "./" + path : path; }

void Build(const TArguments& args) {
  if (args.Output.empty() || args.Inputs.empty()) throw Exception(kUsage);
  TKUVInterfaceLib library;
  library.SetWatch(false);
  library.SetNotSplit(!args.Split);
  library.StartNewFile(LocalFile(args.Output));
  for (const std::string& input : args.Inputs) ReadLibraryText(ReadFileBytes(input), input, library);
  library.SaveToFile();
}

void Dump(const TArguments& args) {
  if (args.Inputs.size() != 1) throw Exception(kUsage);
  SetDefaultLoadScripts(true);
  TKUVInterfaceLib library;
  library.SetWatch(false);
  library.Open(LocalFile(args.Inputs[0]));
  std::string text = LibraryText(library);
  if (args.Output.empty())
    std::cout << text;
  else
    WriteFileAtomic(args.Output, text);
}

}  // namespace

int main(int argc, char** argv) {
  AnswerHelp(argc, argv, kUsage);
  try {
    // Deleted interfaces are kept and the library can be saved, as in the system library.
    SetFilterDeleted(false);
    TArguments args = Parse(argc, argv);
    if (args.Command == "build")
      Build(args);
    else if (args.Command == "dump")
      Dump(args);
    else
      throw Exception(kUsage);
    return 0;
  } catch (const Exception& e) {
    std::cerr << Cp1252ToUtf8(e.Message()) << (e.Message().ends_with("\n") ? "" : "\n");
    return 1;
  }
}
