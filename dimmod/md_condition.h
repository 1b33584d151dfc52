#pragma once
// Conditions of the model: an attribute text compared with a value text, or
// a nested list of conditions; the conditions of a list are joined by the
// logical operator each carries (AND, OR; none on the first). A change of a
// condition fires its list's change event, and a nested list's event calls
// the change of the condition that holds it, so a change anywhere in a tree
// reaches the top list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dimmod/md_expr_info.h"
#include "dimmod/md_names.h"
#include "platform/controls/component.h"

namespace kuv::MDModel {

class TMDConditionList;
class TMDProcessor;
class TComponentDestroyNotifier;

class TMDCondition {
 public:
  explicit TMDCondition(TMDConditionList* owner);
  ~TMDCondition();
  TMDCondition(const TMDCondition&) = delete;
  TMDCondition& operator=(const TMDCondition&) = delete;

  // The setters of texts fire only when the text changes (exact comparison).
  void SetAttribute(const std::string& text);
  void SetValue(const std::string& text);
  void SetComparison(uint8_t index);
  void SetLogical(uint8_t index);
  void SetMode(uint8_t mode);
  void SetActive(bool active) { Active = active; }
  // Remembers a component until it is destroyed (then nullptr).
  void SetComponent(TComponent* component);
  TComponent* Component() const { return component_; }
  void Assign(const TMDCondition& source);
  // Attribute and value (ASCII case), comparison, mode and nested lists.
  bool Equals(const TMDCondition& other) const;

  const std::string& Attribute() const { return attribute_; }
  const std::string& Value() const { return value_; }
  uint8_t Comparison() const { return comparison_; }
  uint8_t Logical() const { return logical_; }
  uint8_t Mode() const { return mode_; }
  TMDConditionList& Conditions() const { return *conditions_; }
  TMDConditionList* Owner() const { return owner_; }

  std::string ResolvedValue;
  std::string ResolvedAttribute;
  bool Active = true;
  // False once the analysis finds a prompt of the condition without a value:
  // the condition asks nothing and is not written.
  bool HasValue = true;
  uint8_t LevelClass = 0;
  TStringList Members;
  std::string AnalysisTexts[4];
  TExprInfo AttributeInfo;
  TExprInfo ValueInfo;
  // The sub-query an "exists" condition stands for in the level being
  // compiled (owned by the level's lookups; not copied).
  TMDProcessor* SubQuery = nullptr;

 private:
  void Changed();

  std::unique_ptr<TMDConditionList> conditions_;
  TComponent* component_ = nullptr;
  std::unique_ptr<TComponentDestroyNotifier> notifier_;  // carries the component's free notification
  uint8_t mode_ = 0;
  std::string value_;
  std::string attribute_;
  uint8_t comparison_ = 0;
  uint8_t logical_ = 0;
  TMDConditionList* owner_;
};

class TMDConditionList {
 public:
  using TChangeEvent = std::function<void(TMDConditionList& sender)>;

  TMDConditionList() = default;
  TMDConditionList(const TMDConditionList&) = delete;
  TMDConditionList& operator=(const TMDConditionList&) = delete;

  TMDCondition& AddCondition();
  int Count() const { return static_cast<int>(items_.size()); }
  TMDCondition& Item(int index) const;
  void Delete(int index);
  void Clear() { items_.clear(); }
  // Clears, then copies the analysis bytes and a copy of each condition.
  void Assign(const TMDConditionList* source);
  // First condition that Equals it, or -1.
  int IndexOf(const TMDCondition& condition) const;

  // Fired when a condition of the list (or of a nested list) changes.
  TChangeEvent OnChange;
  uint8_t AnalysisBytes[2] = {0, 0};

 private:
  std::vector<std::unique_ptr<TMDCondition>> items_;
};

// Same count, each pair Equals, and from the second on the same Logical.
bool ListEquals(const TMDConditionList& a, const TMDConditionList& b);

}  // namespace kuv::MDModel
