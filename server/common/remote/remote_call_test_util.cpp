#include "server/common/remote/remote_call_test_util.h"

#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/threads.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/network_call.h"
#include "server/common/remote/session_context.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::remote_test {

namespace {

thread_local IntfPtr<IkuvServerContext> tContext;

class TTestInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(fullName);
    defs.SetDefVersion(7);
    defs.AddSymbol("NOME").SetDataType('A');
    defs.SymbolByName("NOME").SetSize(20);
    defs.AddSymbol("VALOR").SetDataType('N');
    defs.AddSymbol("TEXTO").SetDataType('A');
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

class TRemoteCallEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("KUV_PROGRAM_PATH", (folder_ / "program").c_str(), 1);
    setenv("KUV_REGISTRY_FILE", (folder_ / "registry").c_str(), 1);
    std::ofstream(folder_ / "kuvclient.ini") << "[CLIENT]\r\nREQUESTCOMPRESSION=1\r\nUSER=ana\r\n";
    TkuvClientCfg::SetPasswordSource([] { return std::string("senha-da-ana"); });
    SetInterfaceDefsSource(&interfaces_);
    SetNetworkCallLimits(TNetworkCallLimits{1500, 500, 50});
    // Nothing of these tests may leave the machine: a locator broadcast stays on loopback.
    SetLocatorNetwork({LocatorNetwork().Port, "127.255.255.255", 300});
    SetDebugOutputSink([](std::string_view) {});
  }
  void TearDown() override { SetInterfaceDefsSource(nullptr); }

 private:
  ScratchFolder folder_;
  TTestInterfaces interfaces_;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TRemoteCallEnvironment);

// Reads from another stream and keeps what it read.
class TKeepingStream : public TStream {
 public:
  explicit TKeepingStream(TStream& source) : source_(source) {}
  int64_t Read(void* buffer, int64_t count) override {
    int64_t got = source_.Read(buffer, count);
    if (got > 0) Kept.append(static_cast<const char*>(buffer), static_cast<size_t>(got));
    return got;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  void SetSize(int64_t) override {}

  std::string Kept;

 private:
  TStream& source_;
};

class TTestCall : public IkuvPackageCall {
 public:
  TTestCall(TTestHandler& handler, std::string method, std::unique_ptr<TkuvRecordset> params)
      : handler_(handler), method_(std::move(method)), params_(std::move(params)) {}

  void Execute() override {
    params_->First();
    if (method_ == "teste.lento") Sleep(static_cast<uint32_t>(params_->GetValue("VALOR").ToInt()));
    if (method_ == "teste.espera") handler_.WaitForRelease();
    if (method_ == "kuvsystem.tasks.cancel") handler_.RecordCancel(params_->GetValueByIndex(0).ToInt());
    if (method_ == "teste.grande") {
      int32_t rows = params_->GetValue("VALOR").ToInt();
      params_->Clear();
      for (int32_t i = 0; i < rows; ++i)
        params_->AppendValues(std::vector<Variant>{Variant("linha"), Variant(i), Variant(std::string(1000, 'a' + i % 26))});
    }
  }

  void WriteAnswer(TkuvPackageAnswer& answer) override {
    if (method_ == "teste.erro") return answer.WriteError("falhou: " + params_->GetValue("NOME").ToString());
    if (method_ == "teste.vazio" || method_ == "kuvsystem.tasks.cancel") return answer.WriteNoData();
    bool shareFiles = method_ == "teste.arquivos";
    answer.WriteRows(params_->RecordCount(), [this, shareFiles](TStream& stream) {
      params_->SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(true, false, shareFiles)));
    });
  }

 private:
  TTestHandler& handler_;
  std::string method_;
  std::unique_ptr<TkuvRecordset> params_;
};

// A call whose answer is an error text.
class TTestRefusal : public IkuvPackageCall {
 public:
  void Execute() override {}
  void WriteAnswer(TkuvPackageAnswer& answer) override { answer.WriteError(kInvalidSessionText); }
};

// The login: the key of the next session.
class TTestLogin : public IkuvPackageCall {
 public:
  explicit TTestLogin(std::string key) : key_(std::move(key)) {}
  void Execute() override {}
  void WriteAnswer(TkuvPackageAnswer& answer) override {
    const std::string names[] = {"SESSIONKEY"};
    const Variant values[] = {Variant(key_)};
    std::unique_ptr<TkuvRecordset> rows = ValuesRecord(names, values);
    answer.WriteRows(1, [&rows](TStream& stream) {
      rows->SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(true, false, false)));
    });
  }

 private:
  std::string key_;
};

}  // namespace

void SetTestServerContext(IkuvServerContext* context) { tContext = context; }

std::unique_ptr<TkuvRecordset> Params(const std::string& method, const std::string& nome, int32_t valor,
                                      const std::string& texto) {
  auto params = std::make_unique<TkuvRecordset>();
  params->SetDefinitionName(method);
  params->AppendValues(std::vector<Variant>{Variant(nome), Variant(valor), Variant(texto)});
  return params;
}

std::unique_ptr<IkuvPackageCall> TTestHandler::ReadRequest(const TkuvCallHeader& header, const std::string& context,
                                                           TStream* parameters) {
  auto params = std::make_unique<TkuvRecordset>();
  params->SetDefinitionName(header.MethodName());
  std::string bytes;
  if (parameters) {
    TKeepingStream keeping(*parameters);
    params->LoadFromStream(keeping, true, TkuvRecordset::TStreamOrigin::Outside);
    bytes = std::move(keeping.Kept);
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (header.MethodName() == kLoginMethod) {
    params->First();
    logins_.emplace_back(params->GetValue("NAME").ToString(), params->GetValue("PASSWORD").ToString());
    return std::make_unique<TTestLogin>("K" + std::to_string(logins_.size()));
  }
  std::string contextText = context;
  std::string key = TakeSessionKey(contextText);
  int32_t number = key.starts_with("K") ? std::atoi(key.c_str() + 1) : 0;
  if (number <= expired_ || number > static_cast<int32_t>(logins_.size())) {
    refused_.push_back(key);
    return std::make_unique<TTestRefusal>();
  }
  requests_.push_back(TRequest{header, contextText, key, bytes});
  return std::make_unique<TTestCall>(*this, header.MethodName(), std::move(params));
}

std::vector<TTestHandler::TRequest> TTestHandler::Requests() {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

std::vector<int32_t> TTestHandler::Cancelled() {
  std::lock_guard<std::mutex> guard(lock_);
  return cancelled_;
}

void TTestHandler::Release() {
  std::lock_guard<std::mutex> guard(lock_);
  released_ = true;
  released_cv_.notify_all();
}

void TTestHandler::ExpireSessions() {
  std::lock_guard<std::mutex> guard(lock_);
  expired_ = static_cast<int32_t>(logins_.size());
}

std::vector<std::string> TTestHandler::Refused() {
  std::lock_guard<std::mutex> guard(lock_);
  return refused_;
}

std::vector<std::pair<std::string, std::string>> TTestHandler::Logins() {
  std::lock_guard<std::mutex> guard(lock_);
  return logins_;
}

void TTestHandler::RecordCancel(int32_t number) {
  std::lock_guard<std::mutex> guard(lock_);
  cancelled_.push_back(number);
}

void TTestHandler::WaitForRelease() {
  std::unique_lock<std::mutex> guard(lock_);
  released_cv_.wait_for(guard, std::chrono::seconds(20), [this] { return released_; });
}

TTestServer::TTestServer(int32_t keepAliveInterval) {
  TPackageServerSettings settings;
  settings.KeepAliveInterval = keepAliveInterval;
  Server = std::make_unique<TkuvPackageServer>(Handler, settings);
}

std::string ReadCallLog() {
  // The environment names the program "program".
  std::string path = TraceFolder() + "programLOG_" + FormatDateTime("yymmdd_hh", Now()) + ".txt";
  return FileExists(path) ? ReadFileBytes(path) : std::string();
}

TClientSettingsScope::TClientSettingsScope(const std::function<void(TkuvClientSettings&)>& change)
    : saved_(TkuvClientCfg::Settings()) {
  TkuvClientSettings settings = saved_;
  change(settings);
  TkuvClientCfg::SetSettings(settings);
}

TClientSettingsScope::~TClientSettingsScope() { TkuvClientCfg::SetSettings(saved_); }

}  // namespace kuv::remote_test

// The host program exports the bridge routine; the broker bridge finds it among the program's exports.
extern "C" __attribute__((visibility("default"))) void GetContext(kuv::IkuvServerContext** context) {
  *context = kuv::remote_test::tContext.get();
  if (*context) (*context)->AddRef();
}
