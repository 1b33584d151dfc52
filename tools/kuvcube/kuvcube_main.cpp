// kuvcube: a cube data file loaded into the cube engine, shown as text.
//
//   kuvcube FILE                     the cube's dimensions and facts
//   kuvcube FILE --rows DIM [--columns DIM] [--facts F1,F2] [--locale NAME]
//                                    the cells of that level with its totals
//
// Numbers are shown in pt_BR unless --locale names another ("C" for plain
// numbers). Errors: one line on stderr and exit 1; usage errors exit 2.
#include <iostream>
#include <optional>
#include <string>

#include "platform/core/exception.h"
#include "platform/os/command_help.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/rendering/cube/cube_file_loader.h"
#include "server/common/hash/delimited_text.h"
#include "tools/kuvcube/cube_table.h"

using namespace kuv;

namespace {

constexpr const char* kUsage =
    "usage: kuvcube FILE [--rows DIM [--columns DIM] [--facts F1,F2] [--locale NAME]]\n";

struct TUsageError {};

struct TArguments {
  std::string File;
  TCubeTableRequest Table;
  std::string Locale = "pt_BR";
};

TArguments Parse(int argc, char** argv) {
  TArguments args;
  bool tableOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = arg == "--rows" || arg == "--columns" || arg == "--facts" || arg == "--locale";
    if (valued) {
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) throw TUsageError();
      const std::string value = argv[++i];
      if (arg == "--rows") args.Table.Rows = value;
      if (arg == "--columns") args.Table.Columns = value;
      if (arg == "--facts") args.Table.Facts = SplitCommaText(value);
      if (arg == "--locale") args.Locale = value;
      tableOptions = tableOptions || arg != "--locale";
    } else if (arg.empty() || arg[0] == '-' || !args.File.empty()) {
      throw TUsageError();
    } else {
      args.File = arg;
    }
  }
  if (args.File.empty() || (tableOptions && args.Table.Rows.empty())) throw TUsageError();
  const std::optional<TNumberSeparators> separators = LocaleSeparators(args.Locale);
  if (!separators) throw Exception("unknown locale: " + Utf8ToCp1252(args.Locale));
  args.Table.Separators = *separators;
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  AnswerHelp(argc, argv, kUsage);
  try {
    const TArguments args = Parse(argc, argv);
    TkuvCube cube;
    Reports::LoadCubeFile(args.File, cube);
    std::cout << (args.Table.Rows.empty() ? DescribeCube(cube) : CubeTable(cube, args.Table));
    return 0;
  } catch (const TUsageError&) {
    std::cerr << kUsage;
    return 2;
  } catch (const std::exception& e) {
    // Messages are in the system's single-byte text, as the engine raises them.
    std::cerr << "kuvcube: " << Cp1252ToUtf8(e.what()) << "\n";
    return 1;
  }
}
