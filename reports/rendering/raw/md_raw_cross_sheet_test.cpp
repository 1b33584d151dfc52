// The worksheet of a cross table over hand-made records whose "array_"
// fields list the cross values: header runs, the columns of measures
// across and down, and the counts that hold every cell written.
#include "reports/rendering/raw/md_raw_cross_sheet.h"

#include <gtest/gtest.h>

#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/raw/md_raw_cells_for_tests.h"
#include "reports/rendering/raw/md_raw_sheet_writer.h"

namespace kuv::Reports {
namespace {

using Testing::Dim;

using Testing::At;
using Testing::N;
using Testing::Row;
using Testing::S;

class RawCrossSheet : public ::testing::Test {
 protected:
  RawCrossSheet() {
    Testing::StartReportUnits();
    document.SetUniverse(&universe);
  }
  // A cross table by name, states and codes across, measures Valor (a
  // formatted number) and Custo (text).
  TMDTableLayout& Make(const std::string& measuresAxe) {
    std::string table = Testing::Table(
        Dim("carteira.nome", "caption=\"Nome\""),
        Testing::Item("faturamento", 1, "caption=\"Valor\"") + Testing::Item("faturamento", 1, "caption=\"Custo\""),
        "", Dim("carteira.uf", "caption=\"UF\"") + Dim("carteira.codigo", "caption=\"Cod\""));
    table.replace(0, 6, "<table MeasuresAxe=\"" + measuresAxe + "\">");
    TMemoryStream stream(Testing::Report({table}));
    document.LoadFromStream(stream);
    auto& item = *dynamic_cast<TMDTableLayout*>(document.MasterPage().GetItem(0)->GetObject());
    const char* names[][2] = {{"2", "NOME"}, {"3", "A"}, {"3", "B"}, {"4", "V"}, {"4", "W"}};
    int32_t next[6] = {};
    for (auto [area, name] : names) {
      const int32_t code = area[0] - '0';
      item.GetAreaList(code).GetTableItem(next[code]++)->ResultFieldName = name;
    }
    return item;
  }
  // Records of (NOME, array_A, array_B, V, array_V, W, array_W).
  void Records(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<Variant>> values;
    for (const auto& row : rows) {
      values.emplace_back();
      for (size_t i = 0; i < row.size(); ++i)
        values.back().push_back(i == 3 ? Variant(1.0) : Variant(row[i]));
    }
    view = Testing::MakeView(Testing::MakeRecordset({{"NOME", 'A', 20, 0},
                                                     {"array_A", 'A', 200, 0},
                                                     {"array_B", 'A', 200, 0},
                                                     {"V", 'N', 15, 2},
                                                     {"array_V", 'A', 200, 0},
                                                     {"W", 'A', 20, 0},
                                                     {"array_W", 'A', 200, 0}},
                                                    values));
    view->FieldByName("V").DisplayFormat = "#,##0.00";
  }
  // The sheet's table start, header and rows.
  std::string Written(TMDTableLayout& table) {
    TMemoryStream out;
    TMDRawSheetWriter writer(out);
    view->First();
    std::unique_ptr<TMDRawTableSheet> sheet = TMDRawTableSheet::Create(table, *view);
    writer.BeginTable(sheet->ColumnCount(), sheet->RowCount(view->RecordCount()));
    sheet->WriteHeader(writer);
    for (; !view->Eof(); view->Next()) sheet->WriteRecord(writer);
    writer.EndTable();
    writer.Finish();
    return out.ToString();
  }

  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  std::unique_ptr<TkuvMethodView> view;
};

// SP SP RJ over codes 1 2 1: the states run over their codes; each code is
// a cell of its own. The second record lists one value more than the
// first (dropped) and the first one value fewer for Custo (an empty cell).
const std::vector<std::vector<std::string>> kRecords = {
    {"Ana", R"("SP","SP","RJ")", R"("1","2","1")", "", R"("10","20","x")", "", R"("a","b")"},
    {"Bia", R"("SP","SP","RJ","MG")", R"("1","2","1","3")", "", R"("1" "2" "3" "4")", "", R"("c,d" e f g)"},
};

TEST_F(RawCrossSheet, MeasuresAcrossTakeOneColumnEachUnderEveryCrossValue) {
  TMDTableLayout& table = Make("1");
  Records(kRecords);
  EXPECT_EQ(Written(table),
            Testing::SheetStart(1, 7, 5) + Row(S("Nome") + At(2, "SP", 3) + At(6, "RJ", 1)) +
                Row(At(2, "1", 1) + At(4, "2", 1) + At(6, "1", 1)) +
                Row(At(2, "Valor") + At(3, "Custo") + At(4, "Valor") + At(5, "Custo") + At(6, "Valor") +
                    At(7, "Custo")) +
                Row(S("Ana") + N("10") + S("a") + N("20") + S("b") + S("x") + "<Cell></Cell>") +
                Row(S("Bia") + N("1") + S("c,d") + N("2") + S("e") + N("3") + S("f")) +
                "</Table></Worksheet></Workbook>");
}

TEST_F(RawCrossSheet, MeasuresDownTakeARowEachWithTheirCaptionBeforeTheirValues) {
  TMDTableLayout& table = Make("0");
  Records(kRecords);
  EXPECT_EQ(Written(table),
            Testing::SheetStart(1, 5, 6) + Row(S("Nome") + At(2, "UF") + At(3, "SP", 1) + At(5, "RJ")) +
                Row(At(2, "Cod") + At(3, "1") + At(4, "2") + At(5, "1")) +
                Row(S("Ana") + At(2, "Valor") + N("10") + N("20") + S("x")) +
                Row(At(2, "Custo") + S("a") + S("b") + "<Cell></Cell>") +
                Row(S("Bia") + At(2, "Valor") + N("1") + N("2") + N("3")) +
                Row(At(2, "Custo") + S("c,d") + S("e") + S("f")) + "</Table></Worksheet></Workbook>");
}

}  // namespace
}  // namespace kuv::Reports
