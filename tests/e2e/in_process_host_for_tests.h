#pragma once
// Tests only: a host in the test's process with its package-protocol server
// on a port of 127.0.0.1, started once per suite over the program folder
// that host_folder_for_tests.h prepares.
#include <optional>
#include <string>

#include "host/host.h"
#include "host/host_server.h"

namespace kuv::test {

struct TInProcessHost {
  std::optional<THost> Host;
  std::optional<THostServer> Server;

  // systemLibrary: a method library loaded before the server starts (none when empty).
  void Start(const std::string& systemLibrary = {}) {
    Host.emplace(THostOptions{});
    if (!systemLibrary.empty()) Host->LoadLibrary(systemLibrary);
    Server.emplace(*Host, LoadHostServerSettings(Host->Options().User));
  }
  void Stop() {
    Server.reset();
    Host.reset();
  }
  std::string Address() const { return Server->Address(); }
};

}  // namespace kuv::test
