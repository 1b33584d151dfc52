#include "server/common/loader/loader_unit.h"

#include <mutex>

#include "server/common/interfaces/interface_file_fetcher.h"
#include "server/common/loader/kuv_loader.h"

namespace kuv {

namespace {

class TLoaderFileFetcher : public TKUVInterfaceFileFetcher {
 public:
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
  // Never freed: libraries may still ask it while the process ends.
  static TLoaderFileFetcher* fetcher = new TLoaderFileFetcher;
  return *fetcher;
}

}  // namespace

void InstallModuleLoader() { SetInterfaceFileFetcher(&Fetcher()); }

}  // namespace kuv
