#pragma once
// Destroy notifiers: callbacks that objects and query members run when they
// are destroyed, so that whoever refers to them can let go first.
#include <memory>
#include <vector>

namespace kuv::MDModel {

using TDestroyRoutine = void (*)(void* data, void* destroyed);

class TDestroyNotifier {
 public:
  TDestroyNotifier(TDestroyRoutine routine, void* data) : Routine(routine), Data(data) {}
  TDestroyRoutine Routine;
  void* Data;
};

class TDestroyNotifierList {
 public:
  void AddDestroyNotifier(TDestroyRoutine routine, void* data);
  // Removes the first notifier with that routine and data.
  void RemoveDestroyNotifier(TDestroyRoutine routine, void* data);
  // Calls each routine with its data and the object being destroyed; a
  // routine may remove notifiers meanwhile.
  void Run(void* destroyed);
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<TDestroyNotifier>> items_;
};

}  // namespace kuv::MDModel
