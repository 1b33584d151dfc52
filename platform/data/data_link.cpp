/*
 * Turns the events a data source passes on into a link's virtual steps, and keeps the link's
 * window of rows inside the dataset's buffers. State events set the active and editing flags, and
 * a change of either calls its own step; other events reach the steps only while the link is
 * active. The field link uses these steps to look up its field by name and to track whether its
 * control holds a value not yet written.
 */
#include "platform/data/data_link.h"

#include <algorithm>

#include "platform/data/data_source.h"

namespace kuv {

namespace {
bool IsEditingState(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}
}  // namespace

TDataLink::~TDataLink() {
  if (data_source_) data_source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == data_source_) return;
  if (data_source_) {
    // Fetched before the link leaves, because the old dataset has to count its buffers again
    // without this link.
    TDataSet* old = data_source_->DataSet();
    data_source_->RemoveLink(this);
    if (old) old->UpdateBufferCount();
  }
  data_source_ = source;
  if (data_source_) {
    data_source_->AddLink(this);
    if (TDataSet* dataSet = data_source_->DataSet()) dataSet->UpdateBufferCount();
  }
  SetActive(data_source_ && data_source_->State() != TDataSetState::dsInactive);
  SetEditing(data_source_ && IsEditingState(data_source_->State()));
}

TDataSet* TDataLink::DataSet() const { return data_source_ ? data_source_->DataSet() : nullptr; }

void TDataLink::SetBufferCount(int32_t value) {
  if (value < 1 || value == buffer_count_) return;
  buffer_count_ = value;
  if (TDataSet* dataSet = DataSet()) dataSet->UpdateBufferCount();
  UpdateRange();
}

int32_t TDataLink::ActiveRecord() const {
  TDataSet* dataSet = DataSet();
  if (!dataSet || !active_) return 0;
  // With buffer 7 active and the window starting at buffer 5, the client's row is 2.
  return dataSet->active_record_ - first_record_;
}

void TDataLink::SetActiveRecord(int32_t value) {
  TDataSet* dataSet = DataSet();
  if (dataSet && dataSet->state_ != TDataSetState::dsCalcFields) dataSet->active_record_ = value + first_record_;
}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  // The window must contain the active buffer: 5 rows over 20 buffers with buffer 12 active may
  // start anywhere from 8 to 12, so a start of 3 becomes 8.
  int32_t low = std::max(0, dataSet->active_record_ - buffer_count_ + 1);
  int32_t high = std::min(std::max(0, dataSet->buffer_count_ - buffer_count_), dataSet->active_record_);
  first_record_ = std::clamp(first_record_, low, std::max(low, high));
}

void TDataLink::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  // Settled before ActiveChanged, so that the client finds its window in place.
  if (value) UpdateRange();
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (value == editing_) return;
  editing_ = value;
  EditingChanged();
}

bool TDataLink::Edit() {
  if (data_source_ && !editing_) data_source_->Edit();
  // The answer is the flag that state events maintain, not a result of the call above.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While this is set, DataEvent holds back RecordChanged, so the changes raised by the link's own
  // write do not come back to it.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    TDataSetState state = data_source_ ? data_source_->State() : TDataSetState::dsInactive;
    SetActive(state != TDataSetState::dsInactive);
    SetEditing(IsEditingState(state));
  } else if (active_) {
    switch (event) {
      case deFieldChange:
      case deRecordChange:
        if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
        break;
      case deDataSetChange:
      case deDataSetScroll:
      case deLayoutChange:
        UpdateRange();
        if (event == deDataSetChange)
          DataSetChanged();
        else if (event == deDataSetScroll)
          DataSetScrolled(static_cast<int32_t>(info));
        else
          LayoutChanged();
        break;
      case deUpdateRecord: UpdateRecord(); break;
      case deCheckBrowseMode: CheckBrowseMode(); break;
      case deFocusControl: FocusControl(reinterpret_cast<TField*>(info)); break;
      default: break;
    }
  }
  if (OnDataEvent) OnDataEvent(*this, event, info);
}

// ---- TFieldDataLink ---------------------------------------------------------------------

void TFieldDataLink::SetFieldName(std::string name) {
  field_name_ = std::move(name);
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TDataSet* dataSet = DataSet();
  TField* field = Active() && dataSet && !field_name_.empty() ? dataSet->FindField(field_name_) : nullptr;
  // Only a different field drops the modified mark; OnDataChange runs either way.
  if (field != field_) {
    field_ = field;
    modified_ = false;
  }
  if (OnDataChange) OnDataChange(*this);
}

bool TFieldDataLink::CanModify() const {
  return field_ && !field_->ReadOnly && DataSet() && DataSet()->CanModify() && DataSource()->Enabled;
}

bool TFieldDataLink::Edit() { return CanModify() && TDataLink::Edit(); }

void TFieldDataLink::Reset() {
  modified_ = false;
  if (OnDataChange) OnDataChange(*this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(*this);
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange(*this);
}

void TFieldDataLink::RecordChanged(TField* field) {
  // A null field stands for the whole record and so concerns this link too.
  if (field && field != field_) return;
  modified_ = false;
  if (OnDataChange) OnDataChange(*this);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (OnUpdateData) OnUpdateData(*this);
  // Cleared only once the hook has returned: if it throws, the value still counts as pending.
  modified_ = false;
}

}  // namespace kuv
