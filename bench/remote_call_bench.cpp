// Remote calls of a trivial method (one text and one number, answered with
// the same row):
//   InProcessCall   through a server context of the calling thread;
//                   calls per second
//   LoopbackKuvCall KuvCall over loopback against the package server in the
//                   same process (after one login), with a new link per call
//                   and with pooled links; counters p50_us and p99_us over
//                   10 000 calls
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "server/common/defs/debug_output.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/entry/server_context.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/remote/client_recordset.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/connection_pool.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/package_server.h"
#include "server/common/remote/package_writer.h"
#include "server/common/remote/session_context.h"

namespace {

using namespace kuv;

thread_local IntfPtr<IkuvServerContext> tContext;

// Every interface: NOME text of 20, VALOR number.
class TBenchInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(fullName);
    defs.AddSymbol("NOME").SetDataType('A');
    defs.SymbolByName("NOME").SetSize(20);
    defs.AddSymbol("VALOR").SetDataType('N');
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

void Prepare() {
  static TBenchInterfaces interfaces;
  SetInterfaceDefsSource(&interfaces);
  SetDebugOutputSink([](std::string_view) {});
}

// Answers the parameters' bytes as the result: the same row.
class TEchoContext : public TInterfacedObject, public IkuvServerContext {
 public:
  KUV_INTERFACED(TEchoContext, IkuvServerContext)
  std::string MethodName() override { return "bench"; }
  std::string UserName() override { return "bench"; }
  int32_t LinePrefix() override { return 0; }
  int32_t LogLevel() override { return 0; }
  int32_t LogMode() override { return 0; }
  void Execute(const std::string&, const std::string&, IStream* params, IntfPtr<IStream>& result,
               uint8_t& kind) override {
    // The parameters' bytes, read by their size (the caller's stream reports it).
    std::string bytes(static_cast<size_t>(params->GetSize()), '\0');
    params->Seek(0, SeekOrigin::Begin);
    params->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    result = BytesToStream(std::move(bytes));
    kind = 1;
  }
};

class TEchoCall : public IkuvPackageCall {
 public:
  explicit TEchoCall(std::unique_ptr<TkuvRecordset> params) : params_(std::move(params)) {}
  void Execute() override {}
  void WriteAnswer(TkuvPackageAnswer& answer) override {
    answer.WriteRows(params_->RecordCount(), [this](TStream& stream) { params_->SaveToStream(stream, 0); });
  }

 private:
  std::unique_ptr<TkuvRecordset> params_;
};

// The login the client makes before its first call: a session key, the
// same for every login.
class TLoginCall : public IkuvPackageCall {
 public:
  void Execute() override {}
  void WriteAnswer(TkuvPackageAnswer& answer) override {
    const std::string names[] = {"SESSIONKEY"};
    const Variant values[] = {Variant("bench")};
    std::unique_ptr<TkuvRecordset> rows = ValuesRecord(names, values);
    answer.WriteRows(1, [&rows](TStream& stream) {
      rows->SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(true, false, false)));
    });
  }
};

class TEchoHandler : public IkuvPackageHandler {
 public:
  std::unique_ptr<IkuvPackageCall> ReadRequest(const TkuvCallHeader& header, const std::string&,
                                               TStream* parameters) override {
    auto params = std::make_unique<TkuvRecordset>();
    params->SetDefinitionName(header.MethodName());
    if (parameters) params->LoadFromStream(*parameters, true);
    if (header.MethodName() == kLoginMethod) return std::make_unique<TLoginCall>();
    return std::make_unique<TEchoCall>(std::move(params));
  }
};

void BM_InProcessCall(benchmark::State& state) {
  Prepare();
  tContext = new TEchoContext;
  TkuvRecordset params;
  params.SetDefinitionName("bench.eco");
  params.AppendValues(std::vector<Variant>{Variant("ana"), Variant(5)});
  TkuvClientRecordset call;
  call.SetDefinitionName("bench.eco");
  for (auto _ : state) {
    call.Execute(params);
    benchmark::DoNotOptimize(call.RecordCount());
  }
  tContext = nullptr;
  state.SetItemsProcessed(state.iterations());
}

void BM_LoopbackKuvCall(benchmark::State& state) {
  Prepare();
  ConnSetPoolSize(static_cast<int32_t>(state.range(0)));
  TEchoHandler handler;
  TkuvPackageServer server(handler);
  // Calls over the network go in a session: the first one logs in.
  TClientLoginSwitch login("ana", "senha-de-bench");
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  const std::vector<Variant> values{Variant("ana"), Variant(5)};
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto result = KuvCall("bench.eco", {}, values, address);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(result->RecordCount());
  }
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  ConnSetPoolSize(0);
}

BENCHMARK(BM_InProcessCall)->Unit(benchmark::kMicrosecond);
// Argument: the connection pool's size (0, the default: a new link per call).
BENCHMARK(BM_LoopbackKuvCall)->ArgName("pool")->Arg(0)->Arg(4)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The host program exports the bridge routine; the broker bridge finds it among the program's exports.
extern "C" __attribute__((visibility("default"))) void GetContext(kuv::IkuvServerContext** context) {
  *context = tContext.get();
  if (*context) (*context)->AddRef();
}

BENCHMARK_MAIN();
