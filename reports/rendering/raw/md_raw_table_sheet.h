#pragma once
// TMDRawTableSheet: what one table item writes into its worksheet for the
// records of its data set: the counts, the header and each record's rows.
// A list table (no rows items) has one column per cols, datacols and data
// item, in that order; a cross table spreads its measures over the cross
// values that its records list (md_raw_cross_sheet.h).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kuv {
class TDataSet;
class TField;
}  // namespace kuv

namespace kuv::Reports {

class TMDRawSheetWriter;
class TMDTableLayout;
class TMDTableLayoutItem;
class TMDTableLayoutListEx;

class TMDRawTableSheet {
 public:
  virtual ~TMDRawTableSheet() = default;
  // The sheet of the table over data, which stands on its first record.
  static std::unique_ptr<TMDRawTableSheet> Create(TMDTableLayout& table, TDataSet& data);

  // The columns written, counted also when the header is not.
  virtual int64_t ColumnCount() const = 0;
  // Every row the sheet holds for that many records, the header's included.
  virtual int64_t RowCount(int64_t records) const = 0;
  virtual void WriteHeader(TMDRawSheetWriter& writer) = 0;
  // The row or rows of the current record.
  virtual void WriteRecord(TMDRawSheetWriter& writer) = 0;

 protected:
  // The items of the lists, in order, each with the data set's field that
  // its field name names (raises when there is none); an item without a
  // field name (a sparkline) gets an empty cell.
  TMDRawTableSheet(TDataSet& data, std::initializer_list<TMDTableLayoutListEx*> lists);

  // A text cell with each item's caption; sparkline items of the datacols
  // list take a column but get no cell.
  void WriteCaptions(TMDRawSheetWriter& writer) const;
  void WriteCells(TMDRawSheetWriter& writer) const;
  int64_t ItemCount() const { return int64_t(items_.size()); }

 private:
  std::vector<TMDTableLayoutItem*> items_;
  std::vector<TMDTableLayoutItem*> captioned_;
  std::vector<TField*> fields_;
};

// A table without rows items: one row per record.
class TMDRawListSheet : public TMDRawTableSheet {
 public:
  TMDRawListSheet(TMDTableLayout& table, TDataSet& data);
  int64_t ColumnCount() const override { return ItemCount(); }
  int64_t RowCount(int64_t records) const override { return records + 1; }
  void WriteHeader(TMDRawSheetWriter& writer) override;
  void WriteRecord(TMDRawSheetWriter& writer) override;
};

}  // namespace kuv::Reports
