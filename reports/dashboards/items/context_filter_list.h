#pragma once
// TMDContextFilterList: the sources found through an item's context links
// for one condition build, and one expression list shared by all links (the
// fields of every link together).
#include <string>
#include <vector>

#include "reports/dashboards/items/dash_interfaces.h"

namespace kuv::Reports {

class TMDContextFilterList final : public IMDContextFilterList {
 public:
  int32_t Count() const override { return static_cast<int32_t>(filters_.size()); }
  // Raises "List index out of bounds (<index>)".
  IntfPtr<IMDContextFilter> Get(int32_t index) const override;
  const std::vector<std::string>& Expressions() const override { return expressions_; }
  bool ContainsExpression(const std::string& name) const override;
  void Put(int32_t index, IMDContextFilter* filter) override;
  void Add(IMDContextFilter* filter) override { filters_.emplace_back(filter); }
  void AddExpression(const std::string& text) override { expressions_.push_back(text); }

 private:
  size_t Checked(int32_t index) const;

  std::vector<IntfPtr<IMDContextFilter>> filters_;
  std::vector<std::string> expressions_;
};

}  // namespace kuv::Reports
