/*
 * Gives readers of a field's properties a collection that holds nothing; its count of 0 ends a
 * loop by count before it asks for an item, and TkuvFieldX::GetProperties makes a new one per
 * call.
 */
#pragma once
// TkuvProperties: the empty property collection of a field.
#include "reports/rendering/cube/ado_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv::Reports {

inline constexpr TGUID CLASS_kuvProperties{0xAE6F3D66, 0x269C, 0x4AAD, {0x84, 0xFF, 0x37, 0x18, 0x7F, 0x98, 0x08, 0x20}};

struct IkuvProperties : ADOProperties {
  static constexpr TGUID IID{0x52E71E30, 0x1427, 0x43DE, {0xB6, 0xBA, 0xE0, 0x53, 0x67, 0x1F, 0xC7, 0xBA}};
};

class TkuvProperties : public TCOMObject, public IkuvProperties {
  KUV_AUTOMATION_INTERFACES(IkuvProperties, IID_Collection, IID_Properties, IkuvProperties::IID)
 public:
  explicit TkuvProperties(IInterface* controller = nullptr) : TCOMObject(controller) {}

  HRESULT GetCount(int32_t& count) override {
    count = 0;
    return kSucceeded;
  }
  // The result is success whatever the index, so callers must look at the reset pointer to learn
  // that there is no item.
  HRESULT GetItem(const Variant&, IntfPtr<IInterface>& item) override {
    item.reset();
    return kSucceeded;
  }
  HRESULT Refresh() override { return kSucceeded; }
  HRESULT NewEnum(IntfPtr<IInterface>& enumerator) override {
    enumerator.reset();
    return kSucceeded;
  }
};

}  // namespace kuv::Reports
