/*
 * Keeps texts in insertion order in a vector and, once the set is large enough, mirrors them in a
 * hash that answers Exists. Changes to the vector go through Hashed, Unhashed or a direct AddKey,
 * since a text missing from the hash could be added twice. Positions still come from a linear
 * search. The derived sets add ownership of the attached objects.
 */
#include "dimmod/md_string_sets.h"

#include "dimmod/md_item_list.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

constexpr int kStringSetHashFrom = 32;
constexpr int kStringSetBuckets = 1000;

}  // namespace

TStringSet::TStringSet() = default;

// Must run before the text joins items_: with 31 entries held, the 32nd builds the table from
// those 31 and then adds itself.
void TStringSet::Hashed(std::string_view text) {
  if (hash_) {
    hash_->AddKey(text);
    return;
  }
  if (Count() + 1 < kStringSetHashFrom) return;
  hash_ = std::make_unique<THashList>(kStringSetBuckets);
  hash_->SetCompareMode(THashCompare::IgnoreCase);
  hash_->SetDuplicates(THashDuplicates::Ignore);
  for (const auto& item : items_) hash_->AddKey(item.first);
  hash_->AddKey(text);
}

void TStringSet::Unhashed(std::string_view text) {
  if (hash_) hash_->Remove(text);
}

int TStringSet::AddObject(std::string_view text, TObject* object) {
  if (Exists(text)) return -1;
  Hashed(text);
  items_.emplace_back(std::string(text), object);
  return Count() - 1;
}

// A text already present returns before the index is checked, so a bad index raises only for a new
// text.
void TStringSet::Insert(int index, std::string_view text) {
  if (Exists(text)) return;
  if (index < 0 || index > Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  Hashed(text);
  items_.insert(items_.begin() + index, {std::string(text), nullptr});
}

void TStringSet::Put(int index, std::string_view text) {
  std::string& slot = items_[CheckedIndex(index, Count())].first;
  if (Exists(text) && !SameTextAscii(slot, text)) throw Exception("Name already exists in set:" + std::string(text));
  // The old key has to leave the hash while the slot still holds its text. The count does not
  // change, so this never builds a table.
  Unhashed(slot);
  if (hash_) hash_->AddKey(text);
  slot = std::string(text);
}

void TStringSet::PutObject(int index, TObject* object) {
  if (index < 0) return;
  items_[CheckedIndex(index, Count())].second = object;
}

void TStringSet::Delete(int index) {
  // Unhashed reads the text from the entry, so it comes before the erase. The hash stays in use
  // when the set shrinks; only Clear drops it.
  Unhashed(items_[CheckedIndex(index, Count())].first);
  items_.erase(items_.begin() + index);
}

void TStringSet::Remove(std::string_view text) {
  const int index = IndexOf(text);
  if (index >= 0) Delete(index);
}

void TStringSet::Clear() {
  hash_.reset();
  items_.clear();
}

const std::string& TStringSet::Strings(int index) const { return items_[CheckedIndex(index, Count())].first; }

TObject* TStringSet::Objects(int index) const { return items_[CheckedIndex(index, Count())].second; }

int TStringSet::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(items_[i].first, text)) return i;
  return -1;
}

void TStringObjectSet::PutObject(int index, TObject* object) {
  if (index < 0) return;
  TObject*& slot = items_[CheckedIndex(index, Count())].second;
  // Without this return, the delete below would free the object the slot still points to.
  if (slot == object) return;
  TObject* old = slot;
  slot = object;
  delete old;
}

void TStringObjectSet::Delete(int index) {
  // The pointer is taken first, because the base Delete erases the entry that holds it.
  TObject* object = Objects(index);
  TStringSet::Delete(index);
  delete object;
}

void TStringObjectSet::ReleaseObjects() {
  for (int i = 0; i < Count(); ++i) PutObject(i, nullptr);
}

void TStringObjectSet::Clear() {
  ReleaseObjects();
  TStringSet::Clear();
}

int TSupressedDims::Add(std::string_view name, uint8_t flag) {
  // Tested before the info object is created, as AddObject would return -1 without taking it and
  // nothing would free it.
  if (Exists(name)) return -1;
  return AddObject(name, new TSupressedDimsInfo(std::string(name), flag));
}

}  // namespace kuv::MDModel
