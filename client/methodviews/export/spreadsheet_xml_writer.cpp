// The XML spreadsheet layout, in the order written, with no line breaks
// anywhere (the blanks shown are written):
//
//   head       <?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>
//              <Workbook xmlns=... xmlns:o=... xmlns:x=... xmlns:ss=... xmlns:html=...>
//              " <DocumentProperties ...>", "  <Author>", "  <LastAuthor>" (the
//              writer's author, "Quillomar" unless told),
//              "  <Created>2014-05-08T18:48:12Z</Created>", "  <Version>14.00</Version>",
//              " </DocumentProperties>", " <ExcelWorkbook ...>" with ProtectStructure and
//              ProtectWindows False, " <Styles>" with "Default" (Normal) and
//              "Dates" (Short Date), " </Styles>"
//   sheet      <Worksheet ss:Name="PlanN">   <Table ss:ExpandedColumnCount="C"
//              ss:ExpandedRowCount="R" x:FullColumns="1" x:FullRows="1"
//              ss:DefaultRowHeight="15">  rows  </Table></Worksheet>
//   no table   <Worksheet ss:Name="PlanN"></Worksheet>
//   row        <Row> cells </Row>
//   end        </Workbook>
//
//   cell kind  bytes
//   String     <Cell><Data ss:Type="String">text</Data></Cell>
//   Number     <Cell><Data ss:Type="Number">FloatToStr, "," as "."</Data></Cell>
//   DateTime   <Cell ss:StyleID="Dates"><Data ss:Type="DateTime">yyyy-mm-ddThh:nn:ss.zzz</Data></Cell>
//   Boolean    <Cell><Data ss:Type="Boolean">1 or 0</Data></Cell>
//   Empty      <Cell></Cell>
//
// Texts: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"; control
// characters other than tab, LF and CR are dropped (XML has no form for
// them); every byte is then its Windows-1252 character in UTF-8, the five
// unassigned bytes as the code points of their own value.
#include "client/methodviews/export/spreadsheet_xml_writer.h"

#include <array>
#include <cmath>

#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {

// Up to the authors.
constexpr std::string_view kHeadBeforeAuthors =
    "<?xml version=\"1.0\"?><?mso-application progid=\"Excel.Sheet\"?>"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">"
    " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">";
// Then the author, twice.
constexpr std::string_view kHeadAfterAuthors =
    "  <Created>2014-05-08T18:48:12Z</Created>"
    "  <Version>14.00</Version>"
    " </DocumentProperties>"
    " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"
    "  <ProtectStructure>False</ProtectStructure>"
    "  <ProtectWindows>False</ProtectWindows>"
    " </ExcelWorkbook>"
    " <Styles>"
    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">"
    "  </Style>"
    "  <Style ss:ID=\"Dates\">"
    "   <NumberFormat ss:Format=\"Short Date\"/>"
    "  </Style>"
    " </Styles>";

// The bytes each Windows-1252 byte becomes in cell text.
class TCellTextBytes {
 public:
  TCellTextBytes() {
    for (int c = 0; c < 256; ++c) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
      bytes_[c] = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : Cp1252ToUtf8(std::string(1, char(c)));
    }
  }
  const std::string& Of(unsigned char c) const { return bytes_[c]; }

 private:
  std::array<std::string, 256> bytes_;
};

const TCellTextBytes& CellTextBytes() {
  static const TCellTextBytes table;
  return table;
}

// The decimal digits of a value, zero-padded to at least width.
void AppendDigits(std::string& out, int64_t value, int width) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || n < width);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

TSpreadsheetXmlWriter::TSpreadsheetXmlWriter(TStream& out, std::string_view author) : out_(out), author_(author) {
  buffer_.reserve(kFlushAt + 4096);
}

void TSpreadsheetXmlWriter::WriteHead() {
  Put(kHeadBeforeAuthors);
  Put("  <Author>");
  PutText(author_);
  Put("</Author>  <LastAuthor>");
  PutText(author_);
  Put("</LastAuthor>");
  Put(kHeadAfterAuthors);
}

void TSpreadsheetXmlWriter::BeginSheet() {
  Put("<Worksheet ss:Name=\"Plan");
  Put(std::to_string(++sheets_));
  Put("\">");
}

void TSpreadsheetXmlWriter::WriteEmptySheet() {
  BeginSheet();
  Put("</Worksheet>");
}

void TSpreadsheetXmlWriter::BeginTable(int64_t columns, int64_t rows) {
  BeginSheet();
  Put("   <Table ss:ExpandedColumnCount=\"");
  Put(std::to_string(columns));
  Put("\" ss:ExpandedRowCount=\"");
  Put(std::to_string(rows));
  Put("\" x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultRowHeight=\"15\">");
}

void TSpreadsheetXmlWriter::EndTable() { Put("</Table></Worksheet>"); }

// Runs of characters that stand for themselves go in at once.
void TSpreadsheetXmlWriter::PutText(std::string_view text) {
  const TCellTextBytes& table = CellTextBytes();
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>') continue;
    buffer_.append(text.substr(plain, i - plain));
    buffer_.append(table.Of(c));
    plain = i + 1;
  }
  buffer_.append(text.substr(plain));
  if (buffer_.size() >= kFlushAt) Flush();
}

void TSpreadsheetXmlWriter::StringCell(std::string_view text) {
  Put("<Cell><Data ss:Type=\"String\">");
  PutText(text);
  Put("</Data></Cell>");
}

void TSpreadsheetXmlWriter::NumberCell(double value) {
  if (!std::isfinite(value)) return StringCell(FloatToStr(value));
  Put("<Cell><Data ss:Type=\"Number\">");
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {  // whole: the digits FloatToStr gives, sooner
    if (value < 0) buffer_.push_back('-');
    AppendDigits(buffer_, static_cast<int64_t>(std::fabs(value)), 1);
  } else {
    std::string text = FloatToStr(value);
    for (char& c : text)
      if (c == ',') c = '.';
    Put(text);
  }
  Put("</Data></Cell>");
}

void TSpreadsheetXmlWriter::DateTimeCell(TDateTime value) {
  if (value < 0) return StringCell(DateToStr(value));
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  Put("<Cell ss:StyleID=\"Dates\"><Data ss:Type=\"DateTime\">");
  // yyyy-mm-ddThh:nn:ss.zzz
  const int parts[] = {year, month, day, hour, minute, second, msec};
  const int widths[] = {4, 2, 2, 2, 2, 2, 3};
  for (size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) buffer_.push_back("--T::."[i - 1]);
    AppendDigits(buffer_, parts[i], widths[i]);
  }
  Put("</Data></Cell>");
}

void TSpreadsheetXmlWriter::BooleanCell(bool value) {
  Put(value ? "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell>" : "<Cell><Data ss:Type=\"Boolean\">0</Data></Cell>");
}

void TSpreadsheetXmlWriter::Finish() {
  Put("</Workbook>");
  Flush();
}

void TSpreadsheetXmlWriter::Flush() {
  if (buffer_.empty()) return;
  out_.WriteBuffer(buffer_.data(), static_cast<int64_t>(buffer_.size()));
  buffer_.clear();
}

}  // namespace kuv
