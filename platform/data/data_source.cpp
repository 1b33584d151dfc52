#include "platform/data/data_source.h"

#include <algorithm>

#include "platform/data/data_link.h"

namespace kuv {

TDataSource::~TDataSource() {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == data_set_) return;
  if (data_set_) data_set_->RemoveDataSource(this);
  data_set_ = dataSet;
  if (data_set_) data_set_->AddDataSource(this);
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataEvent(deUpdateState, 0);
}

void TDataSource::Edit() {
  if (AutoEdit && data_set_ && data_set_->State() == TDataSetState::dsBrowse) data_set_->Edit();
}

void TDataSource::RemoveLink(TDataLink* link) { std::erase(links_, link); }

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataEvent(event, info);
}

}  // namespace kuv
