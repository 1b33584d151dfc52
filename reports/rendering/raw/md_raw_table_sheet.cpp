/*
 * Picks the kind of sheet for a table and writes the table's items as worksheet columns. The
 * constructor looks up each item's field once, and each record is then written through the stored
 * pointers, in item order. The data set and the table's items must therefore outlive the sheet.
 */
#include "reports/rendering/raw/md_raw_table_sheet.h"

#include "platform/data/data_set.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/rendering/raw/md_raw_cross_sheet.h"
#include "reports/rendering/raw/md_raw_sheet_writer.h"

namespace kuv::Reports {

std::unique_ptr<TMDRawTableSheet> TMDRawTableSheet::Create(TMDTableLayout& table, TDataSet& data) {
  if (table.IsCrossTable()) return std::make_unique<TMDRawCrossSheet>(table, data);
  return std::make_unique<TMDRawListSheet>(table, data);
}

TMDRawTableSheet::TMDRawTableSheet(TDataSet& data, std::initializer_list<TMDTableLayoutListEx*> lists) {
  for (TMDTableLayoutListEx* list : lists)
    for (int32_t i = 0; i < list->Count(); ++i) {
      TMDTableLayoutItem* item = list->GetTableItem(i);
      items_.push_back(item);
      // Only a sparkline of the datacols list is left out here; one in another list still gets its
      // caption. items_ and fields_ grow by one for each item, so ItemCount counts that sparkline
      // too.
      if (list->Code() != acDataCols || !dynamic_cast<TMDTableLayoutSparklineItem*>(item)) captioned_.push_back(item);
      // A sparkline has no field of its own: its values lie in a nested
      // data set that a cell cannot hold.
      fields_.push_back(item->ResultFieldName.empty() ? nullptr : &data.FieldByName(item->ResultFieldName));
    }
}

void TMDRawTableSheet::WriteCaptions(TMDRawSheetWriter& writer) const {
  for (TMDTableLayoutItem* item : captioned_) writer.StringCell(item->GetCaption());
}

void TMDRawTableSheet::WriteCells(TMDRawSheetWriter& writer) const {
  // Nothing is looked up by name here: the fields give the values of the record the data set
  // stands on, so the caller moves the data set between records.
  for (TField* field : fields_) field ? writer.FieldCell(*field) : writer.EmptyCell();
}

TMDRawListSheet::TMDRawListSheet(TMDTableLayout& table, TDataSet& data)
    : TMDRawTableSheet(data, {&table.GetAreaList(acCols), &table.GetAreaList(acDataCols), &table.GetAreaList(acData)}) {}

void TMDRawListSheet::WriteHeader(TMDRawSheetWriter& writer) {
  writer.BeginRow();
  WriteCaptions(writer);
  writer.EndRow();
}

void TMDRawListSheet::WriteRecord(TMDRawSheetWriter& writer) {
  writer.BeginRow();
  WriteCells(writer);
  writer.EndRow();
}

}  // namespace kuv::Reports
