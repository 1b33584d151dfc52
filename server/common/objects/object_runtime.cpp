#include "server/common/objects/object_runtime.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/dyn_lib.h"
#include "platform/os/file_names.h"
#include "platform/os/main_thread_queue.h"
#include "platform/os/program_path.h"
#include "server/common/objects/class_registry.h"

namespace kuv {

namespace {

std::string ResolveModulePath(const std::string& modulePath) {
  std::string path = LocalPath(modulePath);
  return path.find(PathDelim) == std::string::npos ? ProgramFolder() + path : path;
}

// The creation export of a module, loading it on first use; nil when the
// module cannot be loaded or lacks the export.
TDLLCreateObjectProc ModuleCreateProc(const std::string& path) {
  static std::mutex lock;
  // Never destroyed: modules stay loaded for the life of the process. Closing
  // them from this map's destructor, while the library holding it is being
  // unloaded, unmapped that library under its own destructor.
  static auto& modules = *new std::map<std::string, std::unique_ptr<TDynLib>>;
  std::lock_guard guard(lock);
  auto it = modules.find(path);
  if (it == modules.end()) {
    try {
      it = modules.emplace(path, std::make_unique<TDynLib>(path)).first;
    } catch (const std::exception&) {
      return nullptr;  // the next request tries to load it again
    }
  }
  return it->second->Proc<TDLLCreateObjectProc>(kDLLCreateObjectExport);
}

}  // namespace

void CreateCOMObject(const std::string& modulePath, const TGUID& classId, const TGUID& iid, void** obj) {
  *obj = nullptr;
  if (CreateRegisteredObject(modulePath, nullptr, classId, iid, obj)) return;
  std::string path = ResolveModulePath(modulePath);
  if (path != modulePath && CreateRegisteredObject(path, nullptr, classId, iid, obj)) return;
  TDLLCreateObjectProc create = ModuleCreateProc(path);
  if (create == nullptr) return;
  if (!create(nullptr, classId, iid, obj)) *obj = nullptr;
}

int32_t CreateCOMObjectAsync(const std::string& modulePath, const TGUID& classId, const TGUID& iid,
                             TMainThreadQueue& queue, TCOMCreateCompletion completion) {
  static std::atomic<int32_t> lastRequest{0};
  queue.Queue([modulePath, classId, iid, completion = std::move(completion)] {
    IInterface* object = nullptr;
    CreateCOMObject(modulePath, classId, iid, reinterpret_cast<void**>(&object));
    completion(modulePath, IntfPtr<IInterface>::Attach(object));
  });
  return ++lastRequest;
}

}  // namespace kuv
