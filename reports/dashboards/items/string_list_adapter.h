#pragma once
// TMDStringListAdapter: one section over (name, value text) pairs.
#include <string>
#include <utility>
#include <vector>

#include "reports/dashboards/items/dash_interfaces.h"

namespace kuv::Reports {

class TMDStringListAdapter final : public TInterfacedObject, public IMDContextValues {
 public:
  using TPairs = std::vector<std::pair<std::string, std::string>>;
  explicit TMDStringListAdapter(TPairs pairs) : pairs_(std::move(pairs)) {}
  KUV_INTERFACED(TMDStringListAdapter, IMDContextValues)

  int32_t Count() override { return static_cast<int32_t>(pairs_.size()); }
  // Raise "List index out of bounds (<index>)".
  std::string GetName(int32_t index) override { return At(index).first; }
  Variant GetValue(int32_t index) override { return Variant(At(index).second); }

 private:
  const std::pair<std::string, std::string>& At(int32_t index) const;

  TPairs pairs_;
};

}  // namespace kuv::Reports
