#pragma once
// Tests only: a host in the test's process over a program folder that holds
// the sample universe (mdmeta) and the system tables its KPI groups are
// read from (schema); while it runs, the client's calls (the universe's
// metadata and describe calls among them) find it.
#include <string>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "server/common/remote/client_settings.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv::test {

class TUniverseHost {
 public:
  // sales: the sample's number of sales.
  void Start(const std::string& programs, const std::string& systemLibrary, int32_t sales = 200) {
    const std::string folder = PrepareHostFolder(programs, {"quillomar.kuv", "kuvsystem.kuv"}, sales);
    for (const auto& [sub, pattern] : {std::pair{"/mdmeta", "*"}, std::pair{"/schema", "*.sql"}}) {
      if (!ForceDirectories(folder + sub)) throw Exception("Cannot create " + folder + sub);
      for (const std::string& file : ListFiles(programs + sub, pattern))
        WriteFileAtomic(folder + sub + "/" + file, ReadFileBytes(programs + sub + "/" + file));
    }
    host_.Start(programs, systemLibrary);
    before_ = TkuvClientCfg::Settings();
    TkuvClientSettings settings = before_;
    settings.ForceAddress = host_.Address();
    TkuvClientCfg::SetSettings(settings);
  }
  THost& Host() { return *host_.Host; }
  void Stop() {
    TkuvClientCfg::SetSettings(before_);
    host_.Stop();
  }

 private:
  TInProcessHost host_;
  TkuvClientSettings before_;
};

}  // namespace kuv::test
