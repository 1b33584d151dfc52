#include "server/common/hash/hash_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/ascii_fold.h"
#include "server/common/hash/delimited_text.h"

namespace kuv {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr size_t kCacheLine = 64;
// Fewer items than buckets / this: dropped along the occupation chain.
constexpr uint64_t kSparseDrop = 8;

bool IsPrime(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t d = 2; static_cast<uint64_t>(d) * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The additive hash of the case-insensitive mode; it has no final mixing.
uint32_t FoldedHash(std::string_view key) {
  uint32_t h = 0;
  for (char c : key) {
    h += static_cast<unsigned char>(FoldAscii(c));
    h += h << 10;
    h ^= h >> 6;
  }
  return h;
}

// Room for a key that exists only while its record is in use, so that a
// record, and an array of free ones, is plain memory (all zero when free).
// A key of up to kInlineBytes lies in the slot itself: the keys of most
// tables (names, an index's few numeric fields) cost no allocation of their
// own, nor a free when the table goes. A longer one lies in a block whose
// address the slot holds.
class KeySlot {
 public:
  static constexpr size_t kInlineBytes = 28;

  void Construct(std::string_view key) {
    if (key.size() > std::numeric_limits<uint32_t>::max()) throw Exception("Hash key too long");
    size_ = static_cast<uint32_t>(key.size());
    char* to = bytes_;
    if (!Inline()) {
      to = new char[key.size()];
      std::memcpy(bytes_, &to, sizeof to);
    }
    std::memcpy(to, key.data(), key.size());
  }
  void Destroy() {
    if (!Inline()) delete[] Block();
    size_ = 0;
  }
  std::string_view Get() const { return {Inline() ? bytes_ : Block(), size_}; }
  // Takes the other's key in place of its own; the other is left empty.
  void TakeFrom(KeySlot& other) {
    Destroy();
    *this = other;
    other.size_ = 0;
  }

 private:
  bool Inline() const { return size_ <= kInlineBytes; }
  char* Block() const {
    char* block;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
  }

  uint32_t size_;
  char bytes_[kInlineBytes];
};

}  // namespace

struct THashList::THashRec {
  KeySlot key;
  void* data;
  THashRec* next;
};

// One cache line per bucket: the first item plus the occupation chain.
struct alignas(kCacheLine) THashList::THashRootRec : THashList::THashRec {
  uint32_t next_occupied;
  uint32_t prev_occupied;
  bool occupied;
};

uint32_t HashBucketsFor(int64_t wanted) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();  // itself a prime
  int64_t n = std::llround(1.2 * static_cast<double>(wanted));
  if (n >= kMax) return static_cast<uint32_t>(kMax);
  auto p = static_cast<uint32_t>(n < 2 ? 2 : n);
  while (!IsPrime(p)) ++p;
  return p;
}

THashList::THashList(int wanted, int fewest)
    : bucket_count_(HashBucketsFor(std::max(wanted, fewest))),
      first_occupied_(kNone),
      last_occupied_(kNone) {
  AllocateBuckets();
}

THashList::~THashList() { ReleaseItems(); }

// All-zero records are free buckets.
void THashList::AllocateBuckets() {
  bucket_block_ = ZeroedBlock(static_cast<size_t>(bucket_count_) * sizeof(THashRootRec), kCacheLine);
  buckets_ = static_cast<THashRootRec*>(bucket_block_.Data());
}

uint32_t THashList::BucketOf(std::string_view key) const {
  uint32_t h = compare_ == THashCompare::Exact ? SuperFastHash(key.data(), static_cast<int>(key.size()) - 1)
                                               : FoldedHash(key);
  int32_t r = static_cast<int32_t>(h) % static_cast<int32_t>(bucket_count_);
  return static_cast<uint32_t>(r < 0 ? -r : r);
}

bool THashList::SameKey(std::string_view a, std::string_view b) const {
  return compare_ == THashCompare::Exact ? a == b : SameTextAscii(a, b);
}

void THashList::LinkOccupied(uint32_t bucket) {
  THashRootRec& root = buckets_[bucket];
  root.occupied = true;
  root.prev_occupied = last_occupied_;
  root.next_occupied = kNone;
  if (last_occupied_ == kNone)
    first_occupied_ = bucket;
  else
    buckets_[last_occupied_].next_occupied = bucket;
  last_occupied_ = bucket;
}

void THashList::UnlinkOccupied(uint32_t bucket) {
  THashRootRec& root = buckets_[bucket];
  (root.prev_occupied == kNone ? first_occupied_ : buckets_[root.prev_occupied].next_occupied) = root.next_occupied;
  (root.next_occupied == kNone ? last_occupied_ : buckets_[root.next_occupied].prev_occupied) = root.prev_occupied;
  root.key.Destroy();
  root = THashRootRec{};
}

namespace {

template <class Rec>
Rec* NewRec(std::string_view key, void* data) {
  auto* rec = new Rec{};
  rec->key.Construct(key);
  rec->data = data;
  return rec;
}

template <class Rec>
void DeleteRec(Rec* rec) {
  rec->key.Destroy();
  delete rec;
}

}  // namespace

void THashList::Add(std::string_view key, void* data) {
  if (!buckets_) AllocateBuckets();
  uint32_t bucket = BucketOf(key);
  THashRootRec& root = buckets_[bucket];
  if (!root.occupied) {
    root.key.Construct(key);
    root.data = data;
    LinkOccupied(bucket);
    ++count_;
    return;
  }
  ++collisions_;
  THashRec* last = nullptr;
  for (THashRec* it = &root; it; it = it->next) {
    if (SameKey(it->key.Get(), key)) {
      if (duplicates_ == THashDuplicates::Error) throw Exception("Duplicated item: " + std::string(key));
      if (duplicates_ == THashDuplicates::Replace) it->data = data;
      return;
    }
    last = it;
  }
  last->next = NewRec<THashRec>(key, data);
  ++count_;
}

void* const* THashList::FindSlot(std::string_view key) const {
  if (!buckets_) return nullptr;
  const THashRootRec& root = buckets_[BucketOf(key)];
  if (!root.occupied) return nullptr;
  for (const THashRec* it = &root; it; it = it->next)
    if (SameKey(it->key.Get(), key)) return &it->data;
  return nullptr;
}

bool THashList::Find(std::string_view key, void*& data) const {
  void* const* slot = FindSlot(key);
  if (slot) data = *slot;
  return slot != nullptr;
}

void THashList::PrefetchBucket(std::string_view key) const {
  if (buckets_) __builtin_prefetch(&buckets_[BucketOf(key)]);
}

bool THashList::Contains(std::string_view key) const { return FindSlot(key) != nullptr; }

void THashList::Release(void* data) {
  if (on_remove_) on_remove_(*this, data);
  if (!data) return;
  if (ownership_ == THashOwnership::Memory) std::free(data);
  if (ownership_ == THashOwnership::Object) delete static_cast<TObject*>(data);
}

bool THashList::Remove(std::string_view key) {
  if (!buckets_) return false;
  uint32_t bucket = BucketOf(key);
  THashRootRec& root = buckets_[bucket];
  if (!root.occupied) return false;
  THashRec* prev = nullptr;
  for (THashRec* it = &root; it; prev = it, it = it->next) {
    if (!SameKey(it->key.Get(), key)) continue;
    Release(it->data);
    if (it != &root) {
      prev->next = it->next;
      DeleteRec(it);
    } else if (THashRec* first = root.next) {
      root.key.TakeFrom(first->key);
      root.data = first->data;
      root.next = first->next;
      DeleteRec(first);
    } else {
      UnlinkOccupied(bucket);
    }
    --count_;
    return true;
  }
  return false;
}

void THashList::ReleaseItems() {
  if (!buckets_) return;
  if (on_remove_ || ownership_ != THashOwnership::None)
    ReleaseInOrder();
  else
    DropAll();
  first_occupied_ = last_occupied_ = kNone;
  count_ = 0;
  collisions_ = 0;
}

// Notifies and releases bucket by bucket in occupation order.
void THashList::ReleaseInOrder() {
  for (uint32_t bucket = first_occupied_; bucket != kNone;) {
    THashRootRec& root = buckets_[bucket];
    bool lone_nil = root.next == nullptr && root.data == nullptr;
    if (!lone_nil) Release(root.data);
    for (THashRec* it = root.next; it;) {
      Release(it->data);
      DeleteRec(std::exchange(it, it->next));
    }
    bucket = root.next_occupied;
    root.key.Destroy();
    root = THashRootRec{};
  }
}

// With nothing to notify or release, order does not matter: one pass through
// the array in memory order is much cheaper than following the occupation
// chain, unless few buckets are occupied (a large table holding a few names
// is dropped at the cost of those few).
void THashList::DropAll() {
  const auto drop = [this](THashRootRec& root) {
    for (THashRec* it = root.next; it;) DeleteRec(std::exchange(it, it->next));
    root.key.Destroy();
    root = THashRootRec{};
  };
  if (static_cast<uint64_t>(count_) * kSparseDrop < bucket_count_) {
    for (uint32_t bucket = first_occupied_; bucket != kNone;) {
      THashRootRec& root = buckets_[bucket];
      bucket = root.next_occupied;
      drop(root);
    }
    return;
  }
  for (THashRootRec* root = buckets_; root != buckets_ + bucket_count_; ++root)
    if (root->occupied) drop(*root);
}

void THashList::Clear() {
  ReleaseItems();
  if (!buckets_) AllocateBuckets();
}

void THashList::FreeBuckets() {
  ReleaseItems();
  bucket_block_.Reset();
  buckets_ = nullptr;
}

void THashList::SetCapacity(int count) {
  if (static_cast<int64_t>(bucket_count_) >= count) return;
  FreeBuckets();
  bucket_count_ = HashBucketsFor(count);
  AllocateBuckets();
}

void THashList::LoadFromText(std::string_view text) {
  std::vector<std::string> items = SplitCommaText(text);
  SetCapacity(static_cast<int>(items.size()));
  for (const std::string& item : items) AddKey(item);
}

void THashList::Assign(const THashList& other) {
  if (&other == this) return;
  FreeBuckets();
  bucket_count_ = other.bucket_count_;
  compare_ = other.compare_;
  duplicates_ = other.duplicates_;
  ownership_ = THashOwnership::None;
  AllocateBuckets();
  if (!other.buckets_) return;
  for (uint32_t bucket = 0; bucket < bucket_count_; ++bucket) {
    const THashRootRec& from = other.buckets_[bucket];
    if (!from.occupied) continue;
    THashRootRec& to = buckets_[bucket];
    to.key.Construct(from.key.Get());
    to.data = from.data;
    THashRec** tail = &to.next;
    for (const THashRec* it = from.next; it; it = it->next, tail = &(*tail)->next)
      *tail = NewRec<THashRec>(it->key.Get(), it->data);
    LinkOccupied(bucket);
  }
  collisions_ = other.collisions_;
  count_ = other.count_;
}

void THashList::ForEach(const THashForEachProc& proc) {
  if (!buckets_) return;
  bool cont = true;
  for (uint32_t bucket = first_occupied_; bucket != kNone && cont; bucket = buckets_[bucket].next_occupied)
    for (THashRec* it = &buckets_[bucket]; it && cont; it = it->next) proc(*this, std::string(it->key.Get()), cont, it->data);
}

}  // namespace kuv
