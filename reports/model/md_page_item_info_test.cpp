/*
 * Checks GetPageItemInfoIntf against no control, a control without the interface, and controls
 * that offer it with and without a first item. TInfoControl stands for the last two: its
 * constructor flag decides whether GetDragInfo(0) gives an object.
 */
#include "reports/model/md_page_item_info.h"

#include <gtest/gtest.h>

#include "platform/controls/custom_control.h"
#include "reports/model/md_object_info.h"

namespace kuv::Reports {
namespace {

// A control that offers page-item information, with or without a first item.
class TInfoControl : public TCustomControl, public IMDPageItemInfo {
 public:
  explicit TInfoControl(bool hasItem) : hasItem_(hasItem) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TInfoControl, IMDPageItemInfo>(this, iid, obj);
  }
  // References count nothing here: the controls live on the test's stack, so releasing an IntfPtr
  // must not free them.
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }
  IntfPtr<IMDOInfo> GetDragInfo(int32_t index) override {
    return hasItem_ && index == 0 ? NewMDOInfo(1, "clientes.nome", "Nome") : IntfPtr<IMDOInfo>();
  }
  void EndDrag(const std::string&, bool) override {}

 private:
  bool hasItem_;
};

// The answer and the handed-out pointer are checked separately, because a failed first-item check
// still leaves info set.
TEST(PageItemInfoTest, AnswersByControlAndFirstItem) {
  TInfoControl withItem(true);
  TInfoControl empty(false);
  TCustomControl plain;
  struct Case {
    TComponent* control;
    bool checkFirst;
    bool answer;
    bool handedOut;
  };
  const Case cases[] = {
      {nullptr, false, false, false},  {nullptr, true, false, false},  {&plain, false, false, false},
      {&withItem, false, true, true},  {&withItem, true, true, true},  {&empty, false, true, true},
      {&empty, true, false, true},  // offered, but GetItemInfo(0) gives nothing
  };
  for (const Case& c : cases) {
    // Starting from a set pointer shows that the null and plain rows clear info instead of leaving
    // it alone.
    IntfPtr<IMDPageItemInfo> info(&withItem);  // replaced by every call
    EXPECT_EQ(GetPageItemInfoIntf(c.control, info, c.checkFirst), c.answer);
    EXPECT_EQ(static_cast<bool>(info), c.handedOut);
  }
  IntfPtr<IMDPageItemInfo> info;
  ASSERT_TRUE(GetPageItemInfoIntf(&withItem, info, true));
  EXPECT_EQ(info->GetDragInfo(0)->GetName(), "clientes.nome");
}

}  // namespace
}  // namespace kuv::Reports
