#pragma once
// TkuvDiscreteSelection: a set of value texts (for a text dimension its keys
// in decimal, otherwise the values as text). Empty, it selects every value;
// otherwise in include mode it lists the values selected, in exclude mode
// those that are not.
#include <string>
#include <unordered_set>

#include "reports/dashboards/cube/cube_filter.h"

namespace kuv {

class TkuvDiscreteSelection : public TkuvSelection {
 public:
  using TkuvSelection::TkuvSelection;

  bool Contains(const std::string& text) const override;
  bool ContainsFloat(double value) const override;
  bool SameAs(const TkuvSelection* other) const override;
  void Assign(const TkuvSelection& other) override;
  std::unique_ptr<TkuvSelection> CreateLike() const override { return std::make_unique<TkuvDiscreteSelection>(); }

  bool IsEmpty() const { return set_.empty(); }
  bool InSet(const std::string& text) const { return set_.count(text) > 0; }
  void AddText(const std::string& text) { set_.insert(text); }
  void RemoveText(const std::string& text) { set_.erase(text); }
  void SetCapacity(size_t count) { set_.reserve(count); }
  size_t SetSize() const { return set_.size(); }
  bool ExcludeMode() const { return exclude_; }
  void SetExcludeMode(bool exclude) { exclude_ = exclude; }

 private:
  std::unordered_set<std::string> set_;
  bool exclude_ = false;
};

}  // namespace kuv
