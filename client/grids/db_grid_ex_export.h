#pragma once
// The data grid's export to a spreadsheet file: one worksheet "Plan1" whose
// first row holds the titles of the shown columns, the grouped fields'
// first, and whose other rows are the dataset's rows in order, the group
// rows left out. A cell's kind follows its field's type:
//
//   field type                                   cell
//   numbers (N, M, +)                            Number
//   dates and times (D, H, T)                    DateTime; a text before 1899-12-30
//   Boolean (B)                                  Number 1 or 0 (some readers drop Boolean cells)
//   blobs and nested records (I, R)              Empty
//   texts (A) and anything else                  String: the field's display text
//   a null value                                 Empty
#include <string>

namespace kuv {

class TDBGridEx;
class TStream;

// Writes the grid's rows as an XML spreadsheet to out.
void WriteGridSpreadsheet(TDBGridEx& grid, TStream& out);
// The same into the file at path, written whole or not at all: through a
// temporary file renamed into place.
void ExportGridToFile(TDBGridEx& grid, const std::string& path);
// Asks for the file through the save dialog (XML spreadsheets, extension
// "xml") and exports there; false when the user gave no file.
bool ExportGridWithDialog(TDBGridEx& grid);

}  // namespace kuv
