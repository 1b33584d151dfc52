#pragma once
// TCellCache: computed cell values of the grid by the member values of
// their row and column and the parameters of the computation. The key is
// each value's text followed by "|" (a null gives an empty text), rows
// first, then columns, then parameters: "A|1|2020|SUM|".
#include <string>
#include <vector>

#include "platform/values/variant.h"
#include "server/common/hash/hash_list.h"

namespace kuv {

class TCellCache {
 public:
  static constexpr int kBuckets = 1000;

  TCellCache();

  static std::string Key(const std::vector<Variant>& rowValues, const std::vector<Variant>& columnValues,
                         const std::vector<std::string>& parameters);
  void Clear();
  // Copies out the stored texts and value; false (nothing changed) when absent.
  bool Lookup(const std::vector<Variant>& rowValues, const std::vector<Variant>& columnValues,
              std::vector<std::string>& texts, Variant& value, const std::vector<std::string>& parameters) const;
  // A new entry takes the texts; an existing one keeps its texts. Both take the value.
  void Store(const std::vector<Variant>& rowValues, const std::vector<Variant>& columnValues,
             const std::vector<std::string>& texts, const Variant& value, const std::vector<std::string>& parameters);
  int Count() const { return list_->Count(); }

 private:
  std::unique_ptr<THashList> list_;
};

}  // namespace kuv
