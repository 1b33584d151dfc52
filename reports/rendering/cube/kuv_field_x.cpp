/*
 * Answers a rowset reader's questions about one field from its symbol definition, and its value
 * from the recordset's current record. Each getter empties its output, then works inside
 * AutomationCall, so a raise leaves a defined result behind. Def() is the gate they share, except
 * for GetProperties, which needs no recordset.
 */
#include "reports/rendering/cube/kuv_field_x.h"

#include "platform/core/exception.h"
#include "reports/rendering/cube/kuv_properties.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

constexpr uint8_t kNotNullFlag = 16;
constexpr uint8_t kFlag32 = 32;
constexpr int32_t kNullable = 0x60;  // may be null, is nullable
constexpr int32_t kAttribute32 = 0x4000;
constexpr int32_t kFixedDefinedSize = 8;

}  // namespace

int32_t AdoFieldType(const TKUVSymbolDef& def) {
  switch (def.DataType()) {
    case '+':
    case 'N':
      // Decimals choose the numeric type: 2 decimals give adDouble, 0 gives adInteger.
      return def.Decimals() > 0 ? adDouble : adInteger;
    case 'A':
      return adVarChar;
    case 'B':
      return adBoolean;
    case 'D':
      return adDBDate;
    case 'H':
      return adDBTimeStamp;
    case 'I':
    case 'R':
      return adLongVarBinary;
    case 'M':
      return adCurrency;
    case 'T':
      return adDBTime;
    default:
      // GetType has already set its output to 0, which stays when a letter is not listed.
      throw Exception("Can not convert data type");
  }
}

const TKUVSymbolDef& TkuvFieldX::Def() const {
  if (!Recordset) throw Exception("Field index out of bounds (" + std::to_string(FieldIndex) + ")");
  return Recordset->FieldDef(FieldIndex);
}

HRESULT TkuvFieldX::GetProperties(IntfPtr<ADOProperties>& properties) {
  properties.reset();
  return AutomationCall([&] { properties = IntfPtr<ADOProperties>(NewCOMObject<TkuvProperties>()); });
}

HRESULT TkuvFieldX::GetDefinedSize(int32_t& size) {
  size = 0;
  // GetActualSize forwards here, so it too reports the declared size and not the length of the
  // current value.
  return AutomationCall([&] { size = Def().DataType() == 'A' ? Def().Size() : kFixedDefinedSize; });
}

HRESULT TkuvFieldX::GetAttributes(int32_t& attributes) {
  attributes = 0;
  return AutomationCall([&] {
    // Only the low byte of Flags counts. Flags 0 give 0x60, 32 gives 0x4060, and 48 (16 and 32
    // together) gives 0x4000.
    const uint8_t flags = static_cast<uint8_t>(Def().Flags & 0xFF);
    attributes = (flags & kNotNullFlag) ? 0 : kNullable;
    if (flags & kFlag32) attributes |= kAttribute32;
  });
}

HRESULT TkuvFieldX::GetName(std::string& name) {
  name.clear();
  return AutomationCall([&] { name = Def().Name(); });
}

HRESULT TkuvFieldX::GetType(int32_t& type) {
  type = 0;
  return AutomationCall([&] { type = AdoFieldType(Def()); });
}

HRESULT TkuvFieldX::GetValue(Variant& value) {
  value = Variant();
  return AutomationCall([&] {
    // Called only for its check: it raises before a null Recordset could be dereferenced.
    Def();
    value = Recordset->GetValueByIndex(FieldIndex);
  });
}

HRESULT TkuvFieldX::GetPrecision(uint8_t& precision) {
  precision = 0;
  return AutomationCall([&] { precision = static_cast<uint8_t>(Def().Size() & 0xFF); });
}

HRESULT TkuvFieldX::GetNumericScale(uint8_t& scale) {
  scale = 0;
  return AutomationCall([&] { scale = Def().Decimals(); });
}

}  // namespace kuv::Reports
