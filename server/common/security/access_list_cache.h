#pragma once
// TAccessListCache: a named access list held as records, read from and
// written to the stored form, with an index from key to entry. An entry whose
// Action is "pointer&" + key shows the entry of that key with its own
// Caption, Option and Pointer.
#include <string>
#include <vector>

#include "server/common/hash/hash_list.h"
#include "server/common/security/access_item.h"
#include "server/common/security/access_list_base.h"

namespace kuv {

class TStream;

class TAccessListCache : public TInterfacedObject, public TAccessListBase {
 public:
  // Reads a stored list from the stream's position (an empty rest: an empty
  // list) and takes the given name. A duplicate key raises
  // "Ítem de segurança <caption>, chave <key>, duplicado".
  TAccessListCache(TStream& stream, const std::string& name);
  // Copies the source's name, checksum and items (not Granted and Note); a
  // duplicate key raises "Duplicated item: " + key.
  explicit TAccessListCache(IAccessList& source);
  KUV_INTERFACED(TAccessListCache, IAccessList, INamedAccessList)

  void SaveToStream(TStream& stream);

  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  void Item(int32_t index, IAccessItem** out) override;
  void ItemByKey(const char* key, IAccessItem** out) override;
  int32_t Checksum() override { return checksum_; }
  void Name(IString** out) override;

 protected:
  // The key-prefix filter compares exactly, the text filters ignore case.
  bool IgnoresCase(TTextFilter filter) const override { return filter != TTextFilter::KeyPrefix; }

 private:
  void IndexKeys(bool storedForm);
  // Index i (valid), with a pointer entry resolved into shown_.
  void PointItemAt(size_t index, IAccessItem** out);

  std::vector<TAccessRec> entries_;
  std::string name_;
  int32_t checksum_ = 0;
  THashList index_{};
  TAccessRec shown_;
  IntfPtr<TAccessItem> item_;
};

}  // namespace kuv
