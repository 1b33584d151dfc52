/*
 * Drives the spreadsheet writer into memory streams and compares the bytes that come out with
 * expected text spelled out by hand. The tests on one table, on sheet numbers and on a long row
 * use the fixture's stream and writer, while the two case tables build a new pair for each case so
 * that no output carries over. Every test calls Finish before it looks at the stream, because
 * until then the last bytes may still sit in the writer's buffer.
 */
#include "client/methodviews/export/spreadsheet_xml_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "platform/values/separators_fixture.h"

namespace kuv {
namespace {

// The head as the format's table gives it, written out by hand.
const std::string kHandWrittenHead =
    R"(<?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>)"
    R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" )"
    R"(xmlns:html="http://www.w3.org/TR/REC-html40">)"
    R"( <DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">  <Author>Quillomar</Author>)"
    R"(  <LastAuthor>Quillomar</LastAuthor>  <Created>2014-05-08T18:48:12Z</Created>  <Version>14.00</Version>)"
    R"( </DocumentProperties> <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">)"
    R"(  <ProtectStructure>False</ProtectStructure>  <ProtectWindows>False</ProtectWindows> </ExcelWorkbook>)"
    R"( <Styles>  <Style ss:ID="Default" ss:Name="Normal">  </Style>  <Style ss:ID="Dates">)"
    R"(   <NumberFormat ss:Format="Short Date"/>  </Style> </Styles>)";

class SpreadsheetXmlWriter : public SeparatorsTest {
 protected:
  // Complete only after Finish: the writer holds back up to 60 * 1024 bytes before it passes them
  // on.
  std::string Written() { return out_.ToString(); }
  // Declared before writer_, which keeps a reference to it, so the stream is built first and
  // destroyed last.
  TMemoryStream out_;
  TSpreadsheetXmlWriter writer_{out_};
};

TEST_F(SpreadsheetXmlWriter, AWorkbookOfOneTableIsWrittenByteForByteAsTheLayoutTells) {
  SetDecimalSeparator(',');  // numbers keep their point all the same
  writer_.WriteHead();
  writer_.BeginTable(4, 2);
  writer_.BeginRow();
  for (const char* title : {"Venda", "Data", "Produto", "Foto"}) writer_.StringCell(title);
  writer_.EndRow();
  writer_.BeginRow();
  writer_.NumberCell(1234.5);
  // The 45 milliseconds come out as ".045": the last part is padded to three digits, the month and
  // day to two.
  writer_.DateTimeCell(EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 9, 45));
  // E9 is the Windows-1252 byte of the accented e; it must leave as the two UTF-8 bytes C3 A9.
  writer_.StringCell("Caf\xE9");
  writer_.EmptyCell();
  writer_.EndRow();
  writer_.EndTable();
  writer_.Finish();
  EXPECT_EQ(Written(),
            kHandWrittenHead +
                R"(<Worksheet ss:Name="Plan1">   <Table ss:ExpandedColumnCount="4" ss:ExpandedRowCount="2" )"
                R"(x:FullColumns="1" x:FullRows="1" ss:DefaultRowHeight="15">)"
                R"(<Row><Cell><Data ss:Type="String">Venda</Data></Cell><Cell><Data ss:Type="String">Data</Data></Cell>)"
                R"(<Cell><Data ss:Type="String">Produto</Data></Cell><Cell><Data ss:Type="String">Foto</Data></Cell></Row>)"
                R"(<Row><Cell><Data ss:Type="Number">1234.5</Data></Cell>)"
                R"(<Cell ss:StyleID="Dates"><Data ss:Type="DateTime">2024-03-05T13:07:09.045</Data></Cell>)"
                "<Cell><Data ss:Type=\"String\">Caf\xC3\xA9</Data></Cell><Cell></Cell></Row>"
                R"(</Table></Worksheet></Workbook>)");
}

TEST_F(SpreadsheetXmlWriter, SheetsAreNumberedInTheOrderWritten) {
  writer_.WriteEmptySheet();
  // Empty sheets and tables draw on the same counter, so this one is Plan2. The row count is
  // written as given; the writer does not compare it with the rows that follow, here none.
  writer_.BeginTable(1, 1);
  writer_.EndTable();
  writer_.Finish();
  EXPECT_EQ(Written(),
            R"(<Worksheet ss:Name="Plan1"></Worksheet><Worksheet ss:Name="Plan2">   <Table ss:ExpandedColumnCount="1" )"
            R"(ss:ExpandedRowCount="1" x:FullColumns="1" x:FullRows="1" ss:DefaultRowHeight="15"></Table></Worksheet>)"
            R"(</Workbook>)");
  EXPECT_EQ(writer_.SheetCount(), 2);
}

TEST_F(SpreadsheetXmlWriter, TextsAreEscapedFreedOfControlCharactersAndWrittenInUtf8) {
  // In is Windows-1252 and Out is UTF-8. The case with a zero byte gives its length, 6, because a
  // plain literal would end at that byte. Quotes stay as they are, since the text stands between
  // tags and not in an attribute.
  struct TCase {
    std::string In, Out;
  } cases[] = {
      {"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'"},
      {std::string("x\x01y\x1F\0z", 6), "xyz"},
      {"tab\there\nLF\rCR", "tab\there\nLF\rCR"},
      {std::string("A\xE7\xE3o"), "A\xC3\xA7\xC3\xA3o"},
      {"\x80\x81\xFF", "\xE2\x82\xAC\xC2\x81\xC3\xBF"},  // euro sign, an unassigned byte, y with diaeresis
  };
  for (const TCase& c : cases) {
    TMemoryStream out;
    TSpreadsheetXmlWriter writer(out);
    writer.StringCell(c.In);
    writer.Finish();
    EXPECT_EQ(out.ToString(), "<Cell><Data ss:Type=\"String\">" + c.Out + "</Data></Cell></Workbook>") << c.In;
  }
}

// The number cases lie on both sides of 1e15: 999999999999999 is still written digit by digit,
// while 1e15 goes through FloatToStr and becomes 1E15. For dates the border is zero: 0 is
// 1899-12-30 and stays a DateTime, -1 is the day before and becomes a text.
TEST_F(SpreadsheetXmlWriter, NumbersAndDatesOutsideTheirKindGoAsTexts) {
  struct TCase {
    double Value;
    // Chooses the method under test: true sends Value to DateTimeCell, false to NumberCell.
    bool Date;
    std::string Out;
  } cases[] = {
      {7, false, R"(<Cell><Data ss:Type="Number">7</Data></Cell>)"},
      {-0.25, false, R"(<Cell><Data ss:Type="Number">-0.25</Data></Cell>)"},
      {-1234567, false, R"(<Cell><Data ss:Type="Number">-1234567</Data></Cell>)"},
      {0, false, R"(<Cell><Data ss:Type="Number">0</Data></Cell>)"},
      {999999999999999, false, R"(<Cell><Data ss:Type="Number">999999999999999</Data></Cell>)"},
      {1e15, false, R"(<Cell><Data ss:Type="Number">1E15</Data></Cell>)"},
      {1e20, false, R"(<Cell><Data ss:Type="Number">1E20</Data></Cell>)"},
      {std::numeric_limits<double>::infinity(), false, R"(<Cell><Data ss:Type="String">INF</Data></Cell>)"},
      {0, true, R"(<Cell ss:StyleID="Dates"><Data ss:Type="DateTime">1899-12-30T00:00:00.000</Data></Cell>)"},
      {0.75, true, R"(<Cell ss:StyleID="Dates"><Data ss:Type="DateTime">1899-12-30T18:00:00.000</Data></Cell>)"},
      {-1, true, R"(<Cell><Data ss:Type="String">29/12/1899</Data></Cell>)"},
      {EncodeDate(1, 1, 1), true, R"(<Cell><Data ss:Type="String">01/01/0001</Data></Cell>)"},
      {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), true,
       R"(<Cell ss:StyleID="Dates"><Data ss:Type="DateTime">9999-12-31T23:59:59.999</Data></Cell>)"},
  };
  for (const TCase& c : cases) {
    TMemoryStream out;
    TSpreadsheetXmlWriter writer(out);
    c.Date ? writer.DateTimeCell(c.Value) : writer.NumberCell(c.Value);
    writer.Finish();
    EXPECT_EQ(out.ToString(), c.Out + "</Workbook>") << c.Value;
  }
}

TEST_F(SpreadsheetXmlWriter, ALongTableReachesTheStreamWhole) {
  std::string expected;
  writer_.BeginRow();
  // A cell takes 43 bytes of tags, its digits and two bytes for the accented letter, so the row
  // comes to more than 980,000 bytes. The buffer is handed over at 61,440, so it empties many
  // times on the way, and a lost or doubled piece would show in the comparison.
  for (int i = 0; i < 20000; ++i) {
    writer_.StringCell(std::to_string(i) + "\xE9");
    expected += "<Cell><Data ss:Type=\"String\">" + std::to_string(i) + "\xC3\xA9</Data></Cell>";
  }
  writer_.EndRow();
  writer_.Finish();
  EXPECT_EQ(Written(), "<Row>" + expected + "</Row></Workbook>");
}

}  // namespace
}  // namespace kuv
