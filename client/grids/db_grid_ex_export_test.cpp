/*
 * Exports small grids and compares the XML with text put together by the helpers below, from the
 * worksheet element on; the head before it is cut off. One fixture holds a row with a value of
 * every field kind and a second that is mostly null. The tests go through cell kinds, column order
 * and titles, grouped rows, a grid without data, and the save dialog with its file.
 */
#include "client/grids/db_grid_ex_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/grids/db_grid_ex.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "platform/controls/save_dialog.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/values/date_time.h"

namespace kuv {
namespace {

// Cells as the spreadsheet writer writes them (its own tests hold the layout).
std::string StrCell(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }
std::string NumCell(const std::string& number) { return "<Cell><Data ss:Type=\"Number\">" + number + "</Data></Cell>"; }
std::string DateCell(const std::string& stamp) {
  return "<Cell ss:StyleID=\"Dates\"><Data ss:Type=\"DateTime\">" + stamp + "</Data></Cell>";
}
const std::string kEmptyCell = "<Cell></Cell>";
std::string XmlRow(std::initializer_list<std::string> cells) {
  std::string row = "<Row>";
  for (const std::string& cell : cells) row += cell;
  return row + "</Row>";
}

// What follows the head: the one worksheet's table.
std::string SheetOf(int columns, int rows, const std::string& content) {
  // The row count includes the title row, so two data rows need 3 here. It is passed apart from
  // the content, which lets a test catch a count that disagrees with the rows written.
  return "<Worksheet ss:Name=\"Plan1\">   <Table ss:ExpandedColumnCount=\"" + std::to_string(columns) +
         "\" ss:ExpandedRowCount=\"" + std::to_string(rows) +
         "\" x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultRowHeight=\"15\">" + content +
         "</Table></Worksheet></Workbook>";
}

std::string ExportedSheets(TDBGridEx& grid) {
  TMemoryStream out;
  WriteGridSpreadsheet(grid, out);
  std::string all = out.ToString();
  // If there is no worksheet, find gives npos and substr throws, so the test fails instead of
  // comparing an empty text.
  return all.substr(all.find("<Worksheet"));
}

// A grid over one row of every kind of field, and a row of nulls.
struct TEveryKind : test::TGridOverSales<TDBGridEx> {
  // The first row holds the awkward values: markup characters, a non-ASCII letter, a control
  // character, a currency scaled by 10000 (123450 is 12.345) and a time without a day. The second
  // is null but for two values: day -1, which lies before 1899-12-30, and false, which must not
  // pass for null.
  TEveryKind() {
    auto rs = test::Table({{"TEXTO", 'A', 20},
                           {"INTEIRO", 'N', 10},
                           {"VALOR", 'N', 15, 2},
                           {"PRECO", 'M'},
                           {"DIA", 'D'},
                           {"MOMENTO", 'H'},
                           {"HORA", 'T'},
                           {"ATIVO", 'B'},
                           {"FOTO", 'I'},
                           {"NOTA", 'A', 0}},
                          {{Variant("P&<>o\xE7\x01"), Variant(7), Variant(-2.5), Variant::FromCurrency(int64_t{123450}),
                            Variant::FromDate(EncodeDate(2024, 3, 5)),
                            Variant::FromDate(EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 9, 0)),
                            Variant::FromDate(EncodeTime(8, 30, 0, 0)), Variant(true), Variant(std::string("\x89PNG")),
                            Variant("linha 1\r\nlinha\t2")},
                           {Variant(), Variant(), Variant(), Variant(), Variant::FromDate(-1), Variant(), Variant(),
                            Variant(false), Variant(), Variant()}});
    // The flags are set first because release() below leaves rs empty.
    for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = 0x01;  // visible
    view.SetClientRecordset(rs.release());
    view.Open();
    Bind();
  }
};

// The letter \xE7 comes out as the UTF-8 bytes C3 A7 and the control character \x01 is dropped. A
// bare time falls on day zero, 1899-12-30, while day -1 becomes the text 29/12/1899. The picture
// has bytes but still gives an empty cell.
TEST(DBGridExExport, EachKindOfFieldGivesItsKindOfCell) {
  TEveryKind t;
  EXPECT_EQ(ExportedSheets(t.grid),
            SheetOf(10, 3,
                  XmlRow({StrCell("Texto"), StrCell("Inteiro"), StrCell("Valor"), StrCell("Preco"), StrCell("Dia"),
                          StrCell("Momento"), StrCell("Hora"), StrCell("Ativo"), StrCell("Foto"), StrCell("Nota")}) +
                      XmlRow({StrCell("P&amp;&lt;&gt;o\xC3\xA7"), NumCell("7"), NumCell("-2.5"), NumCell("12.345"), DateCell("2024-03-05T00:00:00.000"),
                           DateCell("2024-03-05T13:07:09.000"), DateCell("1899-12-30T08:30:00.000"), NumCell("1"), kEmptyCell,
                           StrCell("linha 1\r\nlinha\t2")}) +
                      XmlRow({kEmptyCell, kEmptyCell, kEmptyCell, kEmptyCell, StrCell("29/12/1899"), kEmptyCell, kEmptyCell, NumCell("0"), kEmptyCell, kEmptyCell})));
}

TEST(DBGridExExport, TheShownColumnsGiveTheirTitlesInTheirOrder) {
  TEveryKind t;
  // Hides eight of the ten fields, which leaves TEXTO and ATIVO and so a column count of 2.
  for (const char* hidden : {"INTEIRO", "VALOR", "PRECO", "DIA", "MOMENTO", "HORA", "FOTO", "NOTA"})
    t.view.FieldByName(hidden).Visible = false;
  // ATIVO comes last of the two in the dataset; moving its column to the front shows that the
  // export follows the grid's order and not the fields'.
  t.grid.Columns().Items(t.grid.Columns().IndexOfField("ATIVO")).SetIndex(0);
  t.grid.Columns().Items(t.grid.Columns().IndexOfField("TEXTO")).Title().SetCaption("Descri\xE7\xE3o");
  EXPECT_EQ(ExportedSheets(t.grid),
            SheetOf(2, 3,
                  XmlRow({StrCell("Ativo"), StrCell("Descri\xC3\xA7\xC3\xA3o")}) + XmlRow({NumCell("1"), StrCell("P&amp;&lt;&gt;o\xC3\xA7")}) +
                      XmlRow({NumCell("0"), kEmptyCell})));
}

TEST(DBGridExExport, GroupedRowsGoWithoutTheirGroupRowsAndTheGroupFieldsComeFirst) {
  test::TGridOverSales<TDBGridEx> t(0);
  auto rs = test::Table({{"VENDA", 'N', 10}, {"UF", 'A', 2}, {"VALOR", 'N', 15, 2}},
                        {{Variant(1), Variant("SP"), Variant(1.5)},
                         {Variant(2), Variant("RJ"), Variant(2.0)},
                         {Variant(3), Variant("SP"), Variant(3.25)}});
  for (int32_t i = 0; i < 3; ++i) rs->FieldDef(i).Flags = 0x01;
  t.view.SetClientRecordset(rs.release());
  t.view.Open();
  t.Bind();
  // Set directly, so the grid does not regroup by itself; the view is grouped by hand below to
  // match. The export needs both: the names for the column order, the tree's level field to skip
  // group rows.
  t.grid.GroupFields = {"UF"};
  t.view.Close();  // as the grid groups: the view's fields follow the tree
  t.view.GroupTree({"UF"}, 0);
  ASSERT_EQ(t.view.RecordCount(), 5);  // two group rows above the three sales
  const std::string sheet = ExportedSheets(t.grid);
  // Five records in the view but four rows in the table: three sales and the titles.
  EXPECT_NE(sheet.find("ss:ExpandedColumnCount=\"3\" ss:ExpandedRowCount=\"4\""), std::string::npos) << sheet;
  const std::string rows = sheet.substr(sheet.find("<Row>"));
  // The rows come in the order of the grouped view, RJ before SP, although a sale in SP was
  // entered first. Each repeats its group's value in the first column, as the group rows that
  // would show it are left out.
  EXPECT_EQ(rows, XmlRow({StrCell("Uf"), StrCell("Venda"), StrCell("Valor")}) + XmlRow({StrCell("RJ"), NumCell("2"), NumCell("2")}) +
                      XmlRow({StrCell("SP"), NumCell("1"), NumCell("1.5")}) + XmlRow({StrCell("SP"), NumCell("3"), NumCell("3.25")}) +
                      "</Table></Worksheet></Workbook>");
}

// No dataset is linked, so the export returns early: the sheet has no table, not even a title row.
TEST(DBGridExExport, AGridWithoutOpenDataGivesOneEmptySheet) {
  TDBGridEx grid;
  EXPECT_EQ(ExportedSheets(grid), "<Worksheet ss:Name=\"Plan1\"></Worksheet></Workbook>");
}

TEST(DBGridExExport, TheSaveDialogChoosesTheFileWhichIsReplacedWhole) {
  ScratchFolder folder;
  test::TGridOverSales<TDBGridEx> t(2);
  t.Bind();
  const std::string path = folder.Path() + "/vendas.xml";
  WriteFileAtomic(path, std::string("old"));
  std::vector<std::string> filters;
  SetSaveDialogAnswer([&](const TSaveDialog& d) -> std::optional<std::string> {
    filters.push_back(d.Filter + " " + d.DefaultExt + " " + std::to_string(d.FilterIndex));
    // The first call answers as a cancelled dialog, the second with a name lacking its extension.
    // That the file vendas.xml is then replaced shows that the default extension was added.
    return filters.size() == 1 ? std::nullopt : std::optional<std::string>(folder.Path() + "/vendas");
  });
  EXPECT_FALSE(ExportGridWithDialog(t.grid));
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_TRUE(ExportGridWithDialog(t.grid));
  // The answer function refers to locals of this test and must not stay installed after it.
  SetSaveDialogAnswer(nullptr);
  EXPECT_EQ(filters, std::vector<std::string>(2, "Excel (*.xml)|*.xml xml 1"));
  std::string written = ReadFileBytes(path);
  EXPECT_EQ(written.substr(written.find("<Worksheet")),
            SheetOf(3, 3,
                  XmlRow({StrCell("Venda"), StrCell("Produto"), StrCell("Valor")}) + XmlRow({NumCell("1"), StrCell("Produto 1"), NumCell("2")}) +
                      XmlRow({NumCell("2"), StrCell("Produto 2"), NumCell("3")})));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // no temporary file left
  // A folder that does not exist is reported by an exception.
  EXPECT_THROW(ExportGridToFile(t.grid, folder.Path() + "/missing/vendas.xml"), Exception);
}

}  // namespace
}  // namespace kuv
