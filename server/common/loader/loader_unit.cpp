#include "server/common/loader/loader_unit.h"

#include <mutex>

#include "server/common/interfaces/interface_file_fetcher.h"
#include "server/common/loader/kuv_loader.h"

namespace kuv {

namespace {

class TLoaderFileFetcher : public TKUVInterfaceFileFetcher {
 public:
  // A library unloading takes its fetcher away with it.
  ~TLoaderFileFetcher() override {
    TKUVInterfaceFileFetcher* installed = SetInterfaceFileFetcher(nullptr);
    if (installed != this) SetInterfaceFileFetcher(installed);
  }
  void FetchFile(const std::string& fileName) override {
    std::lock_guard<std::mutex> hold(lock_);
    Loader().FetchFile(fileName);
  }
  std::vector<std::string> GetFileList(const std::string& mask) override {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> names;
    Loader().GetFileList(mask, names);
    return names;
  }

 private:
  // Created on first use, so that a program that never fetches never connects.
  TkuvLoader& Loader() {
    if (!loader_) loader_ = std::make_unique<TkuvLoader>();
    return *loader_;
  }
  std::mutex lock_;
  std::unique_ptr<TkuvLoader> loader_;
};

TLoaderFileFetcher& Fetcher() {
  static TLoaderFileFetcher fetcher;
  return fetcher;
}

}  // namespace

void InstallModuleLoader() { SetInterfaceFileFetcher(&Fetcher()); }

}  // namespace kuv
