#pragma once
// TDataSource: joins a dataset to the data links of controls and of other
// datasets. It passes every data event of its dataset to each of its links.
#include <cstdint>
#include <vector>

#include "platform/data/data_set.h"

namespace kuv {

class TDataSource {
 public:
  TDataSource() = default;
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  TDataSet* DataSet() const { return data_set_; }
  void SetDataSet(TDataSet* dataSet);
  TDataSetState State() const { return data_set_ ? data_set_->State() : TDataSetState::dsInactive; }
  // Editing through this source is refused while disabled.
  bool Enabled = true;
  // Edits the dataset when it is browsing (AutoEdit).
  bool AutoEdit = true;
  void Edit();
  // Called by the dataset.
  void DataEvent(TDataEvent event, intptr_t info);

 private:
  friend class TDataLink;
  friend class TDataSet;
  void AddLink(TDataLink* link) { links_.push_back(link); }
  void RemoveLink(TDataLink* link);
  template <class Step>
  void ForEachLink(Step step);

  TDataSet* data_set_ = nullptr;
  std::vector<TDataLink*> links_;
};

}  // namespace kuv
