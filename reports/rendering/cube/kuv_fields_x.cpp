/*
 * Builds the field objects of a recordset up front and hands them out by zero-based position.
 */
#include "reports/rendering/cube/kuv_fields_x.h"

#include "platform/core/exception.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

TkuvFieldsX::TkuvFieldsX(TkuvRecordset* recordset) : Recordset(recordset) {
  // A constructor has no result to return, so a failed Refresh becomes an exception again.
  if (Refresh() != kSucceeded) throw Exception(LastAutomationError());
}

HRESULT TkuvFieldsX::GetCount(int32_t& count) {
  count = static_cast<int32_t>(Items.size());
  return kSucceeded;
}

HRESULT TkuvFieldsX::GetItem(const Variant& index, IntfPtr<ADOField>& field) {
  field.reset();
  return AutomationCall([&] {
    const int32_t at = index.ToInt();
    // With 3 fields, 0 to 2 are accepted; -1 or 3 raises and the output stays reset.
    if (at < 0 || at >= static_cast<int32_t>(Items.size()))
      throw Exception("List index out of bounds (" + std::to_string(at) + ")");
    field = IntfPtr<ADOField>(Items[at].get());
  });
}

HRESULT TkuvFieldsX::Refresh() {
  return AutomationCall([&] {
    Items.clear();
    for (int32_t i = 0; i < Recordset->FieldCount(); ++i)
      Items.emplace_back(NewCOMObject<TkuvFieldX>(Recordset, i));
  });
}

}  // namespace kuv::Reports
