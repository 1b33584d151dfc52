/*
 * Serves a frame's fields to extension modules by index or name, wrapping each entry found in a
 * new adapter.
 */
#include "client/methodframe/extensions/fields_adapter.h"

#include "client/methodframe/extensions/field_adapter.h"
#include "platform/data/data_set.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

int32_t TFieldsAdapter::Count() { return data_set_.FieldCount(); }

// AddRef gives the caller a reference of its own, which it must release.
void TFieldsAdapter::Hand(const TFieldInfo& info, IMFEField** field) {
  *field = new TFieldAdapter(info, data_set_.FindField(info.Name));
  (*field)->AddRef();
}

void TFieldsAdapter::GetItem(int32_t index, IMFEField** field) {
  // Checked against the list, not Count, so an index below Count can still raise while the two
  // differ.
  if (index < 0 || index >= list_.FieldInfoCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  Hand(list_.FieldInfoAt(index), field);
}

void TFieldsAdapter::GetItemByName(const std::u16string& name, IMFEField** field) {
  const std::string wanted = Utf16ToCp1252(name);
  for (int32_t i = 0; i < list_.FieldInfoCount(); ++i) {
    if (AnsiSameText(list_.FieldInfoAt(i).Name, wanted)) return Hand(list_.FieldInfoAt(i), field);
  }
  throw Exception("Field " + wanted + " not found");
}

}  // namespace kuv
