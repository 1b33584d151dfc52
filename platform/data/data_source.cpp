#include "platform/data/data_source.h"

#include <algorithm>

#include "platform/data/data_link.h"

namespace kuv {

// A link may go while the others hear of a change (a control that an earlier
// link's client rebuilt): links gone meanwhile are skipped.
template <class Step>
void TDataSource::ForEachLink(Step step) {
  for (TDataLink* link : std::vector<TDataLink*>(links_))
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) step(*link);
}

TDataSource::~TDataSource() {
  ForEachLink([](TDataLink& link) { link.SetDataSource(nullptr); });
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == data_set_) return;
  if (data_set_) data_set_->RemoveDataSource(this);
  data_set_ = dataSet;
  if (data_set_) data_set_->AddDataSource(this);
  ForEachLink([](TDataLink& link) { link.DataEvent(deUpdateState, 0); });
}

void TDataSource::Edit() {
  if (AutoEdit && data_set_ && data_set_->State() == TDataSetState::dsBrowse) data_set_->Edit();
}

void TDataSource::RemoveLink(TDataLink* link) { std::erase(links_, link); }

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  ForEachLink([&](TDataLink& link) { link.DataEvent(event, info); });
}

}  // namespace kuv
