// Reports as spreadsheets through kuvhost ("reports.process" with
// REPORT_FORMAT=xls): the output inflated by zlib-flate and read by
// xmllint and by LibreOffice, whose CSV of each sheet holds the rows that
// the same query gives as SQL through `kuvhost script`; a chart in the
// body fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/os/soffice_for_tests.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/mdq_corpus.h"

namespace kuv {
namespace {

const std::string kPlanilhaVendas = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E40}";
const std::string kPlanilhaGrafico = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E41}";
// The sales object's own condition, which every query of the universe keeps.
const std::string kNotCancelled = "v.SITUACAO <> 'Cancelada'";

// Cells of a CSV line as LibreOffice writes it: quoted where needed, a quote doubled.
std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

using TTable = std::vector<std::vector<std::string>>;

// A sheet's CSV, its texts back in Windows-1252; trailing empty cells dropped.
TTable CsvTable(const std::string& path) {
  TTable rows;
  for (const std::string& line : SplitLines(Utf8ToCp1252(ReadFileBytes(path)))) {
    if (line.empty()) continue;
    rows.push_back(CsvCells(line));
    while (!rows.back().empty() && rows.back().back().empty()) rows.back().pop_back();
  }
  return rows;
}

// A value as a spreadsheet writes it: numbers plainly, the rest as text.
std::string CellText(TkuvRecordset& rows, int32_t field) {
  if (rows.IsNull(field)) return "";
  const Variant value = rows.GetValueByIndex(field);
  if (!value.IsNumeric()) return value.ToString();
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value.ToDouble());
  return text;
}

bool SameCell(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
  return !a.empty() && !b.empty() && *endA == 0 && *endB == 0 && std::fabs(x - y) < 1e-6;
}

class ReportXls : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallLibrary("kuvreports.kuv");
    InstallReportSamples();
    setenv("KUV_REGISTRY_FILE", (folder_ + "/registry").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KUV_REGISTRY_FILE");
    KuvSystem::TearDown();
  }
  HostRun Process(const std::string& guid, const std::string& file) {
    return System(std::string("--lib ") + KUVREPORTS_PATH + " call kuvreports.reports.process CATALOG_GUID=" + guid +
                  " REPORT_FORMAT=xls --save DATA=" + file + " --out " + folder_ + "/outputs.rs");
  }
  std::string Tool(const std::string& command) {
    const std::string out = folder_ + "/tool.out";
    EXPECT_EQ(std::system((command + " >" + out + " 2>&1").c_str()), 0) << command << "\n" << Slurp(out);
    return Slurp(out);
  }
  // The script's rows as texts, in their order.
  TTable Script(const std::string& sql) {
    std::unique_ptr<TkuvRecordset> rows = HostRows("script QUILLOMAR " + ShellQuoted(sql));
    TTable table;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      table.emplace_back();
      for (int32_t f = 0; f < rows->FieldCount(); ++f) table.back().push_back(CellText(*rows, f));
    }
    return table;
  }
};

// Rows of both sides in one order, each cell alike.
void ExpectSameRows(TTable sheet, TTable reference) {
  std::sort(sheet.begin(), sheet.end());
  std::sort(reference.begin(), reference.end());
  ASSERT_EQ(sheet.size(), reference.size());
  for (size_t r = 0; r < sheet.size(); ++r) {
    ASSERT_EQ(sheet[r].size(), reference[r].size()) << ::testing::PrintToString(sheet[r]);
    for (size_t c = 0; c < sheet[r].size(); ++c)
      EXPECT_TRUE(SameCell(sheet[r][c], reference[r][c])) << sheet[r][c] << " vs " << reference[r][c];
  }
}

TEST_F(ReportXls, EachSheetHoldsTheRowsOfItsQueryAsLibreOfficeReadsThem) {
  const std::string data = folder_ + "/planilha.z", book = folder_ + "/planilha.xml";
  HostRun run = Process(kPlanilhaVendas, data);
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(std::system(("zlib-flate -uncompress <" + data + " >" + book).c_str()), 0);
  Tool("xmllint --noout " + book);
  const std::string xml = ReadFileBytes(book);
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  EXPECT_NE(xml.find(R"(<Worksheet ss:Name="Plan2">)"), std::string::npos);
  EXPECT_EQ(xml.find(R"(<Worksheet ss:Name="Plan3">)"), std::string::npos) << "one root record, two tables";
  // Numbers, the integer sums among them, are Number cells, which a reader's formulas add up.
  std::smatch number;
  EXPECT_FALSE(std::regex_search(xml, number, std::regex(R"(ss:Type="String">-?\d+(\.\d+)?<)"))) << number.str();

  if (test::SofficePath().empty()) GTEST_SKIP() << "soffice is not installed";
  ASSERT_TRUE(test::SofficeConvert(folder_, {},
                                   "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                   folder_, {book}))
      << Slurp(folder_ + "/soffice.log");

  // The list table: one row per customer, its state first.
  TTable sales = CsvTable(folder_ + "/planilha-Plan1.csv");
  ASSERT_FALSE(sales.empty());
  EXPECT_EQ(sales[0], (std::vector<std::string>{"Estado", "Cliente", "Quantidade", "Faturamento"}));
  sales.erase(sales.begin());
  ExpectSameRows(sales, Script("select c.UF, c.NOME, sum(v.QUANTIDADE), sum(v.VALOR) from VENDA v "
                               "join CLIENTE c on c.CLIENTE = v.CLIENTE where " + kNotCancelled +
                               " group by c.UF, c.NOME"));

  // The cross table, measures down: a row per state and measure, a column per
  // category; a category without sales in the state shows 0.
  const TTable cross = CsvTable(folder_ + "/planilha-Plan2.csv");
  ASSERT_GE(cross.size(), 3u);
  ASSERT_GE(cross[0].size(), 3u);
  EXPECT_EQ(cross[0][0], "Estado");
  EXPECT_EQ(cross[0][1], "Categoria");
  const std::vector<std::string> categories(cross[0].begin() + 2, cross[0].end());
  TTable cells;
  std::string state;
  for (size_t r = 1; r < cross.size(); ++r) {
    const std::vector<std::string>& row = cross[r];
    ASSERT_GE(row.size(), 2u);
    if (!row[0].empty()) state = row[0];
    ASSERT_TRUE(row[1] == "Faturamento" || row[1] == "Quantidade") << row[1];
    for (size_t c = 2; c < row.size(); ++c)
      if (row[c] != "0") cells.push_back({state, categories[c - 2], row[1], row[c]});
  }
  TTable reference;
  for (const auto& row : Script("select c.UF, p.CATEGORIA, sum(v.VALOR), sum(v.QUANTIDADE) from VENDA v "
                                "join CLIENTE c on c.CLIENTE = v.CLIENTE join PRODUTO p on p.PRODUTO = v.PRODUTO "
                                "where " + kNotCancelled + " group by c.UF, p.CATEGORIA")) {
    reference.push_back({row[0], row[1], "Faturamento", row[2]});
    reference.push_back({row[0], row[1], "Quantidade", row[3]});
  }
  ExpectSameRows(cells, reference);
}

// A sparkline has no number of its own: its column holds empty cells; a
// progress bar shows its number.
TEST_F(ReportXls, ASparklineColumnHoldsEmptyCellsAndAProgressBarItsNumber) {
  const std::string data = folder_ + "/vendas.z", book = folder_ + "/vendas.xml";
  HostRun run = Process("{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E12}", data);
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(std::system(("zlib-flate -uncompress <" + data + " >" + book).c_str()), 0);
  Tool("xmllint --noout " + book);
  const std::string xml = Utf8ToCp1252(ReadFileBytes(book));
  const std::string header = std::string("<Cell><Data ss:Type=\"String\">Valor na UF</Data></Cell>") +
                             "<Cell><Data ss:Type=\"String\">" + std::string("Valor por mês"_w) + "</Data></Cell></Row>";
  EXPECT_NE(xml.find(header), std::string::npos) << "the sparkline's caption closes the header";
  const size_t row = xml.find("<Row>", xml.find(header));
  ASSERT_NE(row, std::string::npos);
  const std::string first = xml.substr(row, xml.find("</Row>", row) - row);
  EXPECT_TRUE(first.ends_with("<Cell></Cell>")) << first;
  EXPECT_NE(first.find("ss:Type=\"Number\""), std::string::npos) << first;
}

TEST_F(ReportXls, AChartInTheBodyFailsTheRun) {
  HostRun run = Process(kPlanilhaGrafico, folder_ + "/grafico.z");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("Error rendering:Invalid class typecast"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kuv
