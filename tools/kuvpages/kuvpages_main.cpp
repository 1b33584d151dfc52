// kuvpages: shows a page section of the native page output.
//
//   kuvpages FILE [--png DIR] [--ppi N] [--dump]
//
// --png writes each page as DIR/page-NNN.png at N pixels per inch (96 by
// default); --dump (or no --png) prints the page list.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/pages/gm_page_raster.h"
#include "reports/rendering/pages/gm_page_section_reader.h"
#include "reports/rendering/pages/page_fonts.h"
#include "tools/kuvpages/page_dump.h"

using namespace kuv;

namespace {

constexpr const char* kUsage = "usage: kuvpages FILE [--png DIR] [--ppi N] [--dump]\n";
constexpr int32_t kMaxPpi = 1200;

struct TArguments {
  std::string File, PngFolder;
  int32_t Ppi = 96;
  bool Dump = false;
};

TArguments Parse(int argc, char** argv) {
  TArguments args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--png" && i + 1 < argc) {
      args.PngFolder = argv[++i];
    } else if (arg == "--ppi" && i + 1 < argc) {
      args.Ppi = std::atoi(argv[++i]);
      if (args.Ppi < 1 || args.Ppi > kMaxPpi) throw Exception("--ppi takes 1 to " + std::to_string(kMaxPpi));
    } else if (arg == "--dump") {
      args.Dump = true;
    } else if (arg.empty() || arg[0] == '-' || !args.File.empty()) {
      throw Exception(kUsage);
    } else {
      args.File = arg;
    }
  }
  if (args.File.empty()) throw Exception(kUsage);
  if (args.PngFolder.empty()) args.Dump = true;
  return args;
}

void WritePngs(TGmPageList& list, const TArguments& args) {
  for (int32_t n = 1; n <= list.Count(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/page-%03d.png", n);
    RasterizePage(list.Page(n), args.Ppi)->SavePng(args.PngFolder + name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    TArguments args = Parse(argc, argv);
    StartPageUnits();
    TFileStream file(args.File, FileMode::OpenRead);
    TGmPageList list;
    TGmPageSectionReader::Read(file, list);
    if (args.Dump) std::cout << Cp1252ToUtf8(DumpPageList(list));
    if (!args.PngFolder.empty()) WritePngs(list, args);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kuvpages: " << Cp1252ToUtf8(e.what()) << "\n";
    return 1;
  }
}
