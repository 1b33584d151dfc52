#pragma once
// TGridDataLink: the data grid's link to its dataset. It keeps the field
// map, the dataset's field of each grid column (-1 for a name the dataset
// lacks, in a sparse map), and passes the dataset's events to the grid.
// The grid's edit text reaches the selected field in UpdateData.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/data_link.h"

namespace kuv {

class TCustomHLGrid;

class TGridDataLink : public TDataLink {
 public:
  // Beyond this many mapped fields: "Grid requested to display more than 256 columns".
  static constexpr int64_t kMaxMapSize = 268435455;

  explicit TGridDataLink(TCustomHLGrid& grid);

  // Maps the dataset's field of that name: leniently in a sparse map, else strictly.
  void AddMapping(const std::string& name);
  void ClearMapping();
  int32_t FieldCount() const { return mapped_; }
  // The field of map entry i; nullptr out of range or missing.
  TField* GetFields(int32_t i) const;
  // The dataset's default-fields flag (true without a dataset), false while
  // a sparse map holds a missing field.
  bool DefaultFields() const;
  bool SparseMap = false;
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  bool InUpdateData() const { return inUpdateData_; }
  // Modified: show the record again; else cancel the dataset's edit or insert.
  void Reset();
  // Here never an aggregate row.
  virtual bool IsAggregateRow(int32_t) { return false; }

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int32_t distance) override;
  void RecordChanged(TField* field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void UpdateData() override;
  void FocusControl(TField* field) override;

 private:
  TCustomHLGrid& grid_;
  std::vector<int32_t> map_;
  int32_t mapped_ = 0;
  bool modified_ = false;
  bool inUpdateData_ = false;
};

}  // namespace kuv
