#pragma once
// Tests only: the spreadsheet's cells and rows written out by hand from the
// format's table.
#include <string>

namespace kuv::Reports::Testing {

inline std::string S(const std::string& text) { return R"(<Cell><Data ss:Type="String">)" + text + "</Data></Cell>"; }
inline std::string N(const std::string& text) { return R"(<Cell><Data ss:Type="Number">)" + text + "</Data></Cell>"; }
// A text cell at a column counted from 1, over span further columns.
inline std::string At(int column, const std::string& text, int span = 0) {
  return R"(<Cell ss:Index=")" + std::to_string(column) + '"' +
         (span ? R"( ss:MergeAcross=")" + std::to_string(span) + '"' : std::string()) + R"(><Data ss:Type="String">)" +
         text + "</Data></Cell>";
}
inline std::string Row(const std::string& cells) { return "<Row>" + cells + "</Row>"; }
// A table's worksheet up to its first row.
inline std::string SheetStart(int sheet, int columns, int rows) {
  return R"(<Worksheet ss:Name="Plan)" + std::to_string(sheet) + R"(">   <Table ss:ExpandedColumnCount=")" +
         std::to_string(columns) + R"(" ss:ExpandedRowCount=")" + std::to_string(rows) +
         R"(" x:FullColumns="1" x:FullRows="1" ss:DefaultRowHeight="15">)";
}

}  // namespace kuv::Reports::Testing
