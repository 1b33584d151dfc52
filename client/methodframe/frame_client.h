#pragma once
// TFrameClient: one page of a method frame, a scroll box holding the page's
// controls in slots that later layouts reuse by index, and the tab order of
// its fields. Pages answer IFramePage, which the status overlay asks whether
// a page has been laid out.
#include <string>
#include <utility>
#include <vector>

#include "client/ui/dm_scroll_box.h"
#include "platform/core/interface.h"

namespace kuv {

struct IFramePage : IInterface {
  static constexpr TGUID IID{0x0D403398, 0xF304, 0x493F, {0x89, 0xE6, 0xF4, 0x4A, 0xDA, 0x6D, 0x54, 0x82}};
  virtual bool IsLaidOut() = 0;
};

class TFrameClient : public TdmScrollBox, public IFramePage {
 public:
  TFrameClient();

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;
  bool IsLaidOut() override { return LaidOut; }

  std::vector<TControl*> Slots;                              // controls by slot index
  std::vector<std::pair<std::string, TControl*>> TabOrder;  // (field name, control) in creation order
  bool NeedsLayout = true;
  bool LaidOut = false;
  std::string GroupCondition;
  int VisibleCount = 0;  // fields visible by expression

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFrameClient");
    TdmScrollBox::AddClassNames(names);
  }
};

}  // namespace kuv
