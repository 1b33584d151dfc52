/*
 * Turns one typed field value, or one header text at a chosen column, into a single spreadsheet
 * XML cell. Field values go to the base writer's cell methods, while the positioned cell is put
 * together here piece by piece.
 */
#include "reports/rendering/raw/md_raw_sheet_writer.h"

#include <string>

#include "platform/data/field.h"

namespace kuv::Reports {

void TMDRawSheetWriter::FieldCell(TField& field) {
  const TFieldType type = field.DataType();
  // Blobs and nulls leave first, so the reads below need not allow for a null field.
  if (type == TFieldType::ftBlob || type == TFieldType::ftOraBlob || field.IsNull()) return EmptyCell();
  // Integers too: a reader's sums over a column count only Number cells.
  if (field.IsNumeric()) return NumberCell(field.AsFloat());
  switch (type) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return DateTimeCell(field.AsDateTime());
    case TFieldType::ftBoolean: return BooleanCell(field.AsBoolean());
    default: return StringCell(field.AsString());
  }
}

void TMDRawSheetWriter::StringCellAt(int64_t column, int64_t span, std::string_view text) {
  Put("<Cell ss:Index=\"");
  // ss:Index counts from 1, so column 0 is written as 1; a span of 2 makes the cell cover three
  // columns.
  Put(std::to_string(column + 1));
  if (span > 0) {
    Put("\" ss:MergeAcross=\"");
    Put(std::to_string(span));
  }
  Put("\"><Data ss:Type=\"String\">");
  PutText(text);
  Put("</Data></Cell>");
}

}  // namespace kuv::Reports
