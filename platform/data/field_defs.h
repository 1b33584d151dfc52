#pragma once
// The field definitions of a dataset: what its cursor offers, from which
// the default fields are made.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/field_type.h"

namespace kuv {

struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int32_t Size = 0;
  int32_t FieldNo = 0;
  // Attributes.
  bool ReadOnly = false;
  bool Required = false;
  bool InternalCalcField = false;
};

class TFieldDefs {
 public:
  void Clear() { items_.clear(); }
  TFieldDef& Add(TFieldDef def) { return items_.emplace_back(std::move(def)); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const TFieldDef& operator[](int32_t i) const { return items_.at(static_cast<size_t>(i)); }
  // nullptr when absent (names compare ignoring case).
  const TFieldDef* Find(std::string_view name) const;
  const std::vector<TFieldDef>& Items() const { return items_; }
  // Stale definitions are built again by the next open.
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }

 private:
  std::vector<TFieldDef> items_;
  bool updated_ = false;
};

}  // namespace kuv
