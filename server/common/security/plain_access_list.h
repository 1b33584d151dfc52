#pragma once
// TAccessList: the list a plug-in's provider builds from its records. It has
// no key index (item by key answers nil) and no checksum, and its text
// filters compare exactly.
#include <vector>

#include "server/common/security/access_item.h"
#include "server/common/security/access_list_base.h"

namespace kuv {

class TAccessList : public TInterfacedObject, public TAccessListBase {
 public:
  explicit TAccessList(std::vector<TAccessRec> records) : records_(std::move(records)), item_(new TAccessItem) {}
  KUV_INTERFACED(TAccessList, IAccessList)

  int32_t Count() override { return static_cast<int32_t>(records_.size()); }
  void Item(int32_t index, IAccessItem** out) override {
    CheckIndex(index);
    item_->PointAt(records_[static_cast<size_t>(index)]);
    *out = IntfPtr<IAccessItem>(item_.get()).Detach();
  }
  void ItemByKey(const char*, IAccessItem** out) override { *out = nullptr; }

 protected:
  bool IgnoresCase(TTextFilter) const override { return false; }

 private:
  std::vector<TAccessRec> records_;
  IntfPtr<TAccessItem> item_;
};

}  // namespace kuv
