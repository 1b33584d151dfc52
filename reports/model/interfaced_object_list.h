#pragma once
// TInterfacedObjectList: an object list that is itself interfaced. A list
// that owns its objects frees an item when it is deleted; a list that does
// not own them, or owns items that count their references, holds one
// counted reference on each item that offers IInterface while the item is
// in the list. The list's own count changes
// with interlocked operations; only a list made counted frees itself with
// its last reference.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "reports/model/persistent.h"

namespace kuv::Reports {

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

class TInterfacedObjectList : public virtual IInterface {
 public:
  TInterfacedObjectList(bool ownsObjects, bool refCounted) : ownsObjects_(ownsObjects), refCounted_(refCounted) {}
  // Deletes every item (owned items are freed, references dropped).
  virtual ~TInterfacedObjectList();
  TInterfacedObjectList(const TInterfacedObjectList&) = delete;
  TInterfacedObjectList& operator=(const TInterfacedObjectList&) = delete;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;
  int32_t RefCount() const { return refCount_.load(); }

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "List index out of bounds (<index>)".
  TPersistent* Items(int index) const;
  int Add(TPersistent* item);
  void Insert(int index, TPersistent* item);
  void Delete(int index);
  // Takes the item out without freeing it (its reference is dropped).
  TPersistent* Extract(TPersistent* item);
  // Deletes the item when present; answers its former index or -1.
  int Remove(TPersistent* item);
  int IndexOf(const TPersistent* item) const;
  void Clear();
  bool OwnsObjects() const { return ownsObjects_; }
  // Raises "<class> object is still referenced in Destroy." while a
  // reference is held, destroying nothing; else destroys the list.
  void Free();
  virtual std::string ClassName() const { return "TInterfacedObjectList"; }

 protected:
  // After an item came in, before an extracted or deleted one is gone.
  virtual void Notify(TPersistent* item, TListNotification action);

 private:
  std::vector<TPersistent*> items_;
  std::atomic<int32_t> refCount_{0};
  bool ownsObjects_;
  bool refCounted_;
};

// The platform's list-index error: "List index out of bounds (<index>)".
[[noreturn]] void RaiseListIndexError(int index);

}  // namespace kuv::Reports
