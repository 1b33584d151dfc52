#pragma once
// TSpreadsheetXmlWriter: writes a workbook in the XML spreadsheet format
// (SpreadsheetML 2003) to a stream, one row at a time, holding no more than
// a small buffer. The layout is told at the top of spreadsheet_xml_writer.cpp.
// Texts come in as Windows-1252 and go out as UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/date_time.h"

namespace kuv {

class TStream;

class TSpreadsheetXmlWriter {
 public:
  // The author goes into the head's Author and LastAuthor.
  explicit TSpreadsheetXmlWriter(TStream& out, std::string_view author = "Quillomar");
  TSpreadsheetXmlWriter(const TSpreadsheetXmlWriter&) = delete;
  TSpreadsheetXmlWriter& operator=(const TSpreadsheetXmlWriter&) = delete;

  // The XML declaration, the workbook's start, its properties and styles.
  void WriteHead();
  // A worksheet with no table.
  void WriteEmptySheet();
  // A worksheet and its table; rows counts every row the table will hold.
  void BeginTable(int64_t columns, int64_t rows);
  void EndTable();
  void BeginRow() { Put("<Row>"); }
  void EndRow() { Put("</Row>"); }
  void StringCell(std::string_view text);
  // A value that is no finite number goes as a text: no reader takes it as a number.
  void NumberCell(double value);
  // Before 1899-12-30 (a negative value) a text in the short date format.
  void DateTimeCell(TDateTime value);
  void BooleanCell(bool value);
  void EmptyCell() { Put("<Cell></Cell>"); }
  // Ends the workbook and hands every byte to the stream.
  void Finish();
  // Worksheets are named "Plan1", "Plan2", ... in the order written.
  int32_t SheetCount() const { return sheets_; }

 protected:
  // For writers that add cell kinds of their own.
  void Put(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  // A text as cell content: escaped, control characters dropped, in UTF-8.
  void PutText(std::string_view text);

 private:
  static constexpr size_t kFlushAt = 60 * 1024;
  void BeginSheet();
  void Flush();

  TStream& out_;
  const std::string author_;
  std::string buffer_;
  int32_t sheets_ = 0;
};

}  // namespace kuv
