/*
 * Copies and compares whole filters through the virtual methods of their selections, without
 * knowing which kinds they are.
 */
#include "reports/dashboards/cube/cube_filter.h"

namespace kuv {

void TkuvCubeFilter::Assign(const TkuvCubeFilter* other) {
  // Clearing first would destroy the very entries that a self-assignment is to copy.
  if (other == this) return;
  items_.clear();
  if (!other) return;
  for (const auto& [name, selection] : other->items_) {
    // CreateLike gives the copy the same dynamic type, so that Assign can carry over what that
    // type holds.
    std::unique_ptr<TkuvSelection> copy = selection->CreateLike();
    copy->Assign(*selection);
    items_[name] = std::move(copy);
  }
}

bool TkuvCubeFilter::SameAs(const TkuvCubeFilter& other) const {
  if (items_.size() != other.items_.size()) return false;
  for (const auto& [name, selection] : items_) {
    if (!selection->SameAs(other.ByName(name))) return false;
  }
  return true;
}

TkuvSelection* TkuvCubeFilter::ByName(const std::string& field) const {
  auto found = items_.find(field);
  return found == items_.end() ? nullptr : found->second.get();
}

void TkuvCubeFilter::Add(std::unique_ptr<TkuvSelection> selection) {
  // The name is copied out first, because selection is null after the move.
  std::string name = selection->FieldName();
  items_[name] = std::move(selection);
}

}  // namespace kuv
