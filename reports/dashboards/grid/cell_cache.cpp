/*
 * Keeps computed cells in a hash table under one text key. Lookup and Store build that key in the
 * same way, so the parameters given to Store must be given to Lookup again. The first Store for a
 * key adds an item with its texts; later ones replace only the value. Clear swaps in a new table.
 */
#include "reports/dashboards/grid/cell_cache.h"

namespace kuv {

namespace {

struct TCellCacheItem : TObject {
  std::vector<std::string> Texts;
  Variant Value;
};

std::unique_ptr<THashList> NewCacheTable() {
  auto list = std::make_unique<THashList>(TCellCache::kBuckets);
  list->SetOwnership(THashOwnership::Object);
  return list;
}

}  // namespace

TCellCache::TCellCache() : list_(NewCacheTable()) {}

std::string TCellCache::Key(const std::vector<Variant>& rowValues, const std::vector<Variant>& columnValues,
                            const std::vector<std::string>& parameters) {
  std::string key;
  for (const auto* values : {&rowValues, &columnValues})
    for (const Variant& value : *values) key += value.ToString() + "|";
  for (const std::string& parameter : parameters) key += parameter + "|";
  return key;
}

void TCellCache::Clear() { list_ = NewCacheTable(); }

bool TCellCache::Lookup(const std::vector<Variant>& rowValues, const std::vector<Variant>& columnValues,
                        std::vector<std::string>& texts, Variant& value,
                        const std::vector<std::string>& parameters) const {
  void* data = nullptr;
  if (!list_->Find(Key(rowValues, columnValues, parameters), data)) return false;
  // The table holds bare pointers, so the cast goes back through TObject, the type the pointer had
  // when it was stored.
  const auto* item = static_cast<const TCellCacheItem*>(static_cast<TObject*>(data));
  texts = item->Texts;
  value = item->Value;
  return true;
}

void TCellCache::Store(const std::vector<Variant>& rowValues, const std::vector<Variant>& columnValues,
                       const std::vector<std::string>& texts, const Variant& value,
                       const std::vector<std::string>& parameters) {
  const std::string key = Key(rowValues, columnValues, parameters);
  void* data = nullptr;
  if (!list_->Find(key, data)) {
    auto item = std::make_unique<TCellCacheItem>();
    item->Texts = texts;
    data = static_cast<TObject*>(item.get());
    list_->Add(key, data);
    // Given up only after Add has returned: if Add raises, the item is still owned here and is
    // freed.
    item.release();
  }
  static_cast<TCellCacheItem*>(static_cast<TObject*>(data))->Value = value;
}

}  // namespace kuv
