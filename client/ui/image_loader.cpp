/*
 * Runs one picture load on its own thread and reports the result on the main thread. Body calls
 * Run, which holds the picture's named mutex while it tries the live images, the disk cache and
 * then the notifier's Fetch; Complete follows as a queued call. The notifier is called from the
 * thread only under notifierLock_, so detaching it waits for a call in progress.
 */
#include "client/ui/image_loader.h"

#include <algorithm>
#include <thread>

#include "client/ui/image.h"
#include "client/ui/image_cache.h"
#include "client/ui/image_file.h"
#include "client/ui/image_manager.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/named_mutex.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/main_thread.h"

namespace kuv {

// Location "c:\pics" and name "a.bmp" give "c%%pics.a.bmp".
std::string LoaderMutexName(const std::string& location, const std::string& name) {
  std::string text = location + "." + name;
  std::replace_if(text.begin(), text.end(), [](char c) { return c == ':' || c == '\\'; }, '%');
  return text;
}

TLoader::TLoader(std::string location, std::string name, ILoadNotifier* notifier, int32_t maxSize)
    : location_(std::move(location)), name_(std::move(name)), maxSize_(maxSize), notifier_(notifier) {}

void TLoader::Start() {
  // The thread is detached, so its copy of the shared pointer keeps the loader alive; the loader
  // must therefore already be owned by a shared_ptr.
  std::thread([self = shared_from_this()] { self->Body(); }).detach();
}

void TLoader::DetachNotifier() {
  std::lock_guard<std::mutex> guard(notifierLock_);
  notifier_ = nullptr;
}

void TLoader::Stop() {
  DetachNotifier();
  if (finished_) return;
  failed_ = true;
  while (!finished_) CheckSynchronize(10);
}

void TLoader::Body() {
  try {
    if (!Run()) ReportFailure();
  } catch (const std::exception& e) {
    failed_ = true;
    errorText_ = e.what();
    ReportFailure();
  }
  QueueToMainThread([self = shared_from_this()] { self->Complete(); });
}

bool TLoader::Run() {
  TRegistry registry;
  TMutex mutex(LoaderMutexName(location_, name_));
  TMutexLock held(mutex);
  image_ = FindLiveImage(location_, name_);
  IntfPtr<IString> path = StrToIString("");
  if (!image_ && FindCachedImage(registry, location_, name_, path.get())) {
    bool current = false;
    {
      std::lock_guard<std::mutex> guard(notifierLock_);
      if (notifier_) notifier_->IsCurrent(location_.c_str(), name_.c_str(), Now(), 0, current);
    }
    if (current) image_ = NewImage(LoadImageFile(IStringToStr(path.get())), name_, location_);
  }
  if (image_) return true;
  bool done = false;
  // Clears the path of a cached file that was found but is no longer current, so that Fetch starts
  // from an empty one.
  path = StrToIString("");
  {
    std::lock_guard<std::mutex> guard(notifierLock_);
    if (notifier_) notifier_->Fetch(location_.c_str(), name_.c_str(), path.get(), done);
  }
  if (!done) {
    errorText_ = std::string("Não foi possível carregar arquivo"_w);
    return false;
  }
  if (!location_.empty()) StoreInCache(registry, location_, name_, path.get());
  const std::string file = IStringToStr(path.get());
  std::unique_ptr<TGraphic> picture = LoadImageFile(file);
  errorText_.clear();
  if (maxSize_ > 0 && static_cast<uint32_t>(maxSize_) < FileSize(file)) {
    errorText_ = SizeNotSupportedText(maxSize_);
    return false;
  }
  // Made while the mutex is held, so that the next load of the picture finds it.
  image_ = NewImage(std::move(picture), name_, location_);
  return true;
}

void TLoader::ReportFailure() {
  SynchronizeWithMainThread([this] {
    if (notifier_) notifier_->Failed(StrToIString(errorText_).get(), 0);
  });
}

void TLoader::Complete() {
  finished_ = true;
  if (!notifier_) return;
  ILoadNotifier* notifier = notifier_;
  IntfPtr<IInterface> handle;
  notifier->GetLoadHandle(handle);
  // The loader is taken out of the handle before the notifier drops it; otherwise the release
  // would call Stop on a load that has just ended.
  if (IntfPtr<ILoadHandle> loadHandle = Supports<ILoadHandle>(handle.get())) loadHandle->SetLoader(nullptr);
  handle.reset();
  notifier->SetLoadHandle(nullptr);
  // When Run returns false failed_ stays unset, so Loaded follows Failed with no image. After an
  // exception or Stop it is not called.
  if (!failed_) notifier->Loaded(image_.get());
}

void TLoaderRef::BeforeRelease() {
  // The member is emptied before Stop, which runs other main-thread calls that could reach this
  // handle again.
  if (std::shared_ptr<TLoader> loader = std::exchange(loader_, nullptr)) loader->Stop();
}

}  // namespace kuv
