#pragma once
// Tests only: a host in the test's process with its package-protocol server
// on a port of 127.0.0.1, started once per suite over the program folder
// that host_folder_for_tests.h prepares, over the test user store
// (test_user_store.h); the test's client logs in to it as ana (of USUARIOS).
#include <optional>
#include <string>

#include "host/host.h"
#include "host/host_server.h"
#include "host/store_logins.h"
#include "host/test_logins_for_tests.h"

namespace kuv::test {

// Starts the server of a test host whose store BuildTestUserStore made
// before the host started; the client's calls go as ana.
inline void StartTestServer(THost& host, std::optional<THostServer>& server) {
  server.emplace(host, LoadHostServerSettings(), StoreLogins());
  LogClientInAs(kTestUsers[0]);
}

struct TInProcessHost {
  std::optional<THost> Host;
  std::optional<THostServer> Server;

  // programs: the folder of the built kuvhost; systemLibrary: a method
  // library loaded before the server starts (none when empty).
  void Start(const std::string& programs, const std::string& systemLibrary = {}) {
    BuildTestUserStore(programs);
    Host.emplace(THostOptions{});
    if (!systemLibrary.empty()) Host->LoadLibrary(systemLibrary);
    StartTestServer(*Host, Server);
  }
  void Stop() {
    Server.reset();
    Host.reset();
  }
  std::string Address() const { return Server->Address(); }
};

}  // namespace kuv::test
