#pragma once
// TkuvFieldX: one field of a recordset as a read-only rowset field. It
// reads the recordset's current record, so every user of the recordset
// moves it too.
#include <cstdint>

#include "reports/rendering/cube/ado_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {
class TkuvRecordset;
class TKUVSymbolDef;
}  // namespace kuv

namespace kuv::Reports {

inline constexpr TGUID CLASS_kuvFieldX{0x038914BF, 0x409B, 0x4F2B, {0xB7, 0x71, 0xE7, 0x7F, 0x5D, 0x62, 0xA1, 0xE4}};

struct IkuvFieldX : ADOField {
  static constexpr TGUID IID{0xD82E73B4, 0xEBB1, 0x47AB, {0xA8, 0x51, 0x50, 0xFE, 0x02, 0x52, 0xEE, 0x57}};
};

// The rowset type of a field type letter; raises "Can not convert data type".
int32_t AdoFieldType(const TKUVSymbolDef& def);

class TkuvFieldX : public TCOMObject, public IkuvFieldX {
  KUV_AUTOMATION_INTERFACES(IkuvFieldX, IID_ADO, IID_Field15, IID_Field20, IID_Field, IkuvFieldX::IID)
 public:
  // Made by class id it has no recordset, and every member reading one fails.
  explicit TkuvFieldX(IInterface* controller = nullptr) : TCOMObject(controller) {}
  // The recordset stays its owner's and must outlive the field.
  TkuvFieldX(TkuvRecordset* recordset, int32_t fieldIndex) : Recordset(recordset), FieldIndex(fieldIndex) {}

  HRESULT GetProperties(IntfPtr<ADOProperties>& properties) override;
  HRESULT GetActualSize(int32_t& size) override { return GetDefinedSize(size); }
  HRESULT GetDefinedSize(int32_t& size) override;
  HRESULT GetAttributes(int32_t& attributes) override;
  HRESULT GetName(std::string& name) override;
  HRESULT GetType(int32_t& type) override;
  HRESULT GetValue(Variant& value) override;
  HRESULT GetPrecision(uint8_t& precision) override;
  HRESULT GetNumericScale(uint8_t& scale) override;

  HRESULT PutValue(const Variant&) override { return NotImplemented(); }
  HRESULT AppendChunk(const Variant&) override { return NotImplemented(); }
  HRESULT GetChunk(int32_t, Variant& data) override { return Cleared(data); }
  HRESULT GetOriginalValue(Variant& value) override { return Cleared(value); }
  HRESULT GetUnderlyingValue(Variant& value) override { return Cleared(value); }
  HRESULT GetDataFormat(IntfPtr<IInterface>& format) override {
    format.reset();
    return NotImplemented();
  }
  HRESULT PutRefDataFormat(IInterface*) override { return NotImplemented(); }
  HRESULT PutPrecision(uint8_t) override { return NotImplemented(); }
  HRESULT PutNumericScale(uint8_t) override { return NotImplemented(); }
  HRESULT PutType(int32_t) override { return NotImplemented(); }
  HRESULT PutDefinedSize(int32_t) override { return NotImplemented(); }
  HRESULT PutAttributes(int32_t) override { return NotImplemented(); }
  HRESULT GetStatus(int32_t& status) override {
    status = 0;
    return NotImplemented();
  }

  TkuvRecordset* Recordset = nullptr;  // not owned
  int32_t FieldIndex = 0;

 private:
  static HRESULT Cleared(Variant& out) {
    out = Variant();
    return NotImplemented();
  }
  // Raises "Field index out of bounds (<n>)" outside the schema, and for a field without a recordset.
  const TKUVSymbolDef& Def() const;
};

}  // namespace kuv::Reports
