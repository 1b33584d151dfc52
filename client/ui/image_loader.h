#pragma once
// Background loads of pictures by (location, name): TLoader, one thread per
// load, and TLoaderRef, the load handle the notifier keeps.
//
// Lifecycle: requested (handle given to the notifier) -> running (waiting
// for the named mutex, then searching the live images, the disk cache,
// asking the notifier) -> body ended -> completion step on the main thread
// (handle detached, Loaded) -> the loader is freed with its last holder.
// When the handle's last reference goes before that, the loader is detached
// from its notifier and stopped: it runs to its end but tells nobody, and
// the stop waits for it while running the main thread's calls.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "client/ui/document_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TLoader : public std::enable_shared_from_this<TLoader> {
 public:
  TLoader(std::string location, std::string name, ILoadNotifier* notifier, int32_t maxSize);

  // Starts the thread, which holds the loader until its completion step ran.
  void Start();
  // Main thread: detaches the notifier, marks the load failed and waits
  // for the completion step, running the main thread's calls meanwhile.
  void Stop();
  void DetachNotifier();
  bool Finished() const { return finished_; }

 private:
  void Body();
  // Fetches or finds the picture; false with errorText_ when it failed.
  bool Run();
  void ReportFailure();
  void Complete();

  const std::string location_, name_;
  const int32_t maxSize_;
  std::mutex notifierLock_;  // held while the thread calls the notifier
  ILoadNotifier* notifier_;  // not counted; cleared by DetachNotifier
  std::atomic<bool> failed_{false};
  std::atomic<bool> finished_{false};
  std::string errorText_;
  IntfPtr<IImage> image_;
};

// The load handle's interface (the system gives it no type identifier).
struct ILoadHandle : IInterface {
  static constexpr TGUID IID{0x6A1D2C40, 0x7E0B, 0x4C2F, {0x9B, 0x51, 0x3D, 0x08, 0xE4, 0x72, 0xA9, 0x16}};
  virtual void SetLoader(std::shared_ptr<TLoader> loader) = 0;
  virtual std::shared_ptr<TLoader> GetLoader() = 0;
};

class TLoaderRef : public TCOMObject, public ILoadHandle {
  KUV_COM_INTERFACES(TCOMObject, ILoadHandle)
 public:
  explicit TLoaderRef(IInterface* controller = nullptr) : TCOMObject(controller) {}
  void SetLoader(std::shared_ptr<TLoader> loader) override { loader_ = std::move(loader); }
  std::shared_ptr<TLoader> GetLoader() override { return loader_; }

 protected:
  // The last reference going stops a loader that is still attached.
  void BeforeRelease() override;

 private:
  std::shared_ptr<TLoader> loader_;
};

// The name of the mutex that serialises loads of one picture, across
// processes: location + "." + name with ':' and '\' made '%'.
std::string LoaderMutexName(const std::string& location, const std::string& name);

}  // namespace kuv
