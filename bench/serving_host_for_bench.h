#pragma once
// Benchmarks only: a host with the sample sales serving the package protocol
// in process on a free port of 127.0.0.1, its program folder a new one under
// /tmp holding the sample interface library, the client logged in as ana.
#include <stdlib.h>

#include <functional>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/host_server.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/files.h"

namespace kuv::bench {

struct TServingHost {
  std::string folder;
  std::optional<THost> host;
  std::optional<THostServer> server;

  // files: writes what else the program folder needs before the host starts.
  TServingHost(const std::string& name, int sales, const std::function<void(const std::string&)>& files = {}) {
    std::string tmpl = "/tmp/kuv-" + name + "-XXXXXX";
    folder = mkdtemp(tmpl.data());
    setenv("KUV_PROGRAM_PATH", (folder + "/kuvhost").c_str(), 1);
    setenv("KUV_REGISTRY_FILE", (folder + "/registry").c_str(), 1);
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=" + std::to_string(sales) +
                                                   "\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=600000\r\n");
    WriteFileAtomic(folder + "/quillomar.kuv", ReadFileBytes(SAMPLE_LIBRARY_PATH));
    if (files) files(folder);
    host.emplace(THostOptions{});
    server.emplace(*host, LoadHostServerSettings(), test::TestLogins());
    test::LogClientInAs(test::kTestUsers[0]);
  }
  std::string Address() const { return server->Address(); }
};

}  // namespace kuv::bench
