#pragma once
// TMethodFilterForm: a drop-down form that owns a plain white background, so
// that the transparent panels placed on it paint white.
#include "client/ui/drop_down_form.h"
#include "client/ui/painter_interfaces.h"

namespace kuv {

class TMethodFilterForm : public TDropDownForm, public IBackgroundOwner {
 public:
  // The control tree owns the form: references do not count.
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  void CopyBackground(TDeviceContext* dc, const TRect& rect) override;
  bool UsesCache() override { return true; }
  bool IsTranslucent() override { return false; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMethodFilterForm");
    TDropDownForm::AddClassNames(names);
  }
  void EraseBackground(TMessage& message) override { message.Result = 1; }
};

}  // namespace kuv
