#pragma once
// TkuvFieldsX: the field collection of a recordset, one TkuvFieldX per
// field in schema order. Items are taken by position only.
#include <vector>

#include "reports/rendering/cube/kuv_field_x.h"

namespace kuv::Reports {

inline constexpr TGUID CLASS_kuvFieldsX{0x456E7A89, 0x94F0, 0x439C, {0xBC, 0xF9, 0x0D, 0x1A, 0xF6, 0x3B, 0x6E, 0x8F}};

struct IkuvFieldsX : ADOFields {
  static constexpr TGUID IID{0x00E2F151, 0x1567, 0x406B, {0x8C, 0xCF, 0x9A, 0x0A, 0x88, 0x82, 0x73, 0xA3}};
};

class TkuvFieldsX : public TCOMObject, public IkuvFieldsX {
  KUV_AUTOMATION_INTERFACES(IkuvFieldsX, IID_Collection, IID_Fields15, IID_Fields20, IID_Fields, IkuvFieldsX::IID)
 public:
  // Fills the items; the recordset stays its owner's.
  explicit TkuvFieldsX(TkuvRecordset* recordset);

  HRESULT GetCount(int32_t& count) override;
  // The index is read from the variant as an integer.
  HRESULT GetItem(const Variant& index, IntfPtr<ADOField>& field) override;
  // Clears the items, then adds one per field of the recordset.
  HRESULT Refresh() override;
  HRESULT Update() override { return kSucceeded; }
  HRESULT Resync(int32_t, int32_t) override { return kSucceeded; }
  HRESULT NewEnum(IntfPtr<IInterface>& enumerator) override {
    enumerator.reset();
    return NotImplemented();
  }
  HRESULT AppendOld(const std::string&, int32_t, int32_t, int32_t) override { return NotImplemented(); }
  HRESULT Delete(const Variant&) override { return NotImplemented(); }
  HRESULT Append(const std::string&, int32_t, int32_t, int32_t, const Variant&) override { return NotImplemented(); }
  HRESULT CancelUpdate() override { return NotImplemented(); }

  TkuvRecordset* Recordset;  // not owned
  std::vector<IntfPtr<TkuvFieldX>> Items;
};

}  // namespace kuv::Reports
