/*
 * Passes dataset events to the grid and the grid's edit text back towards the dataset. modified_
 * marks text not yet written: UpdateData writes and clears it, and the activity, data, scroll and
 * record events clear it after telling the grid.
 */
#include "client/grids/grid_data_link.h"

#include "client/grids/custom_hl_grid.h"
#include "client/methodviews/custom_method_view.h"

namespace kuv {

TGridDataLink::TGridDataLink(TCustomHLGrid& grid) : grid_(grid) {
  OnDataEvent = [this](TDataLink&, TDataEvent event, intptr_t) {
    if (event == deRefreshDone) grid_.ViewRefreshDone();
  };
}

void TGridDataLink::AddMapping(const std::string& name) {
  if (int64_t(mapped_) + 1 > kMaxMapSize) RaiseGridError("Grid requested to display more than 256 columns");
  TDataSet* dataSet = DataSet();
  int32_t index = -1;
  if (dataSet) {
    // A name missing from a sparse map still takes an entry, -1, so later entries keep their
    // positions.
    TField* field = SparseMap ? dataSet->FindField(name) : &dataSet->FieldByName(name);
    for (int32_t i = 0; field && i < dataSet->FieldCount(); ++i)
      if (&dataSet->Fields(i) == field) index = i;
  }
  // Grows to 8 entries, then doubles.
  if (mapped_ == static_cast<int32_t>(map_.size())) map_.resize(map_.empty() ? 8 : map_.size() * 2);
  map_[static_cast<size_t>(mapped_++)] = index;
}

void TGridDataLink::ClearMapping() {
  map_.clear();
  mapped_ = 0;
}

TField* TGridDataLink::GetFields(int32_t i) const {
  TDataSet* dataSet = DataSet();
  // Checked against mapped_, not the vector's size: with 3 fields mapped the vector holds 8, and
  // the spare zeros would read as field 0.
  if (!dataSet || i < 0 || i >= mapped_ || map_[static_cast<size_t>(i)] < 0) return nullptr;
  return &dataSet->Fields(map_[static_cast<size_t>(i)]);
}

bool TGridDataLink::DefaultFields() const {
  for (int32_t i = 0; SparseMap && i < mapped_; ++i)
    if (map_[static_cast<size_t>(i)] < 0) return false;
  return DataSet() ? DataSet()->DefaultFields() : true;
}

void TGridDataLink::Reset() {
  if (modified_) {
    // This clears modified_ but leaves the dataset's edit open, so a second Reset cancels it.
    RecordChanged(nullptr);
  } else if (DataSet()) {
    DataSet()->Cancel();
  }
}

void TGridDataLink::ActiveChanged() {
  grid_.LinkActive(Active());
  modified_ = false;
}

void TGridDataLink::DataSetChanged() {
  grid_.DataChanged();
  modified_ = false;
}

void TGridDataLink::DataSetScrolled(int32_t distance) {
  grid_.Scroll(distance);
  modified_ = false;
}

void TGridDataLink::RecordChanged(TField* field) {
  grid_.RecordChanged(field);
  modified_ = false;
}

void TGridDataLink::EditingChanged() { grid_.InvalidateIndicator(); }

void TGridDataLink::LayoutChanged() {
  grid_.LayoutChangedFromDataset();
  TDataLink::LayoutChanged();
}

// Writing the text may show a window (a lookup's result list) whose focus
// change asks for the update again: the text being written goes in once.
void TGridDataLink::UpdateData() {
  if (!modified_ || inUpdateData_) return;
  inUpdateData_ = true;
  try {
    grid_.UpdateFieldText();
  } catch (...) {
    // modified_ stays set after a failure, so the next update tries the text again.
    inUpdateData_ = false;
    throw;
  }
  inUpdateData_ = false;
  modified_ = false;
}

void TGridDataLink::FocusControl(TField* field) {
  if (field) grid_.FocusField(*field);
}

}  // namespace kuv
