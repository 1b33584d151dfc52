#include "tools/kuvcube/cube_table.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "reports/dashboards/cube/cube_test_util.h"

namespace kuv {
namespace {

// Two states, two products (one spelled in the single-byte text), two summed facts.
std::unique_ptr<TkuvCube> Sales() {
  return test::LoadedCube({{"UF", 'A', 5}, {"PRODUTO", 'A', 10}, {"QTD", 'N', 8}, {"VALOR", 'N', 8, 2}},
                          {{"QTD", 1}, {"VALOR", 1}},
                          {{"SP", "Caneta", 2, 1500.5}, {"SP", "L\xE1pis", 1, 0.75}, {"RJ", "Caneta", 3, 4000}});
}

TEST(CubeTable, ListsDimensionsAndFacts) {
  EXPECT_EQ(DescribeCube(*Sales()), "dimensions: UF, PRODUTO\nfacts: QTD, VALOR\n");
}

// The totals are the engine's: the state and grand totals sum the cells,
// the empty crossing (RJ, Lápis) stays blank.
TEST(CubeTable, PrintsTheCellsOfOneLevelWithTheirTotals) {
  const TNumberSeparators ptBR{',', '.'};
  const TNumberSeparators c{'.', ','};
  struct TCase {
    const char* Name;
    TCubeTableRequest Request;
    const char* Table;
  } cases[] = {
      {"rows only, every fact", {"UF", "", {}, ptBR},
       "UF     QTD     VALOR\n"
       "RJ       3     4.000\n"
       "SP       3  1.501,25\n"
       "Total    6  5.501,25\n"},
      {"rows by columns, names in any case", {"uf", "produto", {"valor"}, c},
       "UF \\ PRODUTO   Caneta  Lápis     Total\n"
       "RJ              4,000            4,000\n"
       "SP            1,500.5   0.75  1,501.25\n"
       "Total         5,500.5   0.75  5,501.25\n"},
      {"a fact list, in its order", {"PRODUTO", "", {"VALOR", "QTD"}, ptBR},
       "PRODUTO     VALOR  QTD\n"
       "Caneta    5.500,5    5\n"
       "Lápis        0,75    1\n"
       "Total    5.501,25    6\n"},
      {"rows by columns, two facts", {"UF", "PRODUTO", {"QTD", "VALOR"}, ptBR},
       "UF \\ PRODUTO  Caneta QTD  Caneta VALOR  Lápis QTD  Lápis VALOR  Total QTD  Total VALOR\n"
       "RJ                     3         4.000                                  3        4.000\n"
       "SP                     2       1.500,5          1         0,75          3     1.501,25\n"
       "Total                  5       5.500,5          1         0,75          6     5.501,25\n"},
  };
  for (const TCase& test : cases) {
    auto cube = Sales();
    EXPECT_EQ(CubeTable(*cube, test.Request), test.Table) << test.Name;
  }
}

TEST(CubeTable, RefusesNamesTheCubeDoesNotHold) {
  struct TCase {
    TCubeTableRequest Request;
    const char* Message;
  } cases[] = {
      {{"CIDADE", "", {}, {}}, "unknown dimension: CIDADE"},
      {{"UF", "VALOR", {}, {}}, "unknown dimension: VALOR"},  // a fact is no dimension
      {{"UF", "", {"QTD", "PRECO"}, {}}, "unknown fact: PRECO"},
      {{"UF", "", {"PRODUTO"}, {}}, "unknown fact: PRODUTO"},
  };
  for (const TCase& test : cases) {
    auto cube = Sales();
    try {
      CubeTable(*cube, test.Request);
      ADD_FAILURE() << test.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), test.Message);
    }
  }
}

struct TRun {
  int Status;
  std::string Output;
};

TRun RunKuvCube(const std::string& arguments) {
  const std::string command = std::string(KUVCUBE_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  return {WEXITSTATUS(pclose(pipe)), out};
}

// Usage errors exit 2 with the usage line; a file that is no cube data file
// exits 1 with one line that says why.
TEST(KuvCube, ExitsWithOneLineOnErrors) {
  const auto file = std::filesystem::temp_directory_path() / ("kuvcube-test-" + std::to_string(getpid()));
  std::ofstream(file) << "not a cube\n";
  const std::string path = file.string();
  const std::string usage = "usage: kuvcube FILE [--rows DIM [--columns DIM] [--facts F1,F2] [--locale NAME]]\n";
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Output;
  } cases[] = {
      {"", 2, usage},
      {path + " --columns UF", 2, usage},
      {path + " --rows", 2, usage},
      {path + " other", 2, usage},
      {path + " --locale xx_XX", 1, "kuvcube: unknown locale: xx_XX\n"},
  };
  for (const TCase& test : cases) {
    const TRun run = RunKuvCube(test.Arguments);
    EXPECT_EQ(run.Status, test.Status) << test.Arguments;
    EXPECT_EQ(run.Output, test.Output) << test.Arguments;
  }
  const TRun notACube = RunKuvCube(path);
  EXPECT_EQ(notACube.Status, 1);
  EXPECT_EQ(notACube.Output.rfind("kuvcube: Arquivo de cubo inválido", 0), 0u) << notACube.Output;
  EXPECT_EQ(std::count(notACube.Output.begin(), notACube.Output.end(), '\n'), 1) << notACube.Output;
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kuv
