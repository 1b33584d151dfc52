/*
 * Holds a grouped copy of a record view's rows: the constructor gives the copy the same schema,
 * Reload refills and groups it, and DeleteNestedRows takes its current group row as the key for
 * deleting in the original view.
 */
#include "client/grids/record_groups.h"

#include "client/methodviews/record_view.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {

TRecordGroups::TRecordGroups(TkuvRecordView& view, std::vector<std::string> groupFields)
    : view_(view), fields_(std::move(groupFields)) {
  auto copy = std::make_unique<TkuvRecordset>();
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->Assign(*view.GetResultRecordset()->Schema());
  copy->SetFieldDefs(std::move(defs));
  rows_.ExecuteEnabled = false;  // the copy holds rows; it has no call to run
  rows_.AssignRecordset(copy.release());
}

TRecordGroups::~TRecordGroups() { rows_.Close(); }

void TRecordGroups::Reload() {
  rows_.DisableControls();
  try {
    rows_.ClearDerived();
    if (rows_.Active()) rows_.Cancel();
    rows_.GetResultRecordset()->SetAsString(view_.GetResultRecordset()->GetAsString());
    if (!rows_.Active()) rows_.Open();
    rows_.ResyncRows();
    rows_.GroupRows(fields_, true);
    rows_.First();
  } catch (...) {
    rows_.EnableControls();
    throw;
  }
  rows_.EnableControls();
}

void TRecordGroups::DeleteNestedRows() {
  std::string names;
  Variant values = Variant::CreateArray(0, static_cast<int32_t>(fields_.size()) - 1);
  for (size_t i = 0; i < fields_.size(); ++i) {
    names += (i ? ";" : "") + fields_[i];
    values.SetElement(static_cast<int32_t>(i), rows_.FieldByName(fields_[i]).AsVariant());
  }
  // One group field gives a plain value, two or more an array in the order of names. The key is
  // complete before the first deletion, which touches the record view and not the copy.
  const Variant key = fields_.size() == 1 ? values.GetElement(0) : values;
  while (view_.Locate(names, key, 0)) view_.Delete();
}

}  // namespace kuv
