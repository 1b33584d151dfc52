#include "platform/controls/component.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv {

TComponent::~TComponent() {
  Destroying();
  while (!free_notifies_.empty()) {
    TComponent* other = free_notifies_.back();
    free_notifies_.pop_back();
    other->Unlink(this);
    other->Notification(this, TOperation::opRemove);
  }
  // Owned components go last first, so later ones may still refer to earlier ones.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last->owner_ = nullptr;
  }
  if (owner_) {
    auto it = std::find_if(owner_->components_.begin(), owner_->components_.end(),
                           [this](const std::unique_ptr<TComponent>& c) { return c.get() == this; });
    // The owner frees us through its list only after taking us out of it; here
    // we are being freed by someone else, so the owner must drop its pointer.
    if (it != owner_->components_.end()) {
      (void)it->release();
      owner_->components_.erase(it);
    }
    owner_->Notification(this, TOperation::opRemove);
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return components_[static_cast<size_t>(index)].get();
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : components_)
    if (AnsiSameText(c->name_, name)) return c.get();
  return nullptr;
}

void TComponent::SetName(const std::string& name) {
  if (owner_) {
    TComponent* same = owner_->FindComponent(name);
    if (same && same != this) throw Exception("A component named " + name + " already exists");
  }
  name_ = name;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (component->owner_) throw Exception("Component " + component->name_ + " already has an owner");
  if (FindComponent(component->name_)) throw Exception("A component named " + component->name_ + " already exists");
  component->owner_ = this;
  TComponent* raw = component.get();
  components_.push_back(std::move(component));
  Notification(raw, TOperation::opInsert);
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  if (std::find(free_notifies_.begin(), free_notifies_.end(), other) == free_notifies_.end()) {
    free_notifies_.push_back(other);
    other->free_notifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  Unlink(other);
  other->Unlink(this);
}

void TComponent::Unlink(TComponent* other) { std::erase(free_notifies_, other); }

bool TComponent::GetInterface(const TGUID&, void** obj) {
  *obj = nullptr;
  return false;
}

void TComponent::Notification(TComponent*, TOperation) {}

}  // namespace kuv
