// kuvpages: shows the native page output: a whole container (zlib) or a
// bare page section.
//
//   kuvpages FILE [--png DIR] [--ppi N] [--dump]
//
// --png writes each page as DIR/page-NNN.png at N pixels per inch (96 by
// default); --dump (or no --png) prints the page list and, for a
// container, the navigation tree, the drill map and the report's data.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/command_help.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/md_page_container.h"
#include "reports/rendering/pages/gm_page_raster.h"
#include "reports/rendering/pages/gm_page_section_reader.h"
#include "reports/rendering/pages/page_fonts.h"
#include "server/common/recordset/recordset.h"
#include "tools/kuvpages/container_dump.h"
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

// A zlib header: deflate (method 8) and a check that divides by 31. A page
// section starts with a small tag count, which never passes.
bool IsContainer(TStream& file) {
  uint8_t header[2] = {0, 0};
  int64_t got = file.Read(header, 2);
  file.SetPosition(0);
  return got == 2 && (header[0] & 0x0F) == 8 && (header[0] * 256 + header[1]) % 31 == 0;
}

// The container's other sections as text; the pages go into list.
std::string ReadContainer(TStream& file, TGmPageList& list) {
  Reports::TMDNavigationTree tree;
  Reports::TMDDrillMap drillMap;
  TMemoryStream dataBytes;
  Reports::ReadPageContainer(file, tree, drillMap, list, dataBytes);
  TkuvRecordset data;
  dataBytes.SetPosition(0);
  data.LoadFromStream(dataBytes, true, TkuvRecordset::TStreamOrigin::Outside);
  return DumpNavigationTree(tree) + DumpDrillMap(drillMap) + DumpRecordset(data);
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
  AnswerHelp(argc, argv, kUsage);
  try {
    TArguments args = Parse(argc, argv);
    StartPageUnits();
    TFileStream file(args.File, FileMode::OpenRead);
    TGmPageList list;
    std::string indexes;
    if (IsContainer(file)) {
      indexes = ReadContainer(file, list);
    } else {
      TGmPageSectionReader::Read(file, list);
    }
    if (args.Dump) std::cout << Cp1252ToUtf8(DumpPageList(list) + indexes);
    if (!args.PngFolder.empty()) WritePngs(list, args);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kuvpages: " << Cp1252ToUtf8(e.what()) << "\n";
    return 1;
  }
}
