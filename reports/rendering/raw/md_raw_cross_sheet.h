#pragma once
// TMDRawCrossSheet: the worksheet of a cross table. Each record lists, per
// rows item and per measure, one value for every cross column ("array_"
// fields). Columns from 0: the cols and datacols items first (base = their
// number), then
//   measures across (maCols): value j of measure r at base + r + j * D
//                             (D = the number of measures);
//   measures down (maRows):   each measure's caption at base, its value j
//                             at base + 1 + j.
// Header: one row per rows item, outer first, the cols and datacols
// captions on the first; equal values that every outer level also shares
// make one cell over all their columns. Measures across add a last row with
// the measures' captions over each cross value. Records: one row each, or
// with measures down one row per measure, the cols and datacols cells on
// the first.
// The cross values are counted on the first record before any row is
// written; later records write no more than that many, so that the counts
// of the worksheet hold every cell.
#include <string>
#include <vector>

#include "reports/rendering/raw/md_raw_table_sheet.h"

namespace kuv::Reports {

class TMDRawCrossSheet : public TMDRawTableSheet {
 public:
  TMDRawCrossSheet(TMDTableLayout& table, TDataSet& data);
  int64_t ColumnCount() const override;
  int64_t RowCount(int64_t records) const override;
  void WriteHeader(TMDRawSheetWriter& writer) override;
  void WriteRecord(TMDRawSheetWriter& writer) override;

 private:
  struct TMeasure {
    TMDTableLayoutItem* Item;
    TField* Values;  // its "array_" field; nullptr when the data set has none
    bool Numeric;    // a numeric field with a display format
  };

  // The cross values of a record's "array_" field; none without the field.
  static std::vector<std::string> ValuesOf(TField* list);
  // Measures across give each cross value one column per measure.
  int64_t Stride() const;
  void WriteLevel(TMDRawSheetWriter& writer, size_t level);
  void WriteValue(TMDRawSheetWriter& writer, const TMeasure& measure, const std::vector<std::string>& values,
                  int64_t index) const;

  bool across_;
  int64_t base_;
  std::vector<TMDTableLayoutItem*> levels_;
  // The rows items' values on the first record.
  std::vector<std::vector<std::string>> levelValues_;
  std::vector<TMeasure> measures_;
  int64_t crossValues_ = 0;
};

}  // namespace kuv::Reports
