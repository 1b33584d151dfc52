/*
 * Tests the page dump in two ways: by calling DumpPageList directly, and by running the kuvpages
 * program on a saved file. The program tests build a report in memory, save it to a temporary
 * folder, run the command and search its captured output for expected lines. They also load the
 * PNG pages it writes to check their pixel size, and in the larger report that something was
 * drawn. The direct test needs no file and sees the text before the program converts its encoding.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/ui/reference_picture_for_tests.h"
#include "reports/model/md_data_item_list.h"
#include "reports/rendering/md_preview_ex.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_page_section_reader.h"
#include "tools/kuvpages/page_dump.h"

namespace kuv {
namespace {

// The initializer calls PinTestFonts during static initialization, ahead of the test bodies.
const bool kDumpFontsPinned = test::PinTestFonts();

// Three pages of a small report: a title, a table of lines and boxes, a
// footer with the page number.
void FillThreePages(TGmPageList& list) {
  list.Header.SetVisible(true);
  list.Header.CaptionLeft.SetCaption("Vendas por regi\xE3o");
  list.Header.CaptionRight.SetCaption("{PAGE} / {NUMPAGES}");
  list.Footer.SetVisible(true);
  list.Footer.CaptionCenter.SetCaption("Quillomar");
  TGmCanvas& canvas = list.Canvas();
  // With this origin x 0 falls on the left margin, which is why the dump shows the first text
  // boxes at 12.70 mm.
  canvas.CoordsRelativeTo = gmFromHeaderLine;
  for (int n = 1; n <= 3; ++n) {
    list.NewPage();
    canvas.Font.Points = 16;
    canvas.Font.Bold = true;
    canvas.TextOut("Relat\xF3rio de vendas, parte " + std::to_string(n), gmMillimeters, 0, 5);
    canvas.Font.Points = 10;
    canvas.Font.Bold = false;
    for (int row = 0; row < 8; ++row) {
      // Rows are 9 mm high and touch each other: row 0 spans 20 to 29 and row 7 spans 83 to 92,
      // leaving the line at 100 clear of the table.
      double y = 20 + row * 9;
      canvas.Brush = {row % 2 ? clWhite : RGB(220, 230, 245), TBrushStyle::bsSolid};
      canvas.TextBox("Regi\xE3o " + std::to_string(row + 1), gmMillimeters, 0, y, 60, y + 9);
      // The amount grows with row and page, so pages differ: row 7 on page 3 gives 8 * 1234 * 3,
      // printed as 29616,00.
      canvas.TextBox(std::to_string((row + 1) * 1234 * n) + ",00", gmMillimeters, 60, y, 100, y + 9);
    }
    // Drops the fill set for the last table row.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Color = RGB(0, 0, 128);
    canvas.Line(gmMillimeters, 0, 100, 180, 100);
  }
  TGmRichEdit memo;
  // The doubled backslashes leave RTF escapes such as \'e7 in the string for the RTF reader to
  // decode; they are not C++ character codes.
  memo.Content = "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red0\\green0\\blue160;}\\deflang1046"
                 "\\pard\\f0\\fs20 Observa\\'e7\\'f5es: \\b vendas\\plain  do \\cf1\\i trimestre\\plain , "
                 "texto longo que passa para a linha seguinte dentro da \\ul \\'e1rea\\plain .\\par}";
  TGmPage& last = list.Page(3);  // the earlier pages are stored already
  // The memo lives in the list's shared resources and the page only refers to it, so the dump
  // counts it under resources and not among the page's 18 objects.
  last.RtfInfo().Memo = list.Resources.Memos.AddOrFind(memo);
  last.RtfInfo().Area.SetExtRect({0.5L, 5, 4.5L, 6});
  last.RtfInfo().WrapToArea = true;
}

// Runs the program through the shell and returns everything it prints. Standard error is merged
// into the pipe, so callers can search for failure messages as well as normal output.
std::string RunKuvPages(const std::string& arguments) {
  std::string command = std::string(KUVPAGES_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(KuvPages, DumpsAndDrawsEachPage) {
  TGmPageList list;
  list.SetPageStoreMode(true);
  FillThreePages(list);
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  auto folder = std::filesystem::temp_directory_path() / ("kuvpages-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string file = (folder / "report.gmp").string();
  {
    // The inner scope destroys the stream before the program is started to read the file.
    TFileStream out(file, FileMode::Create);
    list.SaveToStream(out);
  }
  std::string dump = RunKuvPages(file + " --dump --png " + folder.string() + " --ppi 72");
  EXPECT_NE(dump.find("paper A4 portrait 210.00 x 297.00 mm, 3 pages"), std::string::npos) << dump;
  // One title, 8 rows of 2 boxes and one line make 18 objects; header, footer and memo add none.
  EXPECT_NE(dump.find("page 3: 210.00 x 297.00 mm, 18 objects"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1 memos"), std::string::npos) << dump;
  EXPECT_NE(dump.find("textbox at 12.70,"), std::string::npos) << dump;
  // The report holds this letter as the single byte E3, while the program prints it as the two
  // bytes C3 A3.
  EXPECT_NE(dump.find("Regi\xC3\xA3o 8"), std::string::npos) << "written as UTF-8";
  for (int n = 1; n <= 3; ++n) {
    auto png = TCairoDC::LoadPng((folder / ("page-00" + std::to_string(n) + ".png")).string());
    // At 72 pixels per inch, 210 mm is 595.3 pixels and 297 mm is 841.9, rounded to 595 by 842.
    EXPECT_EQ(png->Width(), 595);
    EXPECT_EQ(png->Height(), 842);
    // Samples every second pixel both ways, about 125,000 points, so an empty white page fails
    // while small drawing differences don't matter.
    int inked = 0;
    for (int y = 0; y < png->Height(); y += 2)
      for (int x = 0; x < png->Width(); x += 2) inked += png->GetPixel(x, y) != clWhite;
    EXPECT_GT(inked, 500) << "page " << n;
  }
  EXPECT_NE(RunKuvPages(file + " --ppi 0").find("--ppi takes"), std::string::npos);
  EXPECT_NE(RunKuvPages((folder / "missing.gmp").string()).find("kuvpages: "), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(KuvPages, DumpNamesKindsPlacesAndTexts) {
  TGmPageList list;
  list.NewPage();
  list.Canvas().TextOut("Ol\xE1", gmMillimeters, 10, 20);
  list.Canvas().Line(gmMillimeters, 1, 2, 3, 4);
  std::string dump = DumpPageList(list);
  // Searching for both lines as one string also checks that objects appear in drawing order. The
  // text is still Windows-1252 here, with E1 as one byte.
  EXPECT_NE(dump.find("  text at 10.00,20.00 \"Ol\xE1\"\n  line at 1.00,2.00 to 3.00,4.00\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("resources: 1 brushes, 1 fonts, 1 pens, 0 pictures, 0 memos"), std::string::npos) << dump;
  EXPECT_NE(dump.find("margins 12.70 12.70 12.70 12.70 mm"), std::string::npos) << dump;
}

// A report of one table: its rows with drill entries, a navigation node
// per region, and its data.
TEST(KuvPages, DumpsAContainerWithItsIndexes) {
  using namespace Reports;
  auto data = Testing::MakeView(Testing::MakeRecordset({{"REGIAO", 'A', 10, 0}, {"VALOR", 'N', 10, 2}},
                                                       {{Variant("Sul"), Variant(12.5)}, {Variant("Norte"), Variant(3.0)}}));
  TMDPreviewEx preview;
  preview.Clear();
  preview.DrillMap().BeginWrite();
  preview.SetData(data.get());
  TMDDocTable& table = preview.BeginTable(48, 48, nullptr, 2);
  table.DefaultWidth = 150;
  TMDLayoutList items;
  TMDLayoutItem& region = *items.AddNewLayoutItem();
  region.ResultFieldName = "REGIAO";
  TMDLayoutItem& value = *items.AddNewLayoutItem();
  value.ResultFieldName = "VALOR";
  // The format concerns the table cell only: the data section of the dump still shows 12.5 and 3,
  // not 12.50 and 3.00.
  value.SetDisplayFormat("0.00");
  for (data->First(); !data->Eof(); data->Next()) {
    // The node takes table.Y before StartRow, so the first one gets the table's top, 48. Closing
    // it at once makes the regions siblings, not nested nodes.
    preview.NavigationTree().OpenNode(nkTableGroup, data->FieldByName("REGIAO").AsString(), table.Y, 1);
    preview.NavigationTree().CloseNode(false);
    table.StartRow(0);
    table.SetCellValue(0, region, *data);
    table.SetCellValue(1, value, *data);
  }
  preview.EndTable();
  auto folder = std::filesystem::temp_directory_path() / ("kuvpages-container-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string file = (folder / "report.gmp").string();
  {
    TFileStream out(file, FileMode::Create);
    preview.SaveToStream(out);
  }
  std::string dump = RunKuvPages(file + " --dump --png " + folder.string());
  // Two rows of two cells give both the 4 objects and the 4 drill entries. The y of "Norte" is
  // left open, since it depends on the height of the first row.
  for (const char* line : {"page 1: 210.00 x 297.00 mm, 4 objects\n", "navigation tree:\n  \"Sul\" page 1 y 48 kind 3\n",
                           "  \"Norte\" page 1 y ", "drill map: 1 keys, 4 entries\n",
                           "  3: \"\" field 2 records 2 0 0 0 0 0 0 0 0 0\n",
                           "data: 2 records, fields REGIAO, VALOR\n  Sul | 12.5\n  Norte | 3\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  auto png = TCairoDC::LoadPng((folder / "page-001.png").string());
  // Without --ppi the page comes out at 96 pixels per inch: 210 / 25.4 * 96 is 793.7, rounded to
  // 794.
  EXPECT_EQ(png->Width(), 794);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kuv
