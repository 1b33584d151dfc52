#pragma once
// An object's reference to a shared resource of a list, copy-on-write: the
// shared resource is never changed in place. Editable() gives a copy; when
// the copy changes, the object lets go of the shared resource, takes the one
// equal to the copy (found or added) and reports the change.
#include <functional>
#include <memory>

#include "reports/rendering/pages/gm_equal_resource_list.h"

namespace kuv {

template <class T>
class TGmSharedResource {
 public:
  TGmSharedResource(TGmEqualResourceList<T>& list, std::function<void()> changed)
      : list_(list), changed_(std::move(changed)) {}
  TGmSharedResource(const TGmSharedResource&) = delete;
  TGmSharedResource& operator=(const TGmSharedResource&) = delete;

  T* Get() const { return shared_; }
  int32_t Index() const { return shared_ ? list_.PositionOf(shared_) : -1; }
  // Stored as it is when there is none yet; otherwise it replaces the
  // current one through the editable copy.
  void Set(T* resource) {
    if (!shared_ || !resource) {
      shared_ = resource;
      return;
    }
    Editable().Assign(*resource);
    if (editing_) Replace();  // a font's Assign fires no change of its own
  }
  T& Editable() {
    if (!editable_) editable_ = std::make_unique<T>();
    editing_ = false;
    editable_->OnChange = nullptr;
    if (shared_) editable_->Assign(*shared_);
    editable_->OnChange = [this] { Replace(); };
    editing_ = true;
    return *editable_;
  }

 private:
  // The copy is kept for the next edit rather than freed inside its own
  // change notification.
  void Replace() {
    editing_ = false;
    editable_->OnChange = nullptr;
    if (shared_) list_.Release(shared_);
    shared_ = list_.AddOrFind(*editable_);
    if (changed_) changed_();
  }

  TGmEqualResourceList<T>& list_;
  std::function<void()> changed_;
  T* shared_ = nullptr;
  std::unique_ptr<T> editable_;
  bool editing_ = false;
};

}  // namespace kuv
