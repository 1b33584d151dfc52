#pragma once
// What the list classes share: the filters (each a TSearchList over the
// matching indexes of this list), item by key by walking the items, no
// checksum and no name. Classes differ in which text filters ignore ASCII
// letter case.
#include <functional>
#include <vector>

#include "server/common/security/access_list.h"

namespace kuv {

class TAccessListBase : public INamedAccessList {
 public:
  void ItemByKey(const char* key, IAccessItem** out) override;
  int32_t Checksum() override { return 0; }
  void FilterByCategory(const char* values, IAccessList** out) override;
  void FilterByKind(uint8_t kind, IAccessList** out) override;
  void FilterByKeyPrefix(const char* text, IAccessList** out) override;
  void FilterByText1(const char* text, IAccessList** out) override;
  void FilterByText2(const char* text, IAccessList** out) override;
  void Name(IString** out) override;

 protected:
  enum class TTextFilter { KeyPrefix, Text1, Text2 };
  virtual bool IgnoresCase(TTextFilter filter) const = 0;
  // Raises "List index out of bounds (i)" outside 0 .. Count() - 1.
  void CheckIndex(int32_t index);

 private:
  void Filter(const std::function<bool(const TAccessRec&)>& matches, IAccessList** out);
  void FilterText(TTextFilter filter, const char* text, IAccessList** out);
};

// A list over the chosen indexes of a source list, which it keeps alive.
class TSearchList : public TInterfacedObject, public TAccessListBase {
 public:
  TSearchList(IAccessList* source, std::vector<int32_t> indexes);
  KUV_INTERFACED(TSearchList, IAccessList)

  int32_t Count() override { return static_cast<int32_t>(indexes_.size()); }
  void Item(int32_t index, IAccessItem** out) override;
  // A search list offers no further filters.
  void FilterByCategory(const char*, IAccessList** out) override { *out = nullptr; }
  void FilterByKind(uint8_t, IAccessList** out) override { *out = nullptr; }
  void FilterByKeyPrefix(const char*, IAccessList** out) override { *out = nullptr; }
  void FilterByText1(const char*, IAccessList** out) override { *out = nullptr; }
  void FilterByText2(const char*, IAccessList** out) override { *out = nullptr; }

 protected:
  bool IgnoresCase(TTextFilter) const override { return true; }

 private:
  IntfPtr<IAccessList> source_;
  std::vector<int32_t> indexes_;
};

}  // namespace kuv
