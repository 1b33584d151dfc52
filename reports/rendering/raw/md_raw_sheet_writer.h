#pragma once
// TMDRawSheetWriter: the spreadsheet writer of the report renderer. Beside
// the plain cells it writes a field's value by the field's type, and the
// header cells of a cross table, which stand at a column of their own and
// may span several.
#include <cstdint>
#include <string_view>

#include "client/methodviews/export/spreadsheet_xml_writer.h"

namespace kuv {
class TField;
}

namespace kuv::Reports {

class TMDRawSheetWriter : public TSpreadsheetXmlWriter {
 public:
  using TSpreadsheetXmlWriter::TSpreadsheetXmlWriter;

  // Blobs and nulls empty; numbers, integers included, Number cells; dates
  // and times date-times; Booleans as such; everything else the field's
  // text.
  void FieldCell(TField& field);
  // A text cell at column (from 0) spanning span further columns.
  void StringCellAt(int64_t column, int64_t span, std::string_view text);
};

}  // namespace kuv::Reports
