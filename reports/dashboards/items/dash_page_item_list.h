#pragma once
// TMDOIMDPageItemList: the items of a portal page in the order the page
// layout created them. Items are controls the page owns: the list holds
// their interfaces without counting and forgets an item when its control
// goes (Forget), without calling into it.
#include <cstdint>
#include <vector>

#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

struct IMDPageItemList : virtual IInterface {
  static constexpr TGUID IID{0x8AAB332E, 0x2119, 0x44E4, {0xB0, 0xD2, 0x6E, 0xF0, 0x47, 0x15, 0xA5, 0xC0}};
  virtual int32_t Count() = 0;
  // Raises "List index out of bounds (<index>)".
  virtual IntfPtr<IMDPageItem> Get(int32_t index) = 0;
  virtual void Add(IMDPageItem* item) = 0;
};

class TMDOIMDPageItemList final : public TInterfacedObject, public IMDPageItemList {
 public:
  KUV_INTERFACED(TMDOIMDPageItemList, IMDPageItemList)
  int32_t Count() override { return static_cast<int32_t>(items_.size()); }
  IntfPtr<IMDPageItem> Get(int32_t index) override;
  // Nil and items already listed are ignored.
  void Add(IMDPageItem* item) override;

  // The same item, also when asked through another interface pointer.
  int32_t IndexOf(IMDPageItem* item) const;
  void Remove(IMDPageItem* item);
  // The component is being destroyed: its entry goes untouched.
  void Forget(const TComponent* component);
  void Clear() { items_.clear(); }

 private:
  struct TEntry {
    IMDPageItem* Item;
    TComponent* Object;
  };
  std::vector<TEntry> items_;
};

}  // namespace kuv::Reports
