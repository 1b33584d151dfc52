#pragma once
// THashList: the framework's string-keyed chained hash table. No locking and
// no rehashing while items are in it: owners size it at creation. The first
// item of a bucket lives in the bucket's root record (no allocation); further
// items of the bucket are chained after it. The bucket array starts as zeroed
// memory (ZeroedBlock), so creating even a large table costs no work per
// bucket. Occupied buckets are linked in the order in which they became
// occupied, which is the order of Clear and ForEach.
//
// Data pointers are untyped (void*). What the table does with them when it
// lets go of an item depends on the ownership mode:
//   None   - nothing;
//   Memory - std::free (the data came from std::malloc);
//   Object - delete as a TObject (server/common/hash/object.h): store
//            static_cast<TObject*>(obj) turned to void*.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/common/hash/object.h"
#include "server/common/hash/super_fast_hash.h"
#include "server/common/hash/zeroed_block.h"

namespace kuv {

// Exact: byte-wise equal keys. IgnoreCase: equal length and equal after
// folding a..z to A..Z (no other byte is folded).
enum class THashCompare : uint8_t { Exact = 0, IgnoreCase = 1 };
enum class THashOwnership : uint8_t { None = 0, Memory = 1, Object = 2 };
// What an add of a present key does: Error raises "Duplicated item: " + key;
// Ignore keeps the old data; Replace stores the new pointer (the old data is
// not released, whatever the ownership).
enum class THashDuplicates : uint8_t { Error = 0, Ignore = 1, Replace = 2 };

class THashList;
// Called with the table and an item's data before the table lets go of it;
// it must not raise (tables are cleared from destructors).
using THashRemoveEvent = std::function<void(THashList& list, void* data)>;
// Called per item; setting cont to false ends the walk.
using THashForEachProc = std::function<void(THashList& list, const std::string& key, bool& cont, void* data)>;

class THashList {
 public:
  // Buckets: the smallest prime not below 1.2 x max(wanted, fewest),
  // rounded. An owner that grows its table by building it again asks for
  // fewer than 50 (each bucket is a cache line, zeroed when it is made).
  explicit THashList(int wanted = 50, int fewest = 50);
  virtual ~THashList();
  THashList(const THashList&) = delete;
  THashList& operator=(const THashList&) = delete;

  // Comma list (double quotes enclose an item holding separators):
  // SetCapacity(number of items), then each item is added with nil data.
  virtual void LoadFromText(std::string_view text);

  void Add(std::string_view key, void* data);
  void AddKey(std::string_view key) { Add(key, nullptr); }
  bool Find(std::string_view key, void*& data) const;
  // Asks the memory for the key's bucket, a little before it is added or
  // found: a caller with many keys at hand overlaps their misses.
  void PrefetchBucket(std::string_view key) const;
  bool Contains(std::string_view key) const;
  // Notifies, releases the data by the ownership mode and unlinks the item;
  // false when the key is absent.
  bool Remove(std::string_view key);

  // Releases every item (notifying in occupation order, root item first;
  // a bucket whose only item has nil data is passed over without a
  // notification) and leaves the table empty with the same bucket count.
  void Clear();
  // As Clear, and also drops the bucket array; the next add re-creates it.
  void FreeBuckets();
  // When the bucket count is below count: clears the table (items are
  // released, not moved) and sizes it to the smallest prime not below
  // 1.2 x count, rounded.
  void SetCapacity(int count);
  // Clears this table and copies the other's bucket count, modes, counts and
  // items (keys copied, data pointers shared). The copy never owns its data:
  // its ownership mode is None, so shared pointers are released only once.
  void Assign(const THashList& other);
  // Every item, bucket by bucket in occupation order, root item first.
  void ForEach(const THashForEachProc& proc);

  int Count() const { return count_; }
  uint32_t BucketCount() const { return bucket_count_; }
  int Collisions() const { return collisions_; }

  // Set the comparison mode while the table is empty: keys already present
  // stay in the buckets of the mode they were added under.
  THashCompare CompareMode() const { return compare_; }
  void SetCompareMode(THashCompare mode) { compare_ = mode; }
  THashOwnership Ownership() const { return ownership_; }
  void SetOwnership(THashOwnership mode) { ownership_ = mode; }
  THashDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(THashDuplicates mode) { duplicates_ = mode; }
  void SetOnRemove(THashRemoveEvent event) { on_remove_ = std::move(event); }

 private:
  struct THashRec;
  struct THashRootRec;

  uint32_t BucketOf(std::string_view key) const;
  bool SameKey(std::string_view a, std::string_view b) const;
  void* const* FindSlot(std::string_view key) const;
  void AllocateBuckets();
  void LinkOccupied(uint32_t bucket);
  void UnlinkOccupied(uint32_t bucket);
  void Release(void* data);
  void ReleaseItems();
  void ReleaseInOrder();
  void DropAll();

  ZeroedBlock bucket_block_;
  THashRootRec* buckets_ = nullptr;  // inside bucket_block_, on a cache-line boundary
  uint32_t bucket_count_ = 0;
  uint32_t first_occupied_;
  uint32_t last_occupied_;
  int collisions_ = 0;
  int count_ = 0;
  THashCompare compare_ = THashCompare::Exact;
  THashOwnership ownership_ = THashOwnership::None;
  THashDuplicates duplicates_ = THashDuplicates::Error;
  THashRemoveEvent on_remove_;
};

// The bucket count for a wanted count: the smallest prime not below
// 1.2 x wanted, rounded to the nearest integer (at most 2^31 - 1).
uint32_t HashBucketsFor(int64_t wanted);

}  // namespace kuv
