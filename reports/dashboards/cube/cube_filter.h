#pragma once
// TkuvSelection: the values of one dimension that a member filter lets
// through; TkuvCubeFilter: a selection per field name, in name order.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kuv {

class TkuvSelection {
 public:
  explicit TkuvSelection(std::string fieldName = {}) : field_name_(std::move(fieldName)) {}
  virtual ~TkuvSelection() = default;
  virtual bool Contains(const std::string& text) const = 0;
  virtual bool ContainsFloat(double value) const = 0;
  // other may be null.
  virtual bool SameAs(const TkuvSelection* other) const = 0;
  virtual void Assign(const TkuvSelection& other) = 0;
  // A new empty selection of the same kind.
  virtual std::unique_ptr<TkuvSelection> CreateLike() const = 0;

  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string name) { field_name_ = std::move(name); }

 private:
  std::string field_name_;
};

class TkuvCubeFilter {
 public:
  // other may be null: the filter becomes empty.
  void Assign(const TkuvCubeFilter* other);
  bool SameAs(const TkuvCubeFilter& other) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // The entries in name order.
  const std::map<std::string, std::unique_ptr<TkuvSelection>>& Items() const { return items_; }
  TkuvSelection* ByName(const std::string& field) const;
  // Puts the selection in under its field name, in place of any there.
  void Add(std::unique_ptr<TkuvSelection> selection);
  void Clear() { items_.clear(); }

 private:
  std::map<std::string, std::unique_ptr<TkuvSelection>> items_;
};

}  // namespace kuv
