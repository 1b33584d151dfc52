// The report scheduler in a host of its own: 100 due schedules of one small
// report each (stored for one recipient), beside the same 100 reports run
// with "kuvreports.reports.process" one after the other: the scheduler's
// overhead is the difference (target: at most 20%). And the users of a
// 1,000-user group expanded to their recipient identities from records in
// memory (each record's signature checked).
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/bench_program_folders.h"
#include "host/host.h"
#include "host/user_store.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/security/users/user_record.h"
#include "server/common/security/users/user_store_for_tests.h"
#include "reports/schedule/server_schedule_reports.h"
#include "tests/e2e/test_user_store.h"

namespace {

using namespace kuv;

constexpr int kSchedules = 100;
constexpr const char* kReport = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01}";
constexpr const char* kSchedulerPassword = "agenda-senha-1";

struct TScheduleBenchHost {
  ScratchProgramFolder program{"kuvhost"};
  std::optional<THost> host;

  TScheduleBenchHost() {
    const std::string programs = std::string(PROGRAMS_FOLDER) + "/";
    bench::WriteScheduleProgramFolder(programs, program.Path());
    // The scheduler runs as its own user, with its password in a file, and
    // the schedules' recipient is a user: a store over the root key kept for tests.
    test::InstallUserStoreFiles(programs);
    const std::string folder = program.Path();
    WriteFileAtomic(folder + "/scheduler.pw", std::string(kSchedulerPassword) + "\n", 0600);
    WriteFileAtomic(folder + "/kuvserver.ini",
                    ReadFileBytes(folder + "/kuvserver.ini") + "[REPORTS]\r\nSCHEDULE_PASSWORD_FILE=scheduler.pw\r\n");
    host.emplace(THostOptions{"SYSTEM", "AGENDADOR", {}});
    AddUser(*host, TNewUser{.Name = "SYSTEM", .Group = "AGENDADOR"}, kSchedulerPassword);
    AddUser(*host, TNewUser{.Name = "rui", .Group = "GERENCIA", .Recipient = "rui@exemplo.com"}, "senha-rui");
    host->LoadLibrary(KUVSYSTEM_PATH);
    host->LoadLibrary(KUVREPORTS_PATH);
    // Only the benchmark's own schedules: not the sample database's.
    host->CallScript("QUILLOMAR",
                     "delete from RELATORIOS_AGENDA_ANEXOS; delete from RELATORIOS_AGENDA_USUARIOS; "
                     "delete from RELATORIOS_AGENDA");
    for (int i = 0; i < kSchedules; ++i)
      host->CallScript("QUILLOMAR",
                       "insert:MAIN into RELATORIOS_AGENDA (GUID, ENTREGA) values (:GUID, 9) #return(RELATORIOS_AGENDA); "
                       "insert into RELATORIOS_AGENDA_USUARIOS (RELATORIOS_AGENDA, TIPO_GU, GRUPO_USUARIO) "
                       "values (:MAIN.RELATORIOS_AGENDA, 2, 'rui')",
                       {{"GUID", Variant(kReport)}});
    Process();  // the first run opens the catalogue, the universe and the fonts
  }
  // Every schedule due again, with no stored result. Then a reader collects
  // the garbage this leaves (the old row versions, the deleted results and
  // their blobs) here, untimed: otherwise the next run's listing and state
  // calls collect it, and the reports' loop has none of it to collect.
  void Due() {
    host->CallScript("QUILLOMAR", "update RELATORIOS_AGENDA set STATUS = 'P'; delete from RELATORIOS_PROC");
    host->CallScript("QUILLOMAR", "select count(*) from RELATORIOS_AGENDA; select count(*) from RELATORIOS_PROC");
  }
  void Process() {
    Due();
    host->Call("kuvreports.reports.processschedule", THostValues{});
  }
};

TScheduleBenchHost& BenchHost() {
  static TScheduleBenchHost bench;
  return bench;
}

void BM_ProcessSchedule100(benchmark::State& state) {
  TScheduleBenchHost& bench = BenchHost();
  for (auto _ : state) {
    state.PauseTiming();
    bench.Due();
    state.ResumeTiming();
    bench.host->Call("kuvreports.reports.processschedule", THostValues{});
  }
}
BENCHMARK(BM_ProcessSchedule100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportsProcess100(benchmark::State& state) {
  TScheduleBenchHost& bench = BenchHost();
  const THostValues params{{"CATALOG_GUID", Variant(kReport)}, {"REPORT_FORMAT", Variant("gmprint")}};
  for (auto _ : state)
    for (int i = 0; i < kSchedules; ++i) benchmark::DoNotOptimize(bench.host->Call("kuvreports.reports.process", params));
}
BENCHMARK(BM_ReportsProcess100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpandGroup1000(benchmark::State& state) {
  const TPublicKey root = test::TestKey("root");
  TUserCredentials credentials{"", root, {}, {}};
  credentials.PublicKey.X.reset();
  static test::TMemoryUserStorage storage;
  if (storage.Values.empty())
    for (int i = 0; i < 1000; ++i) {
      TUserData data;
      data.Texts[TUserData::kName] = credentials.Name = "u" + std::to_string(i);
      data.Texts[TUserData::kRecipient] = credentials.Name + "@exemplo.com";
      storage.Values[UserRecordKey(credentials.Name, "root\\GRANDE")] =
          MakeUserRecord(data, credentials, "segredo", root);
    }
  for (auto _ : state) {
    std::vector<Reports::TUserRecipient> recipients = Reports::GroupUserRecipients(storage, root, "root\\GRANDE");
    if (recipients.size() != 1000) state.SkipWithError("not every user expanded");
    benchmark::DoNotOptimize(recipients);
  }
}
BENCHMARK(BM_ExpandGroup1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
