#pragma once
// TConstrainedAccessList: the items of a source list that the options allow
// (and, when asked, only the marked ones), with a checksum over the options
// and the items' fields. Options are "name=value" items separated by commas,
// names compared without regard to ASCII letter case.
//
// An item is left out when its option (Option, or "qorba" when empty) is set
// to an integer below 1, or when its Condition names an option that is set
// to an integer below 1. Values that are not integers count as 0.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/common/security/access_list_base.h"

namespace kuv {

// Called for each allowed item; clearing take leaves the item out.
using TAccessFilterEvent = std::function<void(void* data, IAccessItem& item, bool& take)>;

class TConstrainedAccessList : public TInterfacedObject, public TAccessListBase {
 public:
  TConstrainedAccessList(IAccessList* source, const std::string& options, TAccessFilterEvent filter = nullptr,
                         void* filterData = nullptr, bool markedOnly = false);
  KUV_INTERFACED(TConstrainedAccessList, IAccessList, INamedAccessList)

  int32_t Count() override { return static_cast<int32_t>(indexes_.size()); }
  void Item(int32_t index, IAccessItem** out) override;
  // CRC-32 register (no final complement) over the options text, then one
  // line per indexed item (Pointer empty, Kind not 1):
  // Caption|Key|Action|Marked|Kind|Number|Category|ParentKey|KeyPrefix|
  // Condition|Text3|Option|KeyKind|Level| (Marked and Kind by their low
  // seven bits). Computed on first request.
  int32_t Checksum() override;

 protected:
  bool IgnoresCase(TTextFilter) const override { return true; }

 private:
  IntfPtr<IAccessList> source_;
  std::vector<int32_t> indexes_;
  std::string options_;
  std::optional<int32_t> checksum_;
};

}  // namespace kuv
