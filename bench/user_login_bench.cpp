// A login against the host's security store with the root and user records
// in the storage's cache (each read asks only the record's checksum), beside
// the same login over records in memory: the part of the user record itself
// (the ciphers and the 1024-bit signature check).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <optional>

#include "host/host.h"
#include "host/user_login.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/security/users/user_list.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/users/user_store_for_tests.h"
#include "tests/e2e/test_user_store.h"

namespace {

using namespace kuv;

struct TLoginBenchHost {
  ScratchProgramFolder program{"kuvhost"};
  std::optional<THost> host;

  TLoginBenchHost() {
    const std::string folder = program.Path();
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=10\r\n");
    WriteFileAtomic(folder + "/quillomar.kuv", ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/quillomar.kuv"));
    test::InstallUserStoreFiles(PROGRAMS_FOLDER);
    host.emplace(THostOptions{});
    test::AddTestUsers(*host);
    LoginUser(*host, "ana", test::kAnaPassword);  // fills the cache
  }
};

void BM_HostLoginCached(benchmark::State& state) {
  static TLoginBenchHost bench;
  for (auto _ : state) benchmark::DoNotOptimize(LoginUser(*bench.host, "ana", test::kAnaPassword));
}
BENCHMARK(BM_HostLoginCached)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UserListLoginInMemory(benchmark::State& state) {
  const TPublicKey root = test::TestKey("root");
  test::TMemoryUserStorage storage;
  TUserData data;
  data.Texts[TUserData::kName] = "ana";
  TUserCredentials credentials{"ana", root, {}, {}};
  credentials.PublicKey.X.reset();
  storage.Values[UserRecordKey("ana", "root\\USUARIOS")] = MakeUserRecord(data, credentials, "segredo", root);
  TUserList list;
  list.SetStorage(&storage);
  list.SetRootKey(root);
  list.SetClock(&Now);
  for (auto _ : state) benchmark::DoNotOptimize(list.Login("ana", "segredo", 0));
}
BENCHMARK(BM_UserListLoginInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
