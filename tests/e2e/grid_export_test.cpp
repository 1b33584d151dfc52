// The data grid's export over the sales of one customer (vendas.PorCliente)
// from the host in this process: byte for byte against a file written by
// hand, and read back by the office suite's spreadsheet program, which must
// see the grid's texts and numbers (dates as m/d/yyyy in its default locale).
#include <gtest/gtest.h>

#include <filesystem>

#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_ex_export.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/soffice_for_tests.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

class GridExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv"}); }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
  // The grid over the sales of the first customer with that many sales.
  void ShowSales(const std::string& having) {
    const std::string customer = test::TSalesHost::Column("select first 1 CLIENTE from VENDA group by CLIENTE having " +
                                                          having + " order by CLIENTE")
                                     .at(0);
    view_.Server = test::TSalesHost::Address();
    view_.SetTransaction("quillomar.vendas.PorCliente");
    view_.SetParam("CLIENTE", Variant(std::stoi(customer)));
    view_.Open();
    for (int32_t i = 0; i < view_.FieldCount(); ++i) view_.Fields(i).Visible = true;
    form_.SetBounds(0, 0, 900, 400);
    grid_.SetParent(&form_);
    grid_.SetBounds(0, 0, 800, 200);
    form_.HandleNeeded();
    source_.SetDataSet(&view_);
    grid_.SetDataSource(&source_);
  }

  TkuvMethodView view_;
  TWinControl form_;
  TDBGridEx grid_;
  TDataSource source_;
  ScratchFolder folder_;
};

// The first two sales of a customer: a text with an accent and a comma, whole numbers and dates.
TEST_F(GridExport, TwoSalesGiveTheFileWrittenByHand) {
  ShowSales("count(*) >= 8");
  view_.FilterRows("VENDA <= 39", true);
  ASSERT_EQ(view_.RecordCount(), 2);
  ExportGridToFile(grid_, folder_ / "vendas.xml");
  EXPECT_EQ(ReadFileBytes(folder_ / "vendas.xml"), ReadFileBytes(std::string(KUV_E2E_TESTDATA) + "/vendas_dois.xml"));
}

// The spreadsheet program's CSV of a sheet: its lines, UTF-8 turned back into Windows-1252.
std::vector<std::string> CsvLines(const std::string& path) {
  std::vector<std::string> lines;
  for (std::string& line : SplitLines(Utf8ToCp1252(ReadFileBytes(path))))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST_F(GridExport, TheSpreadsheetProgramReadsTheGridsTextsAndNumbers) {
  if (test::SofficePath().empty()) GTEST_SKIP() << "soffice is not installed";
  ShowSales("count(*) >= 8");
  ExportGridToFile(grid_, folder_ / "vendas.xml");
  // One conversion for the group, with a profile of its own.
  ASSERT_TRUE(test::SofficeConvert(folder_.Path(), {}, "csv:Text - txt - csv (StarCalc):44,34,76,1", folder_.Path(),
                                   {folder_ / "vendas.xml"}))
      << folder_.Read("soffice.log");
  // Text cells come quoted.
  auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  std::string titles;
  for (TColumn* column : grid_.VisibleColumns())
    titles += (titles.empty() ? "" : ",") + quoted(column->Title().Caption());
  std::vector<std::string> expected{titles};
  for (view_.First(); !view_.Eof(); view_.Next()) {
    int year, month, day;
    DecodeDate(view_.FieldByName("DATA").AsDateTime(), year, month, day);
    const std::string product = quoted(view_.FieldByName("PRODUTO").DisplayText());
    expected.push_back(view_.FieldByName("VENDA").DisplayText() + "," + std::to_string(month) + "/" +
                       std::to_string(day) + "/" + std::to_string(year) + "," + product + "," +
                       view_.FieldByName("QUANTIDADE").DisplayText() + "," +
                       FloatToStr(view_.FieldByName("VALOR").AsFloat()));
  }
  EXPECT_EQ(CsvLines(folder_ / "vendas.csv"), expected);
}

}  // namespace
}  // namespace kuv
