// The host's package protocol server over loopback: clients calling with
// KuvCall get the rows the host gives in process, several at once; errors
// come back as errors; running calls are cancelled by the host's rule; the
// locator finds the server; `kuvhost serve` serves until it is stopped.
#include "host/host_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "host/call_parameters.h"
#include "host/datasource/disk_room.h"
#include "host/datasource/test_program_folder.h"
#include "host/host.h"
#include "host/host_data_pool.h"
#include "client/methodviews/method_view.h"
#include "host/host_services.h"
#include "host/host_transactions.h"
#include "host/session_revocations.h"
#include "host/serve_process_for_tests.h"
#include "host/long_transaction_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "host/workstation_log.h"
#include "platform/os/file_listing.h"
#include "server/common/config/server_workers.h"
#include "server/common/security/users/user_messages.h"
#include "server/common/log/log_files.h"
#include "server/common/objects/main_thread.h"
#include "platform/config/ini_file.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/values/date_time.h"
#include "platform/text/cp1252.h"
#include "server/common/process/process_context_text.h"
#include "server/common/process/process_info.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/common/recordset/shared_file_name.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_writer.h"
#include "platform/os/threads.h"
#include "server/common/remote/raw_client_for_tests.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/defs/field_type.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/defs/symbol_defs.h"
#include "platform/core/stream.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/locator_texts.h"
#include "server/common/remote/remote_error.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/session_context.h"
#include "server/common/security/key_file.h"
#include "server/common/security/kuv_storage.h"
#include "server/common/security/security_group_root.h"
#include "server/common/security/storage_cache.h"
#include "server/common/streams/tag_bag.h"

using namespace kuv;

namespace {

constexpr const char* kLongMethod = "hostserve.testes.Demorada";

// Transactions besides the long one: one that fails in the database, one
// whose columns differ from its fields; and the signature of the host's
// cancel service, which the client needs to send its value.
constexpr const char* kTestTransactions = R"(interface testes.Parametros
  kind read
  param NOME A 20 caption="Nome do cliente" default="ana"
end

interface testes.Falha
  kind list
  field NADA N 10
  script <<END
select NADA from NAOEXISTE
END
end

interface testes.Grava
  kind read
  field CIDADE A 40
  script <<END
update CLIENTE set CIDADE = 'Gravada' where CLIENTE = 3;
select CIDADE from CLIENTE where CLIENTE = 3
END
end

interface testes.Colunas
  kind list
  field cliente A 10
  field FALTA A 10
  script <<END
select CLIENTE, NOME as EXTRA from CLIENTE where CLIENTE = 1
END
end
)";
constexpr const char* kSystemInterfaces = R"(interface tasks.cancel
  kind read
  param REQUESTID N 10
end

interface session.login
  kind read
  field SESSIONKEY A 32
  field USER A 64
  field GROUP A 64
  param NAME A 64
  param PASSWORD A 0
  param WORKSTATION A 64
end
)";

void BuildLibrary(const std::string& folder, const std::string& name, const std::string& text) {
  std::string source = folder + "/" + name + ".txt";
  WriteFileAtomic(source, text);
  std::string command = std::string(KUVINTF_PATH) + " build -o " + folder + "/" + name + ".kuv " + source;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The program folder of a host: a small sales sample and the sample transactions.
void PrepareProgramFolder(const std::string& folder, const std::string& serverSettings) {
  WriteFileAtomic(folder + "/kuvserver.ini",
                  "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n[SERVER]\r\n" + serverSettings);
  WriteFileAtomic(folder + "/quillomar.kuv", ReadFileBytes(SAMPLE_LIBRARY_PATH));
}

// The calling process's context text.
void SetCallerContext(const std::string& text) {
  TProcessInfoStream block;
  WriteProcessContextText(block, text);
}

// The calling process's context: a tag bag of those tags (empty without any).
void SetCallerTags(const std::vector<std::pair<std::string, std::string>>& tags) {
  TkuvTagBag bag;
  for (const auto& [name, value] : tags) bag.SetTag(name, value);
  TMemoryStream saved;
  if (!tags.empty()) bag.SaveToStream(saved);
  SetCallerContext(saved.ToString());
}

// The client's calls go as that user of the test logins, with the
// workstation in the context when one is given.
void SetCaller(const std::string& user, const std::string& workstation = {}) {
  if (TkuvClientCfg::Settings().User != user)
    for (const test::TTestUser& u : test::kTestUsers)
      if (u.Name == user) test::LogClientInAs(u);
  if (workstation.empty()) return SetCallerTags({});
  SetCallerTags({{kContextWorkstationTag, workstation}});
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Field names, then one line of texts per row.
using TRows = std::vector<std::vector<std::string>>;

TRows RowsOf(TkuvRecordset& rs) {
  TRows rows(1);
  for (int32_t i = 0; i < rs.FieldCount(); ++i) rows[0].push_back(rs.FieldDef(i).Name());
  for (rs.First(); !rs.Eof(); rs.Next()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int32_t i = 0; i < rs.FieldCount(); ++i)
      row.push_back(rs.IsNull(i) ? "<null>" : rs.GetValueByIndex(i).ToString());
  }
  return rows;
}

TRows CallRows(const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values,
               const std::string& server) {
  return RowsOf(*KuvCall(method, names, values, server));
}

// The suite's host and its server, on the test process's program folder.
class HostServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = TestProgramFolder().Path();
    setenv("KUV_REGISTRY_FILE", (TestProgramFolder() / "registry").c_str(), 1);
    PrepareProgramFolder(folder, "PORT=0\r\nLIBRARIES=test\r\nLOCATOR=1\r\nLOCATOR_PORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=60000\r\n");
    BuildLibrary(folder, "hostserve", std::string(test::kLongTransactionSource) + kTestTransactions);
    BuildLibrary(folder, "kuvsystem", kSystemInterfaces);
    ASSERT_TRUE(ForceDirectories(folder + "/schema"));
    for (const std::string table : {"/kuvsys_seguranca.sql", "/kuvsys_userconf.sql", "/kuvsys_sessoes_revogadas.sql"})
      WriteFileAtomic(folder + "/schema" + table, ReadFileBytes(std::string(SCHEMA_FOLDER) + table));
    host_.emplace(THostOptions{});
    host_->LoadLibrary(TESTLIB_PATH);
    server_.emplace(*host_, LoadHostServerSettings(), test::TestLogins());
    // The locator's broadcasts stay on loopback and reach this server's listener.
    SetLocatorNetwork({server_->LocatorPort(), "127.255.255.255", 300});
  }
  static void TearDownTestSuite() {
    server_.reset();
    host_.reset();
  }
  void SetUp() override { SetCaller("ana"); }

  static TRows HostRows(const std::string& method, const THostValues& params) {
    IntfPtr<THostOutput> out = host_->Call(method, params);
    return RowsOf(RowsOfData(out->ResultRows().get())->Recordset());
  }
  static std::string Address() { return server_->Address(); }

  static inline std::optional<THost> host_;
  static inline std::optional<THostServer> server_;
};

TEST_F(HostServer, ClientsGetTheRowsOfTheHost) {
  struct Case {
    const char* Method;
    std::vector<std::string> Names;
    std::vector<Variant> Values;
    bool Rows;
  };
  const Case cases[] = {
      {"quillomar.clientes.Lista", {}, {}, true},
      {"quillomar.clientes.Le", {"CLIENTE"}, {Variant(3)}, true},
      {"quillomar.vendas.TotalPorUF", {}, {}, true},
      {"quillomar.clientes.Le", {"CLIENTE"}, {Variant(999999)}, false},  // no row: the fields alone
  };
  for (const Case& c : cases) {
    THostValues params;
    for (size_t i = 0; i < c.Names.size(); ++i) params.emplace_back(c.Names[i], c.Values[i]);
    TRows expected = HostRows(c.Method, params);
    EXPECT_EQ(CallRows(c.Method, c.Names, c.Values, Address()), expected) << c.Method;
    EXPECT_EQ(expected.size() > 1, c.Rows) << c.Method;
  }
}

// Whatever form the caller saved them in, the server reads a call's
// parameters as it would over the interface's definitions, which complete
// compact ones (the caption and default here) and give way to full ones.
TEST_F(HostServer, ParametersReadAsOverTheInterfacesDefinitions) {
  const std::string method = "hostserve.testes.Parametros";
  auto described = [&] {
    auto params = std::make_unique<TkuvRecordset>();
    params->SetDefinitionName(method);
    return params;
  };
  auto withName = [](std::unique_ptr<TkuvRecordset> params) {
    params->Append();
    params->SetValue("NOME", Variant("bia"));
    params->PostNew();
    return params;
  };
  auto withField = [&] {
    TKUVSymbolDefs extra;
    extra.AddSymbol("EXTRA").SetDataType(kTypeText);
    auto params = described();
    params->AddFieldDefs(extra);
    return withName(std::move(params));
  };
  const std::vector<std::string> names{"NOME", "EXTRA"};
  const std::vector<Variant> values{Variant("bia"), Variant(7)};
  constexpr uint8_t kCompact = TkuvRecordset::kFlagDefinitions;
  constexpr uint8_t kFull = kCompact | TkuvRecordset::kFlagFullDefinitions;
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TkuvRecordset>()> Make;
    uint8_t Flags;
  };
  const Case cases[] = {
      {"the interface's set, no definitions", [&] { return withName(described()); }, 0},
      {"the interface's set, compact definitions", [&] { return withName(described()); }, kCompact},
      {"a field added to it, compact definitions", withField, kCompact},
      {"a field added to it, full definitions", withField, kFull},
      {"named values of a caller without interfaces", [&] { return ValuesRecord(names, values); }, kCompact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream saved;
    c.Make()->SaveToStream(saved, c.Flags);
    saved.SetPosition(0);
    std::unique_ptr<TkuvRecordset> read = ReadCallParameters(method, &saved).Records;
    EXPECT_EQ(saved.Position(), saved.GetSize());
    saved.SetPosition(0);
    std::unique_ptr<TkuvRecordset> expected = described();
    expected->LoadFromStream(saved, true, TkuvRecordset::TStreamOrigin::Outside);
    EXPECT_EQ(read->DefinitionName(), expected->DefinitionName());
    EXPECT_EQ(read->SaveToString(), expected->SaveToString());
  }
  // Completed from the interface: what compact definitions leave out is there.
  TMemoryStream saved;
  withField()->SaveToStream(saved, kCompact);
  saved.SetPosition(0);
  EXPECT_EQ(ReadCallParameters(method, &saved).Records->FieldDef(0).GetCaption(), "Nome do cliente");
}

// Parameters read into records kept from an earlier call with the same
// definitions (read once) are what records read anew give, whatever the
// calls before sent (texts without a size among them); records of other
// definitions, of the interface's, with a blob or beyond their streams'
// buffers are never read into.
TEST_F(HostServer, ParametersReadIntoKeptRecordsAsIntoNewOnes) {
  const std::string method = "hostserve.testes.Parametros";
  auto values = [](std::vector<std::string> names, std::vector<Variant> values, uint8_t flags) {
    TMemoryStream saved;
    ValuesRecord(names, values)->SaveToStream(saved, flags);
    return saved.ToString();
  };
  auto withBlob = [] {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    defs->AddSymbol("ARQUIVO").SetDataType(kTypeBlob);
    TkuvRecordset records;
    records.SetFieldDefs(std::move(defs));
    records.Append();
    records.SetValue("ARQUIVO", Variant(std::string("\x01\x00\x02", 3)));
    records.PostNew();
    TMemoryStream saved;
    records.SaveToStream(saved, TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions);
    return saved.ToString();
  };
  auto records = [&](int32_t count) {
    auto records = ValuesRecord(std::vector<std::string>{"NOME", "EXTRA"}, std::vector<Variant>{Variant("a"), Variant(1)});
    for (int32_t i = 1; i < count; ++i) {
      records->Append();
      records->SetValue("EXTRA", Variant(i));
      records->PostNew();
    }
    TMemoryStream saved;
    records->SaveToStream(saved, TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions);
    return saved.ToString();
  };
  auto interfaceSet = [&] {
    TkuvRecordset records;
    records.SetDefinitionName(method);
    records.Append();
    records.SetValue("NOME", Variant("bia"));
    records.PostNew();
    TMemoryStream saved;
    records.SaveToStream(saved, TkuvRecordset::kFlagDefinitions);
    return saved.ToString();
  };
  constexpr uint8_t kFull = TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagFullDefinitions;
  struct Case {
    const char* Name;
    std::string Saved;
    bool Kept;  // read into the records of the case before
  };
  const Case cases[] = {
      {"values", values({"NOME", "EXTRA"}, {Variant("bia"), Variant(7)}, kFull), false},
      {"other values", values({"NOME", "EXTRA"}, {Variant("ana"), Variant(8)}, kFull), true},
      {"a null", values({"NOME", "EXTRA"}, {Variant::Null(), Variant(9)}, kFull), true},
      {"two records", records(2), true},
      {"more records than the streams' buffers hold", records(2000), true},
      {"values after them", values({"NOME", "EXTRA"}, {Variant("bia"), Variant(7)}, kFull), false},
      {"other definitions", values({"NOME"}, {Variant("bia")}, kFull), false},
      {"compact definitions of the interface's set", interfaceSet(), false},
      {"them again", interfaceSet(), false},
      {"a blob", withBlob(), false},
      {"the blob again", withBlob(), false},
  };
  // Each case's records are marked (by a setting no read changes) to be known again.
  int32_t mark = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string expected;
    std::thread([&] {  // a thread that keeps no records
      TMemoryStream saved(c.Saved);
      expected = ReadCallParameters(method, &saved).Records->SaveToString();
    }).join();
    TMemoryStream saved(c.Saved);
    TCallParameters read = ReadCallParameters(method, &saved);
    EXPECT_EQ(saved.Position(), saved.GetSize());
    EXPECT_EQ(mark > 0 && read.Records->PageSize() == mark, c.Kept);
    EXPECT_EQ(read.Records->SaveToString(), expected);
    read.Records->SetPageSize(++mark);
    KeepCallParameters(std::move(read));
  }
}

TEST_F(HostServer, TheCallerIsTheSessionsUserWhateverTheContextNames) {
  for (const char* caller : {"ana", "admin"}) {
    SetCaller(caller);
    // A forged context: another user and the administrators' group.
    SetCallerTags({{"KUVCONTEXT/USER/1.0", caller == std::string("ana") ? "admin" : "ana"},
                   {"KUVCONTEXT/GROUP/1.0", "ADMIN"}});
    const std::string group = caller == std::string("ana") ? "USUARIOS" : "ADMIN";
    EXPECT_EQ(CallRows("test.echo", {}, {}, Address()), (TRows{{"USER", "GROUP"}, {caller, group}})) << caller;
    CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)}, Address());
    std::vector<THostJournalEntry> journal = host_->Tasks().Journal("quillomar.clientes.Le");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().Task.User, caller);
    EXPECT_GE(journal.back().Task.Session, 2);  // 1 is the command line's
  }
}

TEST_F(HostServer, TheMethodReadsTheCallersContextWithoutTheSessionTag) {
  // The empty text travels as null; the worker keeps nothing of the call before.
  for (const auto& tags : {std::vector<std::pair<std::string, std::string>>{{"CTX", "42"}},
                           std::vector<std::pair<std::string, std::string>>{}}) {
    SetCallerTags(tags);
    std::string context;
    if (!tags.empty()) {
      TkuvTagBag bag;
      bag.SetTag("CTX", "42");
      TMemoryStream saved;
      bag.SaveToStream(saved);
      context = saved.ToString();
    }
    TRows expected{{"CONTEXT", "CALL_TEXT"}, {context.empty() ? "<null>" : context, "test.context"}};
    EXPECT_EQ(CallRows("test.context", {}, {}, Address()), expected) << context;
  }
}

TEST_F(HostServer, EightClientsAtOnceGetWholeAnswers) {
  constexpr int kClients = 8, kCalls = 6;
  std::vector<TRows> customers;
  for (int id = 1; id <= kClients * kCalls; ++id)
    customers.push_back(HostRows("quillomar.clientes.Le", {{"CLIENTE", Variant(id)}}));
  const TRows all = HostRows("quillomar.clientes.Lista", {});

  std::atomic<int> wrong{0};
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t)
    clients.emplace_back([&, t] {
      try {
        for (int k = 0; k < kCalls; ++k) {
          int id = t * kCalls + k + 1;
          if (CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(id)}, Address()) != customers[id - 1]) ++wrong;
          if (k % 3 == 0 && CallRows("quillomar.clientes.Lista", {}, {}, Address()) != all) ++wrong;
        }
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  for (std::thread& c : clients) c.join();
  EXPECT_EQ(wrong, 0);
  for (const std::string& f : failures) EXPECT_EQ(f, "");
}

// A call that commits on demand: what it did is seen from another
// attachment only after the commit; the scripts after it share the next
// transaction, and a failing one leaves nothing of itself there.
TEST_F(HostServer, ACallCommitsOnDemandAndItsLaterScriptsShareTheNextTransaction) {
  host_->CallScript("", "recreate table PASSO (TRANSACAO bigint, N integer)");
  const auto committed = [] {
    TRows rows;
    std::thread([&] {
      rows = RowsOf(RowsOfData(host_->CallScript("", "select N, TRANSACAO from PASSO order by N")->ResultRows().get())
                        ->Recordset());
    }).join();
    return rows;
  };
  const auto step = [](THostRequest& call, int n) {
    host_->RunScript(call, "", "insert into PASSO values (current_transaction, " + std::to_string(n) + ")", {});
  };
  {
    THostRequest call(*host_, "teste", {}, "ana", "");
    host_->RunUntracked(call, [&] {
      IntfPtr<THostDataPool> pool(new THostDataPool(call));
      pool->SetCallOption(true);
      step(call, 1);  // commits by itself
      pool->CommitAndContinue("");
      step(call, 2);
      step(call, 3);
      EXPECT_THROW(host_->RunScript(call, "", "insert into PASSO values (0, 4); insert into NAOEXISTE values (1)", {}),
                   Exception);
      EXPECT_EQ(committed().size(), 2u);  // the field names and 1
      pool->CommitAndContinue("");
      step(call, 5);  // joins the next transaction, which the call never commits
    });
  }
  const TRows rows = committed();
  ASSERT_EQ(rows.size(), 4u);  // the field names, 1, 2 and 3
  EXPECT_EQ(rows[2][0], "2");
  EXPECT_EQ(rows[3][0], "3");
  EXPECT_NE(rows[1][1], rows[2][1]);
  EXPECT_EQ(rows[2][1], rows[3][1]);
}

TEST_F(HostServer, FailuresComeBackAsErrorTexts) {
  struct Case {
    const char* Method;
    std::vector<Variant> Values;
    std::string Text;
  };
  const Case cases[] = {
      {"quillomar.clientes.Nada", {},
       std::string("Implementação do método quillomar.clientes.Nada não encontrada (2)"_w)},
      {"kuvsystem.tasks.cancel", {Variant(12345)}, std::string("Requisição 12345 não está em execução"_w)},
      {"kuvsystem.tasks.cancel", {}, std::string("Número da requisição não informado"_w)},
  };
  for (const Case& c : cases) {
    std::string text;
    try {
      KuvCall(c.Method, {}, c.Values, Address());
    } catch (const EkuvRemoteError& e) {
      text = e.what();
    }
    EXPECT_EQ(text, c.Text) << c.Method;
  }
  // A statement the database refused: its text only for the pass-through group.
  const auto database = [] { return MessageOf([] { KuvCall("hostserve.testes.Falha", {}, {}, Address()); }); };
  const std::string ana = database();
  EXPECT_NE(ana.find("-NAOEXISTE"), std::string::npos) << "the database's message: " << ana;
  EXPECT_NE(ana.find("(comando de hostserve.testes.Falha)"), std::string::npos) << ana;
  EXPECT_EQ(ana.find("select NADA"), std::string::npos) << ana;
  SetCaller("admin");
  EXPECT_NE(database().find("select NADA from NAOEXISTE"), std::string::npos);
  SetCaller("ana");
  // The tasks' journal, which a user reads of her own calls, says what the answer said.
  const std::vector<THostJournalEntry> journal = host_->Tasks().Journal("hostserve.testes.Falha");
  EXPECT_GE(journal.size(), 2u) << "ana's call and admin's";
  for (const THostJournalEntry& entry : journal)
    EXPECT_EQ(entry.Result.find("select NADA") != std::string::npos, entry.Task.User == "admin") << entry.Result;
}

// Sends every row as one call's parameter records.
void CallWithRecords(const std::string& server, const std::string& method,
                     const std::vector<std::vector<Variant>>& rows) {
  std::unique_ptr<TkuvRecordset> params = KuvCallParameters(method, {}, rows.front());
  for (size_t i = 1; i < rows.size(); ++i) params->AppendValues(rows[i]);
  TkuvClientRecordset call;
  call.SetRaiseErrors(true);
  call.SetDefinitionName(method);
  call.SetServerAddress(server);
  call.Execute(*params);
}

TEST_F(HostServer, SecurityValuesKeepEveryByteAndSaveEveryRecordInOneTransaction) {
  SetCaller("admin");  // the security storage is written by administrators
  const std::string save = "quillomar.users.salvagrupo";
  const std::string binary("a\0\x81\x8D\xFFz", 6);
  std::string large(1 << 20, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 251);
  const Variant null = Variant::Null();
  CallWithRecords(Address(), save, {{Variant("GROUP=a"), Variant(binary), Variant(11), null, null, null},
                         {Variant("GROUP=_x"), Variant(large), Variant(-12), null, null, null},
                         {Variant("GROUP=\\b"), Variant("c"), Variant(14), null, null, null},
                         {Variant("user=ana"), Variant("u"), Variant(13), Variant("ana"), Variant("G1"), Variant("7")}});
  auto dataOf = [](const std::string& name) {
    std::unique_ptr<TkuvClientRecordset> rows =
        KuvCall("quillomar.users.carregagrupo", {}, std::vector<Variant>{Variant(name)}, Address());
    rows->First();
    return rows->Eof() ? std::string("<none>") : rows->GetValueByIndex(1).ToString();
  };
  EXPECT_EQ(dataOf("GROUP=a"), binary);
  EXPECT_TRUE(dataOf("GROUP=_x") == large) << "the 1 MB value changed";
  auto checksum = [](const std::string& name) {
    return CallRows("quillomar.users.ConsultaChecksum", {}, {Variant(name)}, Address());
  };
  EXPECT_EQ(checksum("GROUP=_x"), (TRows{{"CHECKSUM"}, {"-12"}}));

  // A user's name in other case is another user's: refused.
  for (const char* twin : {"USER=ANA;GROUP=root\\X", "User=Ana"})
    EXPECT_EQ(MessageOf([&] { CallWithRecords(Address(), save, {{Variant(twin), Variant("t"), Variant(1), null, null, null}}); }),
              std::string("Já existe um usuário deste nome com outras maiúsculas e minúsculas"_w))
        << twin;
  EXPECT_EQ(dataOf("User=Ana"), "<none>");
  CallWithRecords(Address(), save, {{Variant("user=ana"), Variant("u2"), Variant(13), Variant("ana"), Variant("G1"), null}});
  EXPECT_EQ(dataOf("user=ana"), "u2") << "the same name saves again";

  // A second save of a name updates its row; a failing record undoes the whole call.
  CallWithRecords(Address(), save, {{Variant("GROUP=a"), Variant("novo"), Variant(21), null, null, null}});
  EXPECT_EQ(dataOf("GROUP=a"), "novo");
  EXPECT_THROW(CallWithRecords(Address(), save, {{Variant("GROUP=b"), Variant("b"), Variant(1), null, null, null},
                                      {null, Variant("sem nome"), Variant(2), null, null, null}}),
               Exception);
  EXPECT_EQ(dataOf("GROUP=b"), "<none>");

  // Only "%" is a wildcard.
  const std::pair<const char*, TRows> patterns[] = {
      {"GROUP=%", {{"NOME"}, {"GROUP=\\b"}, {"GROUP=_x"}, {"GROUP=a"}}},
      {"GROUP=_%", {{"NOME"}, {"GROUP=_x"}}},
      {"GROUP=\\%", {{"NOME"}, {"GROUP=\\b"}}},
      {"GROUP_a", {{"NOME"}}},
      {"%", {{"NOME"}, {"GROUP=\\b"}, {"GROUP=_x"}, {"GROUP=a"}, {"user=ana"}}},
  };
  for (const auto& [pattern, names] : patterns)
    EXPECT_EQ(CallRows("quillomar.users.listagrupos", {}, {Variant(pattern)}, Address()), names) << pattern;

  KuvCall("quillomar.users.excluirnome", {}, std::vector<Variant>{Variant("GROUP=a")}, Address());
  EXPECT_EQ(dataOf("GROUP=a"), "<none>");
}

TEST_F(HostServer, UserConfigurationEntriesAreSavedReadAndDeleted) {
  SetCaller("admin");  // the security storage is written by administrators
  const std::string name = "QUILLOMAR\\WINREG\\2\\VENDAS\\ANA\\CTX\\K";
  const std::string content("%%01\0\x81z", 7);
  auto load = [&] {
    std::unique_ptr<TkuvClientRecordset> rows =
        KuvCall("quillomar.users.carregaconf", {}, std::vector<Variant>{Variant(name)}, Address());
    rows->First();
    if (rows->Eof()) return std::string("<none>");
    return rows->GetValueByIndex(1).ToString() + "|" + rows->GetValueByIndex(3).ToString();
  };
  EXPECT_EQ(load(), "<none>");
  const Variant null = Variant::Null();
  KuvCall("quillomar.users.salvaconf", {}, std::vector<Variant>{Variant(name), Variant("raw"), null, Variant(1)},
          Address());
  EXPECT_EQ(load(), "raw|1");
  KuvCall("quillomar.users.salvaconf", {}, std::vector<Variant>{Variant(name), Variant(content), null, Variant(0)},
          Address());
  EXPECT_EQ(load(), content + "|0") << "a second save updates the entry";
  KuvCall("quillomar.users.excluirconf", {}, std::vector<Variant>{Variant(name)}, Address());
  EXPECT_EQ(load(), "<none>");
}

// The security storage with no server address finds this server through the
// locator; its values reach the database and come back byte for byte.
TEST_F(HostServer, TheSecurityStorageKeepsItsValuesOnTheServer) {
  SetCaller("admin");  // the security storage is written by administrators
  auto dropCache = [] {
    const std::string cache = TStorageCache::FileName();
    DeleteFile(cache);
    DeleteFile(cache.substr(0, cache.rfind('.')) + ".rgx");
  };
  auto write = [](TkuvStorage& storage, const std::string& name, const std::string& data) {
    std::unique_ptr<TStream> stream = storage.OpenStream(name, TCustomStorage::kModeWrite, nullptr);
    stream->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  };
  auto read = [](TkuvStorage& storage, const std::string& name) {
    std::unique_ptr<TStream> stream = storage.OpenStream(name, TCustomStorage::kModeRead, nullptr);
    std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
    stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
  };
  auto allNames = [] { return CallRows("quillomar.users.listagrupos", {}, {Variant("%")}, Address()); };
  const std::string odd("n\0\x81\x8D\xFF", 5);
  std::string large(1 << 20, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 13 + i / 509);

  for (const char* name : {"user=storage", "GROUP=storage_odd", "GROUP=storage_large"})
    KuvCall("quillomar.users.excluirnome", {}, std::vector<Variant>{Variant(name)}, Address());
  dropCache();
  const TRows before = allNames();
  {
    TkuvStorage storage;
    write(storage, "user=storage", "u");
    storage.Flush();
    write(storage, "GROUP=storage_odd", odd);
    write(storage, "GROUP=storage_large", large);
    const TRows withUser = allNames();
    storage.Flush();
    EXPECT_FALSE(storage.HasPendingWrites());
    TRows after = allNames();
    ASSERT_EQ(after.size(), withUser.size() + 2) << "two writes, one flush, two rows";
    std::vector<std::string> listed = storage.List("GROUP=%");
    EXPECT_FALSE(listed.empty());
    std::vector<std::string> expected;
    for (size_t i = 1; i < after.size(); ++i)
      if (after[i][0].starts_with("GROUP=")) expected.push_back(after[i][0]);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "GROUP=storage_odd"), listed.end());
  }
  EXPECT_EQ(allNames().size(), before.size() + 3);

  // With no cache left, a new storage reads from the database.
  dropCache();
  TkuvStorage storage;
  EXPECT_EQ(read(storage, "GROUP=storage_odd"), odd);
  EXPECT_TRUE(read(storage, "GROUP=storage_large") == large) << "the 1 MB value changed";
  struct stat st;
  ASSERT_EQ(stat(TStorageCache::FileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A tree saved by a method in process and a group saved by this process over
// loopback load in another process that holds only p, g and y, whose root
// refuses to save; keys that cannot sign store nothing.
TEST_F(HostServer, SecurityGroupsSavedThroughTheHostLoadInAnotherProcessWithThePublicKey) {
  SetCaller("admin");  // the security storage is written by administrators
  for (const char* name : {"GROUP=root", "GROUP=root\\a", "GROUP=root\\a\\b", "GROUP=root\\c", "ACCESSLIST=vendas"})
    KuvCall("quillomar.users.excluirnome", {}, std::vector<Variant>{Variant(name)}, Address());
  ScratchFolder keys;
  const std::string keyFile = keys / "root.key";
  GenerateKeyFile(keyFile, 1024);
  TPublicKey key;
  StrToPublicKey(ReadKeyFile(keyFile), key);

  const TRows saved = HostRows("test.securitytree", {{"KEYFILE", Variant(keyFile)}, {"FOLDER", Variant(PROVIDER_FOLDER)}});
  ASSERT_EQ(saved, (TRows{{"GROUPS"}, {"3"}}));
  {
    TkuvStorage storage;
    TSecurityGroupRoot root;
    root.SetKeys(TPrivateKey{}, key, false);
    root.SetStorage(&storage);
    root.GroupByPath("root\\c").AddFilter({"regiao", "UF='SP'", ""});
    root.GroupByPath("root\\c").Save(false);
    storage.Flush();
    const std::vector<THostJournalEntry> journal = host_->Tasks().Journal("quillomar.users.salvagrupo");
    ASSERT_FALSE(journal.empty());
    EXPECT_GE(journal.back().Task.Session, 2) << "saved by a client of the server";

    TPublicKey wrong = key;
    *wrong.Y += 1;
    TSecurityGroupRoot mismatched;
    mismatched.SetKeys(TPrivateKey{}, wrong, false);
    mismatched.SetStorage(&storage);
    mismatched.AddMember("d");
    EXPECT_EQ(MessageOf([&] { mismatched.Save(true); }),
              "Could not save group. Security check failed (signature does not verify)");
    EXPECT_FALSE(storage.HasPendingWrites());
  }

  key.X.reset();
  const pid_t child = ForkChild([&] {
    try {
      TkuvStorage storage;
      TSecurityGroupRoot root;
      root.SetKeys(TPrivateKey{}, key, true);
      root.SetStorage(&storage);
      if (root.ListCount() != 1 || root.List(0).Accesses().size() != 4) return 2;
      TSecurityGroup* a = root.MemberByName("a");
      if (a == nullptr || a->ListCount() != 1 || a->MemberByName("b") == nullptr) return 3;
      if (a->MemberByName("b")->ListCount() != 1) return 4;
      if (root.GroupByPath("root\\c").FilterCount() != 1) return 5;
      if (MessageOf([&] { root.Save(false); }) != "Saving of group not allowed") return 6;
      return 0;
    } catch (...) {
      return 9;
    }
  });
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A call of the long transaction on a thread of its own, with its request number.
class TLongCall {
 public:
  explicit TLongCall(const std::string& server) {
    thread_ = std::thread([this, server] {
      try {
        TkuvClientRecordset call;
        call.SetRaiseErrors(true);
        call.SetDefinitionName(kLongMethod);
        call.SetServerAddress(server);
        call.SetOnBeforeCall([this](TkuvClientRecordset&, TkuvCallHeader& h, TkuvRecordset&) {
          request_number_ = h.RequestNumber();
        });
        TkuvRecordset params;
        params.SetDefinitionName(kLongMethod);
        call.Execute(params);
      } catch (const std::exception& e) {
        error_ = e.what();
      }
    });
  }
  ~TLongCall() {
    if (thread_.joinable()) thread_.join();
  }
  int32_t RequestNumber() const { return request_number_; }
  // Its error text once it has ended.
  std::string Error() {
    thread_.join();
    return error_;
  }

 private:
  std::atomic<int32_t> request_number_{-1};
  std::string error_;
  std::thread thread_;
};

THostTask WaitForTask(THost& host, const std::string& method) {
  for (int i = 0; i < 400; ++i) {
    for (const THostTask& t : host.Tasks().List())
      if (t.Method == method) return t;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ADD_FAILURE() << method << " never ran";
  return {};
}

// A client that knows no description of a method sends every text without
// a size; the method reads such a text as the text it is, as it would a
// sized one (not as a stream).
TEST_F(HostServer, ATextWithoutASizeReachesTheMethodAsText) {
  SetCaller("ana");
  const std::vector<std::string> names = {"MESSAGE", "COUNT"};
  EXPECT_EQ(MessageOf([&] { KuvCall("test.raise", names, std::vector<Variant>{Variant("ab"), Variant("3")}, Address()); }),
            "ababab");
}

TEST_F(HostServer, RunningCallsAreCancelledByTheirUserOnly) {
  using TCancel = std::function<void(const THostTask& task, int32_t requestNumber, const std::string& user)>;
  const std::pair<const char*, TCancel> routes[] = {
      {"task", [](const THostTask& task, int32_t, const std::string& user) {
         host_->Tasks().Cancel(task.RequestId, user, false);
       }},
      {"session", [](const THostTask& task, int32_t, const std::string& user) {
         IntfPtr<THostServices>(new THostServices(*host_, user, "USUARIOS"))->CancelSession(std::to_string(task.Session));
       }},
      {"request number", [](const THostTask&, int32_t requestNumber, const std::string& user) {
         SetCaller(user);
         std::vector<Variant> none;
         KuvCallValues("kuvsystem.tasks.cancel", {}, std::vector<Variant>{Variant(requestNumber)}, none, Address());
       }},
  };
  const std::string onlyUser = std::string("Somente o usuário da tarefa ou um administrador pode cancelá-la"_w);
  for (const auto& [route, cancel] : routes) {
    SetCaller("ana");
    TLongCall call(Address());
    THostTask task = WaitForTask(*host_, kLongMethod);
    EXPECT_EQ(task.User, "ana") << route;
    EXPECT_EQ(MessageOf([&] { cancel(task, call.RequestNumber(), "bia"); }), onlyUser) << route;
    EXPECT_EQ(MessageOf([&] { cancel(task, call.RequestNumber(), "ana"); }), "") << route;
    EXPECT_EQ(call.Error(), std::string("Execução cancelada"_w)) << route;
  }
}

// A column of a rowset, one text per row.
std::vector<std::string> ColumnOf(IkuvData& rows, const std::string& field) {
  std::vector<std::string> texts;
  for (rows.First(); !rows.Eof(); rows.Next()) texts.push_back(rows.FieldText(field));
  return texts;
}

TEST_F(HostServer, TheServicesListAndCancelTasksAndSessionsByKey) {
  IntfPtr<THostServices> admin(new THostServices(*host_, "root", "ADMIN"));
  TLongCall call(Address());
  THostTask task = WaitForTask(*host_, kLongMethod);
  std::vector<std::string> methods = ColumnOf(*admin->TaskList(), "METHOD");
  EXPECT_NE(std::find(methods.begin(), methods.end(), kLongMethod), methods.end());
  const std::string key = std::to_string(task.Session);
  std::vector<std::string> keys = ColumnOf(*admin->SessionList(), "SESSIONKEY");
  EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
  EXPECT_EQ(MessageOf([&] { admin->CancelSession("nada"); }), std::string("Sessão nada não encontrada"_w));
  EXPECT_EQ(MessageOf([&] { IntfPtr<THostServices>(new THostServices(*host_, "bia", "USUARIOS"))->CancelSession(key); }),
            std::string("Somente o usuário da tarefa ou um administrador pode cancelá-la"_w));
  admin->CancelSession(key);
  EXPECT_EQ(call.Error(), std::string("Execução cancelada"_w));
}

// A method's step shows in the task list while it runs, set through its
// input or through the host services; an empty text clears it. The method
// waits on latch files that the test makes once it has read the list.
TEST_F(HostServer, TheTaskListShowsTheStepOfARunningCall) {
  IntfPtr<THostServices> admin(new THostServices(*host_, "root", "ADMIN"));
  auto stepOfCall = [&] {
    IntfPtr<IkuvData> tasks = admin->TaskList();
    for (tasks->First(); !tasks->Eof(); tasks->Next())
      if (tasks->FieldText("METHOD") == "test.steplatch") return tasks->FieldText("STEP");
    return std::string("(not running)");
  };
  auto waitForStep = [&](const std::string& wanted) {
    for (int i = 0; i < 1000 && stepOfCall() != wanted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return stepOfCall();
  };
  for (const char* services : {"", "1"}) {
    const std::string latch = TestProgramFolder() / ("step" + std::string(services));
    std::thread call([&] {
      std::vector<Variant> none;
      const std::vector<std::string> names = {"STEP", "LATCH", "SERVICES"};
      KuvCallValues("test.steplatch", names,
                    std::vector<Variant>{Variant("Lendo vendas"), Variant(latch), Variant(services)}, none, Address());
    });
    EXPECT_EQ(waitForStep("Lendo vendas"), "Lendo vendas") << services;
    WriteFileAtomic(latch + ".go", "");
    EXPECT_EQ(waitForStep(""), "") << services;
    WriteFileAtomic(latch + ".end", "");
    call.join();
    EXPECT_EQ(stepOfCall(), "(not running)");
  }
}

// A call on a connection of its own with the context given; the rows of
// its answer, when it has them, go into rows.
TPackageCallResult RawCall(const std::string& address, const std::string& method, const std::string& context,
                           const std::vector<std::string>& names = {}, const std::vector<Variant>& values = {},
                           TkuvRecordset* rows = nullptr) {
  TClientConn conn(address, TClientConn::kModeCall);
  TkuvPackage package(conn);
  package.Open();
  TPackageCallRequest request;
  request.Header.SetMethodName(method);
  request.Context = context;
  std::unique_ptr<TkuvRecordset> params = ValuesRecord(names, values);
  request.Parameters = [&params](TStream& stream) {
    params->SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(false, true, false)));
  };
  request.LoadRows = [rows](TkuvPackageReader& reader) {
    TkuvRecordset ignored;
    reader.LoadRecordset(rows ? *rows : ignored);
  };
  return CallOverPackage(package, request);
}

// A login's session key; empty when it failed, with its text in error.
std::string Login(const std::string& address, const std::string& name, const std::string& password,
                  std::string& error, const std::string& workstation = "PC-1") {
  TkuvRecordset rows;
  TPackageCallResult r = RawCall(address, std::string(kLoginMethod), {}, {"NAME", "PASSWORD", "WORKSTATION"},
                                 {Variant(name), Variant(password), Variant(workstation)}, &rows);
  error = r.ErrorText;
  rows.First();
  return error.empty() ? rows.GetValue("SESSIONKEY").ToString() : std::string();
}

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A server of the test's own: its counts of failed logins start from
// nothing, and leave the suite's server alone (every test calls from 127.0.0.1).
THostServerSettings OwnServerSettings(int32_t workers) {
  THostServerSettings settings = LoadHostServerSettings();
  settings.Package.Workers = workers;
  settings.Locator = false;
  return settings;
}

// The lines of the refused-login log written so far.
std::string RefusedLoginLog() {
  std::string text;
  for (const std::string& name : ListFiles(TraceFolder(), "*KUVHOST_LOGIN_*")) text += ReadFileBytes(TraceFolder() + name);
  return text;
}

TEST_F(HostServer, FailedLoginsAreAnsweredASecondLaterWithoutHoldingAWorker) {
  THostServer one(*host_, OwnServerSettings(1), test::TestLogins());
  // The sample database is opened before any clock starts (the first test of a process opens it).
  std::string warmUp;
  RawCall(one.Address(), "quillomar.clientes.Le", WithSessionKey({}, Login(one.Address(), "ana", test::kAnaPassword, warmUp)),
          {"CLIENTE"}, {Variant(1)});
  for (const auto& [name, password] : {std::pair{"ana", "errada"}, std::pair{"ninguem", "x"}, std::pair{"", ""}}) {
    const auto start = std::chrono::steady_clock::now();
    std::string failed;
    int64_t failedMs = 0;
    std::thread wrong([&] {
      EXPECT_EQ(MessageOf([&] { EXPECT_EQ(Login(one.Address(), name, password, failed), ""); }), "");
      failedMs = MsSince(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The only worker is free meanwhile: a right login and a call of its session are answered.
    std::string error;
    EXPECT_EQ(MessageOf([&] {
                std::string key = Login(one.Address(), "ana", test::kAnaPassword, error);
                EXPECT_EQ(key.size(), 32u) << error;
                EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos) << key;
                EXPECT_EQ(RawCall(one.Address(), "quillomar.clientes.Le", WithSessionKey({}, key), {"CLIENTE"},
                                  {Variant(1)})
                              .ErrorText,
                          "");
              }),
              "");
    EXPECT_LT(MsSince(start), 900) << name;
    wrong.join();
    EXPECT_EQ(failed, test::kFailedLoginText) << name;
    EXPECT_GE(failedMs, 1000) << name;
  }
}

TEST_F(HostServer, MalformedLoginsFailWithTheLoginMessageAndTheServerServesOn) {
  std::string binary(300, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37);
  struct Case {
    std::vector<std::string> Names;
    std::vector<Variant> Values;
  };
  const Case cases[] = {
      {{}, {}},
      {{"NAME"}, {Variant("ana")}},
      {{"PASSWORD"}, {Variant("senha")}},
      {{"NAME", "PASSWORD"}, {Variant(42), Variant(3.5)}},
      {{"NAME", "PASSWORD"}, {Variant(std::string(51, 'a')), Variant(binary)}},
      {{"NAME", "PASSWORD"}, {Variant("ana%"), Variant("%")}},
      {{"NAME", "PASSWORD"}, {Variant("USER=ana;GROUP=root\\ADMIN"), Variant("")}},
      {{"NAME", "PASSWORD", "WORKSTATION"}, {Variant(binary), Variant(std::string(1 << 16, 'x')), Variant(binary)}},
      {{"name", "password"}, {Variant("ANA"), Variant("ana-senha-1x")}},
  };
  // Fewer than five failures per server: none of them is held back longer than the second.
  std::vector<std::unique_ptr<THostServer>> own;
  for (size_t i = 0; i < std::size(cases); i += 4)
    own.push_back(std::make_unique<THostServer>(*host_, OwnServerSettings(2), test::TestLogins()));
  std::vector<std::string> answers(std::size(cases));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(cases); ++i)
    threads.emplace_back([&, i] {
      try {
        answers[i] =
            RawCall(own[i / 4]->Address(), std::string(kLoginMethod), {}, cases[i].Names, cases[i].Values).ErrorText;
      } catch (const std::exception& e) {
        answers[i] = std::string("transport: ") + e.what();
      }
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], test::kFailedLoginText) << i;
  SetCaller("ana");
  EXPECT_EQ(CallRows("test.echo", {}, {}, Address()), (TRows{{"USER", "GROUP"}, {"ana", "USUARIOS"}}));
}

// User names cannot be listed: whatever failed, one text; only the right
// password learns of the permitted hours. Each refusal is logged, never its password.
TEST_F(HostServer, EveryFailedLoginGetsOneTextAndALogLineWithoutThePassword) {
  THostLogin login = test::TestLogins();
  login.Login = [known = login.Login](THost& host, const std::string& name, const std::string& password) {
    // As the user store raises them.
    if (name == "ninguem") throw Exception(UserNotFoundText(name));
    if (name == "violado") throw Exception(std::string(kSignatureFailedText));
    if (name == "noturno") throw Exception(std::string(kAccessPeriodText));
    return known(host, name, password);
  };
  THostServer own(*host_, OwnServerSettings(2), login);
  const std::pair<std::string, std::string> cases[] = {{"ninguem", test::kFailedLoginText},
                                                       {"ana", test::kFailedLoginText},
                                                       {"x\r\nforjada", test::kFailedLoginText},
                                                       {"violado", test::kFailedLoginText},
                                                       {"noturno", std::string(kAccessPeriodText)}};
  std::vector<std::string> errors(std::size(cases));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(cases); ++i)
    threads.emplace_back([&, i] { Login(own.Address(), cases[i].first, "senha-secreta-" + std::to_string(i), errors[i]); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(errors[i], cases[i].second) << cases[i].first;
  const std::string log = RefusedLoginLog();
  for (const char* name : {"ninguem", "ana", "violado", "x??forjada"})
    EXPECT_NE(log.find(std::string("Login recusado: usuário \""_w) + name + std::string("\", endereço 127.0.0.1"_w)),
              std::string::npos)
        << name << "\n" << log;
  EXPECT_EQ(log.find("senha-secreta"), std::string::npos) << log;
  EXPECT_EQ(log.find("\nforjada"), std::string::npos) << "a name makes no line of its own";
}

// Past five failures in a row the answers of that name and address wait
// twice as long each time, the right password's too, while the calls of
// other sessions go on at once.
TEST_F(HostServer, FailuresInARowSlowTheirNameAndAddressButNoOtherCall) {
  THostServer own(*host_, OwnServerSettings(2), test::TestLogins());
  std::string error;
  const std::string bia = Login(own.Address(), "bia", "bia-senha-1", error);
  ASSERT_EQ(error, "");
  auto timedLogin = [&](const std::string& password, std::string& failure, std::string& key, int64_t& ms) {
    return std::thread([&, password] {
      const auto start = std::chrono::steady_clock::now();
      key = Login(own.Address(), "ana", password, failure);
      ms = MsSince(start);
    });
  };
  std::string failures[7], keys[7];
  int64_t ms[7] = {};
  std::vector<std::thread> first;
  for (int i = 0; i < 5; ++i) first.push_back(timedLogin("errada", failures[i], keys[i], ms[i]));
  for (std::thread& t : first) t.join();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(failures[i], test::kFailedLoginText) << i;
    EXPECT_GE(ms[i], 1000) << i;
    EXPECT_LT(ms[i], 2000) << i;
  }
  std::thread sixth = timedLogin("errada", failures[5], keys[5], ms[5]);
  std::thread right = timedLogin(test::kAnaPassword, failures[6], keys[6], ms[6]);
  for (int i = 0; i < 4; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RawCall(own.Address(), "test.echo", WithSessionKey({}, bia)).ErrorText, "");
    EXPECT_LT(MsSince(start), 1000) << "another session's call during the failures";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  sixth.join();
  right.join();
  EXPECT_EQ(failures[5], test::kFailedLoginText);
  EXPECT_GE(ms[5], 2000);
  EXPECT_EQ(failures[6], "");
  EXPECT_EQ(keys[6].size(), 32u) << "the right password is let in, after the same wait";
  EXPECT_GE(ms[6], 2000);
}

// A login that the user store cannot answer (a full disk) says so, and
// counts no failed password: the right password right after is let in at
// once, where six failures would hold it back.
TEST_F(HostServer, ALoginTheStoreCannotAnswerSaysSoAndCountsNoFailure) {
  std::atomic<bool> storeFails = true;
  THostLogin login = test::TestLogins();
  login.Login = [&storeFails, tested = login.Login](THost& host, const std::string& name, const std::string& password) {
    if (storeFails) throw Exception(std::string(kDiskFullText));
    return tested(host, name, password);
  };
  THostServer own(*host_, OwnServerSettings(2), login);
  std::string failures[6];
  std::vector<std::thread> logins;
  for (std::string& failure : failures)
    logins.emplace_back([&] { Login(own.Address(), "ana", test::kAnaPassword, failure); });
  for (std::thread& t : logins) t.join();
  for (const std::string& failure : failures)
    EXPECT_EQ(failure, "Não é possível autenticar o usuário. Cadastro de usuários indisponível: disco cheio"_w);
  EXPECT_NE(RefusedLoginLog().find(std::string(kDiskFullText)), std::string::npos);
  storeFails = false;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Login(own.Address(), "ana", test::kAnaPassword, error).size(), 32u) << error;
  EXPECT_LT(MsSince(start), 2000) << "no back-off";
}

// A wrong old password of a password change is a guess like a failed
// login: logged, and counted for the session's user and address, so that
// the next login of that user waits as after failed logins.
TEST_F(HostServer, WrongOldPasswordsOfAPasswordChangeCountAsFailedLogins) {
  THostServer own(*host_, OwnServerSettings(2), test::TestLogins());
  std::string error;
  const std::string ana = Login(own.Address(), "ana", test::kAnaPassword, error);
  ASSERT_EQ(error, "");
  std::vector<std::string> failures(5);
  std::vector<std::thread> guesses;
  for (size_t i = 0; i < failures.size(); ++i)
    guesses.emplace_back([&, i] {
      failures[i] = RawCall(own.Address(), std::string(kChangePasswordMethod), WithSessionKey({}, ana), {"OLD", "NEW"},
                            {Variant("palpite-" + std::to_string(i)), Variant("nova-senha-1")})
                        .ErrorText;
    });
  for (std::thread& t : guesses) t.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, test::kFailedLoginText);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Login(own.Address(), "ana", test::kAnaPassword, error).size(), 32u) << error;
  EXPECT_GE(MsSince(start), 2000) << "the guesses were not counted";
  const std::string log = RefusedLoginLog();
  size_t logged = 0;
  for (size_t at = 0; (at = log.find(std::string("Troca de senha recusada: usuário \"ana\", endereço 127.0.0.1"_w), at)) !=
                      std::string::npos;
       ++at)
    ++logged;
  EXPECT_GE(logged, 5u) << log;
  EXPECT_EQ(log.find("palpite-"), std::string::npos) << log;
}

// The oldest idle session of a user at the cap ends for the new login.
TEST_F(HostServer, ALoginBeyondTheUsersSessionCapEndsItsSessionIdleTheLongest) {
  THostServerSettings settings = OwnServerSettings(2);
  settings.MaxSessionsPerUser = 2;
  THostServer own(*host_, settings, test::TestLogins());
  std::string error;
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) keys.push_back(Login(own.Address(), "admin", test::kAdminPassword, error));
  ASSERT_EQ(error, "");
  host_->Sessions().SetMaxPerUser(THostServerSettings{}.MaxSessionsPerUser);  // the suite's server's, again
  EXPECT_EQ(RawCall(own.Address(), "test.echo", WithSessionKey({}, keys[0])).ErrorText, kSessionCappedText);
  for (int i : {1, 2}) EXPECT_EQ(RawCall(own.Address(), "test.echo", WithSessionKey({}, keys[i])).ErrorText, "") << i;
}

// A client whose session the cap ended is told so and does not log in
// again: that login would end another session of the user in turn.
TEST_F(HostServer, TheClientWhoseSessionTheCapEndedDoesNotLogInAgain) {
  THostServerSettings settings = OwnServerSettings(2);
  settings.MaxSessionsPerUser = 1;
  THostServer own(*host_, settings, test::TestLogins());
  host_->Sessions().EndWhere([](const THostSessionInfo& s) { return s.Caller.User == "bia"; });
  SetCaller("bia");
  const TRows bia{{"USER", "GROUP"}, {"bia", "USUARIOS"}};
  ASSERT_EQ(CallRows("test.echo", {}, {}, own.Address()), bia);  // the client's session
  // The login ends the client's session once its call has left it (until
  // then the login is refused, every session of the user running a call).
  std::string error, key;
  const uint64_t until = GetTickCount64() + 60000;
  do key = Login(own.Address(), "bia", "bia-senha-1", error);
  while (error == TooManySessionsText(1) && GetTickCount64() < until);
  ASSERT_EQ(error, "");
  const std::string refused = MessageOf([&] { CallRows("test.echo", {}, {}, own.Address()); });
  host_->Sessions().SetMaxPerUser(THostServerSettings{}.MaxSessionsPerUser);  // the suite's server's, again
  EXPECT_EQ(refused, kSessionCappedText);
  EXPECT_EQ(RawCall(own.Address(), "test.echo", WithSessionKey({}, key)).ErrorText, "");
}

// Wrong logins from this address hold every login's answer back longer than
// the server waits for a new link's request, and longer than the client
// waits for an answer: the client logs in before it opens the call's link,
// which would otherwise be closed while it waits, and waits for the login's
// answer longer than the server's longest hold.
TEST_F(HostServer, TheClientGetsInThroughLoginsHeldBackLongerThanALinkWaitsForItsRequest) {
  THostServerSettings settings = OwnServerSettings(2);
  settings.Package.RequestTimeout = 1000;
  THostServer own(*host_, settings, test::TestLogins());
  std::vector<std::thread> wrong;
  for (int i = 0; i < TLoginThrottle::kFreeFailures + 1; ++i)
    wrong.emplace_back([&] {
      std::string error;
      Login(own.Address(), "ninguem", "errada", error);
    });
  for (std::thread& t : wrong) t.join();
  ASSERT_GE(BackOffDelay(TLoginThrottle::kFreeFailures + 1), 4 * settings.Package.RequestTimeout);
  SetCaller("bia");
  // A client that waits less for its answers than the login is held still waits for the login's.
  struct TAnswerTimeout {
    const TkuvClientSettings saved = TkuvClientCfg::Settings();
    TAnswerTimeout() {
      TkuvClientSettings shorter = saved;
      shorter.Timeout = 3000;
      TkuvClientCfg::SetSettings(shorter);
    }
    ~TAnswerTimeout() { TkuvClientCfg::SetSettings(saved); }
  } timeout;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CallRows("test.echo", {}, {}, own.Address()), (TRows{{"USER", "GROUP"}, {"bia", "USUARIOS"}}));
  EXPECT_GE(MsSince(start), BackOffDelay(TLoginThrottle::kFreeFailures + 1)) << "the login was held back";
}

// A whole call as its client writes it, without the receipt of its answer.
std::string CallBytes(const std::string& method, const std::string& context) {
  TMemoryStream bytes;
  TkuvPackage package(bytes);
  TkuvPackageWriter writer(package);
  TkuvCallHeader header;
  header.SetMethodName(method);
  writer.WriteCommand(header, context);
  std::unique_ptr<TkuvRecordset> params = ValuesRecord({}, {});
  writer.WriteRecordset([&params](TStream& stream) {
    params->SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(false, true, false)));
  });
  writer.EndCommand();
  package.WriteMarker(pmEndRequest);
  package.Flush();
  return bytes.ToString();
}

// The running calls of the session opened from that workstation.
size_t RunningCallsOf(THost& host, const std::string& workstation) {
  size_t count = 0;
  for (const THostSessionInfo& s : host.Sessions().List())
    if (s.Workstation == workstation)
      for (const THostTask& t : host.Tasks().List()) count += t.Session == s.Number ? 1 : 0;
  return count;
}

// Clients that send a whole call and hang up: the calls running are
// cancelled, those waiting for a worker never run, and none holds a place
// in the address's count: the next call from that address is served.
TEST_F(HostServer, CallsWhoseClientsHungUpAreCancelledAndHoldNoPlaceOfTheirAddress) {
  THostServerSettings settings = OwnServerSettings(2);
  settings.Package.MaxConnectionsPerAddress = 6;
  THostServer own(*host_, settings, test::TestLogins());
  std::string error;
  const std::string key = Login(own.Address(), "ana", test::kAnaPassword, error, "PC-DESLIGA");
  ASSERT_EQ(error, "");
  const std::string call = CallBytes(kLongMethod, WithSessionKey({}, key));
  auto sendCall = [&] {
    TTcpLink link = raw_client::ConnectRaw(own.Port());
    send(link.Handle(), call.data(), call.size(), MSG_NOSIGNAL);
    return link;
  };
  {
    // Hung up while running, then while waiting for a worker.
    std::vector<TTcpLink> running;
    for (int i = 0; i < settings.Package.Workers; ++i) running.push_back(sendCall());
    const uint64_t until = GetTickCount64() + 60000;
    while (RunningCallsOf(*host_, "PC-DESLIGA") < running.size() && GetTickCount64() < until) Sleep(20);
    ASSERT_EQ(RunningCallsOf(*host_, "PC-DESLIGA"), running.size());
    for (int i = 0; i < 20; ++i) sendCall();
  }
  // Let in at once; answered once a worker is free.
  std::string echoed;
  std::thread echo([&] { echoed = RawCall(own.Address(), "test.echo", WithSessionKey({}, key)).ErrorText; });
  const uint64_t until = GetTickCount64() + 60000;
  while (RunningCallsOf(*host_, "PC-DESLIGA") > 0 && GetTickCount64() < until) Sleep(20);
  EXPECT_EQ(RunningCallsOf(*host_, "PC-DESLIGA"), 0u) << "the calls of clients gone still run";
  if (RunningCallsOf(*host_, "PC-DESLIGA") > 0) own.Stop();  // so that the echo ends
  echo.join();
  EXPECT_EQ(echoed, "");
}

// A user's record rewritten (her password or group) or removed through the
// server ends her sessions at once; the administrator's own goes on.
TEST_F(HostServer, AUserChangedOrRemovedThroughTheServerIsRefusedAtHerNextCall) {
  const std::string record = "USER=bia;GROUP=root\\USUARIOS";
  for (const char* method : {"quillomar.users.salvagrupo", "quillomar.users.excluirnome"}) {
    std::string error;
    const std::string bia = Login(Address(), "bia", "bia-senha-1", error);
    const std::string admin = Login(Address(), "admin", test::kAdminPassword, error);
    ASSERT_EQ(RawCall(Address(), "test.echo", WithSessionKey({}, bia)).ErrorText, "") << method;
    ASSERT_EQ(RawCall(Address(), method, WithSessionKey({}, admin), {"NOME"}, {Variant(record)}).ErrorText, "")
        << method;
    EXPECT_EQ(RawCall(Address(), "test.echo", WithSessionKey({}, bia)).ErrorText, kInvalidSessionText) << method;
    EXPECT_EQ(RawCall(Address(), "test.echo", WithSessionKey({}, admin)).ErrorText, "") << method;
    // Noted for the other hosts of the installation.
    IntfPtr<THostOutput> noted =
        host_->CallScript({}, "select USUARIO from KUVSYS_SESSOES_REVOGADAS where USUARIO = 'BIA'");
    EXPECT_EQ(RowsOf(RowsOfData(noted->ResultRows().get())->Recordset()), (TRows{{"USUARIO"}, {"BIA"}})) << method;
  }
}

// A user's change noted by another process (the user commands, a host of the
// installation in another program folder) ends her sessions here: those
// opened before the change, of that user only, at the first look after it,
// which comes with the first call once all but the look-ahead of the
// interval since the last look has passed.
TEST_F(HostServer, SessionsRevokedInTheDatabaseEndAtTheNextLook) {
  THostSessions& sessions = host_->Sessions();
  uint64_t clock = 5000;
  TSessionRevocations revocations([&clock] { return clock; });
  const std::string before = sessions.Open({"rita", "USUARIOS"}, "PC");
  const std::string other = sessions.Open({"rosa", "USUARIOS"}, "PC");
  THostRequest call(*host_, "x", {}, "rita", "");
  call.SetSession(sessions.Enter(before)->Number());
  const int32_t task = host_->Tasks().Start(call);
  revocations.Apply(*host_);  // rita's change not noted yet
  EXPECT_TRUE(sessions.Enter(before));
  // Sessions keep their start to the millisecond: the change comes later, and a login later again.
  const auto later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
  later();
  RevokeUserSessions(*host_, "RITA");
  later();
  const std::string after = sessions.Open({"rita", "USUARIOS"}, "PC");
  clock += kRevocationLookInterval - kRevocationLookAhead - 1;
  revocations.Apply(*host_);
  EXPECT_TRUE(sessions.Enter(before)) << "looked at again too soon";
  clock += 1;
  revocations.Apply(*host_);
  EXPECT_FALSE(sessions.Enter(before));
  EXPECT_TRUE(call.Cancel().Cancelled()) << "the ended session's running call is cancelled";
  EXPECT_TRUE(sessions.Enter(other));
  EXPECT_TRUE(sessions.Enter(after)) << "a login after the change stays";
  later();
  RevokeUserSessions(*host_, "rosa");
  clock += kRevocationLookInterval;
  revocations.Apply(*host_);
  EXPECT_FALSE(sessions.Enter(other));
  EXPECT_TRUE(sessions.Enter(after));
  host_->Tasks().Finish(task, 0, "");
}

// Calls the last look still covers do not wait for the call that looks
// ahead (on a server database a look is a round trip to it): they go on,
// and the look ends the revoked sessions when it is done.
TEST_F(HostServer, CallsStillCoveredGoOnWhileOneLooksAhead) {
  THostSessions& sessions = host_->Sessions();
  std::atomic<uint64_t> clock = 5000;
  std::atomic<int> reads = 0;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The clock's fourth reading is the ahead look's start, taken under the lock: it is held there.
  TSessionRevocations revocations([&] {
    if (++reads == 4) released.wait();
    return clock.load();
  });
  revocations.Apply(*host_);  // the first look: two readings
  const std::string before = sessions.Open({"rita", "USUARIOS"}, "PC");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // sessions keep their start to the millisecond
  RevokeUserSessions(*host_, "RITA");
  clock += kRevocationLookInterval - kRevocationLookAhead;
  std::thread looking([&] { revocations.Apply(*host_); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (reads < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  const bool lookedAhead = reads >= 4;
  auto covered = std::async(std::launch::async, [&] { revocations.Apply(*host_); });
  const bool wentOn = covered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  looking.join();
  EXPECT_TRUE(lookedAhead) << "no call looked ahead";
  EXPECT_TRUE(wentOn) << "a covered call waited for the look ahead";
  EXPECT_FALSE(sessions.Enter(before)) << "the look ahead ended the revoked session";
}

TEST_F(HostServer, ALoginAnswersTheUserAndGroupAndItsSessionIsListed) {
  TkuvRecordset rows;
  ASSERT_EQ(RawCall(Address(), std::string(kLoginMethod), {}, {"NAME", "PASSWORD", "WORKSTATION"},
                    {Variant("admin"), Variant(test::kAdminPassword), Variant("PC-LISTA")}, &rows)
                .ErrorText,
            "");
  rows.First();
  EXPECT_EQ(rows.GetValue("USER").ToString(), "admin");
  EXPECT_EQ(rows.GetValue("GROUP").ToString(), "ADMIN");
  IntfPtr<THostServices> services(new THostServices(*host_, "admin", "ADMIN"));
  IntfPtr<IkuvData> list = services->SessionList();
  std::vector<std::string> workstations = ColumnOf(*list, "WORKSTATION");
  auto at = std::find(workstations.begin(), workstations.end(), "PC-LISTA");
  ASSERT_NE(at, workstations.end());
  const size_t row = static_cast<size_t>(at - workstations.begin());
  EXPECT_EQ(ColumnOf(*list, "USER")[row], "admin");
  EXPECT_GE(std::stoi(ColumnOf(*list, "SESSIONKEY")[row]), 2);
  EXPECT_NE(ColumnOf(*list, "STARTED")[row], "");
  EXPECT_NE(ColumnOf(*list, "LASTCALL")[row], "");
}

TEST_F(HostServer, CallsWithoutALiveSessionAreRefusedBeforeAnyMethodRuns) {
  std::string error;
  const std::string loggedOut = Login(Address(), "ana", test::kAnaPassword, error, "PC-SAIU");
  const std::string cancelled = Login(Address(), "ana", test::kAnaPassword, error, "PC-CANCELADA");
  for (const THostSessionInfo& s : host_->Sessions().List()) {
    if (s.Workstation == "PC-SAIU") IntfPtr<THostServices>(new THostServices(*host_, "ana", "USUARIOS", s.Number))->Logout();
    if (s.Workstation == "PC-CANCELADA")
      IntfPtr<THostServices>(new THostServices(*host_, "ana", "USUARIOS"))->CancelSession(std::to_string(s.Number));
  }
  TkuvTagBag forged;
  forged.SetTag("KUVCONTEXT/USER/1.0", "admin");
  TMemoryStream forgedBytes;
  forged.SaveToStream(forgedBytes);
  const std::pair<const char*, std::string> contexts[] = {
      {"none", ""},
      {"a user's name alone", forgedBytes.ToString()},
      {"a guessed key", WithSessionKey({}, "0123456789ABCDEF0123456789ABCDEF")},
      {"a malformed key", WithSessionKey({}, "chave")},
      {"logged out", WithSessionKey({}, loggedOut)},
      {"cancelled", WithSessionKey({}, cancelled)},
      {"not a tag bag", "KUVCONTEXT/SESSION/1.0=" + cancelled},
  };
  const size_t journaled = host_->Tasks().Journal("").size();
  for (const auto& [what, context] : contexts) {
    EXPECT_EQ(RawCall(Address(), "test.echo", context).ErrorText, kInvalidSessionText) << what;
    EXPECT_EQ(RawCall(Address(), "kuvsystem.tasks.cancel", context, {"REQUESTID"}, {Variant(1)}).ErrorText,
              kInvalidSessionText)
        << what;
  }
  EXPECT_EQ(host_->Tasks().Journal("").size(), journaled) << "no method ran";
}

// A context stream handed over part read: the call takes what remains of it.
TEST_F(HostServer, TheContextIsReadFromWhereItsStreamStands) {
  const std::string key = host_->Sessions().Open({"ana", "USUARIOS"}, "PC-POSICAO");
  TMemoryStream context("lido antes" + WithSessionKey({}, key));
  context.SetPosition(10);
  TkuvCallHeader header;
  header.SetMethodName("test.echo");
  std::unique_ptr<IkuvPackageCall> call = server_->ReadRequestFrom("127.0.0.1", header, context, nullptr);
  EXPECT_NO_THROW(call->Execute()) << "a call of the session, not refused";
}

TEST_F(HostServer, CancellingASessionEndsOnlyItsCalls) {
  SetCaller("ana");
  // Two addresses of one server: the client keeps a session for each.
  const std::string other = "localhost:" + std::to_string(server_->Port());
  TLongCall first(Address());
  THostTask firstTask = WaitForTask(*host_, kLongMethod);
  TLongCall second(other);
  THostTask secondTask;
  for (int i = 0; i < 400 && secondTask.Number == 0; ++i) {
    for (const THostTask& t : host_->Tasks().List())
      if (t.Method == kLongMethod && t.Session != firstTask.Session) secondTask = t;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_NE(secondTask.Number, 0);
  IntfPtr<THostServices> admin(new THostServices(*host_, "admin", "ADMIN"));
  admin->CancelSession(std::to_string(firstTask.Session));
  EXPECT_EQ(first.Error(), std::string("Execução cancelada"_w));
  std::vector<std::string> methods = ColumnOf(*admin->TaskList(), "METHOD");
  EXPECT_NE(std::find(methods.begin(), methods.end(), kLongMethod), methods.end()) << "the other session's call runs on";
  EXPECT_FALSE(host_->Sessions().Find(firstTask.Session));
  ASSERT_TRUE(host_->Sessions().Find(secondTask.Session));
  admin->CancelSession(std::to_string(secondTask.Session));
  EXPECT_EQ(second.Error(), std::string("Execução cancelada"_w));
}

TEST_F(HostServer, TheClientLogsInAgainWhenItsSessionHasEnded) {
  SetCaller("bia");
  const TRows bia{{"USER", "GROUP"}, {"bia", "USUARIOS"}};
  ASSERT_EQ(CallRows("test.echo", {}, {}, Address()), bia);
  for (const THostSessionInfo& s : host_->Sessions().List())
    if (s.Caller.User == "bia") host_->Sessions().End(s.Number);
  EXPECT_EQ(CallRows("test.echo", {}, {}, Address()), bia);
  std::vector<THostSessionInfo> live = host_->Sessions().List();
  EXPECT_EQ(std::count_if(live.begin(), live.end(), [](const auto& s) { return s.Caller.User == "bia"; }), 1);
}

TEST_F(HostServer, TheJournalIsSearchedByUserExpressionAndParameterText) {
  // The suite shares one host, so its journal also holds the other tests' calls:
  // keys no other test uses.
  for (const auto& [user, client] : {std::pair{"bia", 9077}, std::pair{"ana", 9078}}) {
    SetCaller(user);
    CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(client)}, Address());
  }
  IntfPtr<THostServices> services(new THostServices(*host_, "root", "ADMIN"));
  IntfPtr<IkuvData> bia = services->TransLogQuery("BIA", "quillomar.clientes.le", 0, 0, "");
  std::vector<std::string> users = ColumnOf(*bia, "USER");
  ASSERT_FALSE(users.empty());
  EXPECT_EQ(users, std::vector<std::string>(users.size(), "bia"));
  EXPECT_NE(ColumnOf(*bia, "PARAMS").back().find("CLIENTE=9077"), std::string::npos);
  IntfPtr<IkuvData> filtered = services->TransLogQuery("", "", 0, 0, "(USER = 'ana') and (MS >= 0)");
  users = ColumnOf(*filtered, "USER");
  ASSERT_FALSE(users.empty());
  EXPECT_EQ(users, std::vector<std::string>(users.size(), "ana"));
  EXPECT_TRUE(ColumnOf(*services->TransLogQuery("", "", Now() + 1, 0, ""), "USER").empty());  // none started tomorrow

  EXPECT_EQ(ColumnOf(*services->TransLogBlame("quillomar.clientes", "9077"), "USER"), std::vector<std::string>{"bia"});
  EXPECT_TRUE(ColumnOf(*services->TransLogBlame("quillomar.vendas", "9077"), "USER").empty());
  EXPECT_TRUE(ColumnOf(*services->TransLogBlame("quillomar.clientes", "907"), "USER").empty());  // whole texts only
}

TEST_F(HostServer, EachTopLevelCallCountsItsWorkstation) {
  const std::string file = TestProgramFolder() / "workstations.inf";
  auto count = [&](const std::string& workstation) {
    host_->Workstations().Save();
    return TIniFile(file).ReadInteger("accesscount", workstation, 0);
  };
  const int before = count("PC-77");
  for (const char* workstation : {"PC-77", "PC-77", "PC-78"}) {
    SetCaller("ana", workstation);
    CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)}, Address());
  }
  EXPECT_EQ(count("PC-77"), before + 2);
  EXPECT_GE(count("PC-78"), 1);
  EXPECT_FALSE(TIniFile(file).ReadString("lastaccess", "PC-78", "").empty());

  // A name that would break the file's lines or sections is refused, and the call with it.
  const std::string longest(kMaxWorkstationName, 'P');
  SetCaller("ana", longest);
  CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)}, Address());
  EXPECT_GE(count(longest), 1);
  host_->Workstations().Save();
  const std::string kept = ReadFileBytes(file);
  for (const std::string& bad : {longest + "P", std::string("PC=1"), std::string("[PC]"), std::string("PC\r\nX=1"),
                                 std::string("PC\x01")}) {
    SetCaller("ana", bad);
    EXPECT_EQ(MessageOf([] { CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(4)}, Address()); }),
              std::string("Nome de estação de trabalho inválido"_w))
        << bad;
  }
  host_->Workstations().Save();
  EXPECT_EQ(ReadFileBytes(file), kept);
}

TEST_F(HostServer, TheLocatorFindsTheServerForItsLibraries) {
  const std::string port = std::to_string(server_->Port());
  for (const char* library : {"quillomar", "hostserve", "kuvsystem", "test"}) {
    TLocatorAnswer answer = AskLocatorServer(Address(), std::string(kLibraryQueryPrefix) + " " + library);
    EXPECT_TRUE(answer.Found) << library;
    EXPECT_EQ(answer.Address, "localhost:" + port) << library;
  }
  EXPECT_FALSE(AskLocatorServer(Address(), std::string(kLibraryQueryPrefix) + " nada").Found);
  // Without a server address the client's broadcast finds it.
  EXPECT_EQ(CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(5)}, ""),
            HostRows("quillomar.clientes.Le", {{"CLIENTE", Variant(5)}}));
}

TEST_F(HostServer, HostileParametersAreRefusedAndTheServerServesOn) {
  // Rows in files that this process shares: only a handoff inside the
  // process may name them, never a request.
  auto shared = test::MakeRecordset({{"CLIENTE", 'N'}});
  shared->AppendValues(std::vector<Variant>{Variant(3)});
  const std::string sharedStream = test::Saved(*shared, 0x09);
  const std::string files[] = {SharedTempFileNameOf(shared->Data()), SharedTempFileNameOf(shared->Index())};
  for (const std::string& parameters : {test::OversizedRecordStream(), sharedStream}) {
    TClientConn conn(Address(), TClientConn::kModeCall);
    TkuvPackage package(conn);
    package.Open();
    TPackageCallRequest request;
    request.Header.SetMethodName("quillomar.clientes.Le");
    request.Context = WithSessionKey({}, ClientSessionKey(Address(), {}));
    request.Parameters = [&parameters](TStream& stream) {
      stream.WriteBuffer(parameters.data(), static_cast<int64_t>(parameters.size()));
    };
    // The caller learns why, then the connection is closed.
    TPackageCallResult refused = CallOverPackage(package, request);
    EXPECT_EQ(refused.Header.ResultKind(), crkError);
    EXPECT_FALSE(refused.ErrorText.empty());
    EXPECT_THROW(CallOverPackage(package, request), Exception) << "the connection is closed";
  }
  for (const std::string& file : files) EXPECT_TRUE(FileExists(file)) << file;
  EXPECT_EQ(CallRows("quillomar.clientes.Le", {"CLIENTE"}, {Variant(3)}, Address()),
            HostRows("quillomar.clientes.Le", {{"CLIENTE", Variant(3)}}));
}

TEST(HostServerSettings, DefaultsValuesAndRefusals) {
  auto read = [](const std::string& text) {
    TMemIniFile ini("");
    ini.SetText("[SERVER]\r\n" + text);
    return ReadHostServerSettings(ini);
  };
  THostServerSettings defaults = read("");
  EXPECT_EQ(defaults.Package.Host, "127.0.0.1");
  EXPECT_EQ(defaults.Package.Port, 6015);
  EXPECT_EQ(defaults.Package.Workers, DefaultServerWorkers());
  EXPECT_EQ(defaults.SessionIdle, 30);
  EXPECT_TRUE(defaults.Libraries.empty());
  EXPECT_FALSE(defaults.Locator);
  EXPECT_EQ(defaults.LocatorPort, 6015);
  EXPECT_EQ(defaults.Package.RequestTimeout, 30000);
  EXPECT_EQ(defaults.Package.MaxConnections, 1000);
  EXPECT_EQ(defaults.Package.MaxRequestBytes, 256 << 20);
  EXPECT_EQ(defaults.Package.ReceiptTimeout, 30000);
  EXPECT_EQ(defaults.Package.MaxConnectionsPerAddress, 100);

  THostServerSettings set = read("HOST=0.0.0.0\r\nPORT=7000\r\nWORKERS=2\r\nSESSION_IDLE=5\r\n"
                                 "LIBRARIES= test ; outra;;\r\nLOCATOR=1\r\nLOCATOR_PORT=0\r\n"
                                 "REQUEST_TIMEOUT=5\r\nMAX_CONNECTIONS=20\r\nMAX_REQUEST_BYTES=4096\r\n"
                                 "RECEIPT_TIMEOUT=7\r\nMAX_CONNECTIONS_PER_ADDRESS=0\r\n");
  EXPECT_EQ(set.Package.Host, "0.0.0.0");
  EXPECT_EQ(set.Package.Port, 7000);
  EXPECT_EQ(set.Package.Workers, 2);
  EXPECT_EQ(set.SessionIdle, 5);
  EXPECT_EQ(set.Libraries, (std::vector<std::string>{"test", "outra"}));
  EXPECT_TRUE(set.Locator);
  EXPECT_EQ(set.LocatorPort, 0);
  EXPECT_EQ(set.Package.RequestTimeout, 5000);
  EXPECT_EQ(set.Package.MaxConnections, 20);
  EXPECT_EQ(set.Package.MaxRequestBytes, 4096);
  EXPECT_EQ(set.Package.ReceiptTimeout, 7000);
  EXPECT_EQ(set.Package.MaxConnectionsPerAddress, 0);
  EXPECT_EQ(defaults.MaxSessionsPerUser, 50);
  EXPECT_EQ(read("MAX_SESSIONS_PER_USER=0\r\n").MaxSessionsPerUser, 0);
  EXPECT_EQ(defaults.IdleTrim, 5);
  EXPECT_EQ(read("IDLE_TRIM=0\r\n").IdleTrim, 0);

  for (const char* bad : {"PORT=70000", "PORT=-1", "PORT=60x", "WORKERS=0", "LOCATOR=2", "LOCATOR_PORT=abc",
                          "REQUEST_TIMEOUT=0", "MAX_CONNECTIONS=0", "MAX_REQUEST_BYTES=3000000000", "SESSION_IDLE=0",
                          "RECEIPT_TIMEOUT=0", "MAX_CONNECTIONS_PER_ADDRESS=-1", "MAX_SESSIONS_PER_USER=-1",
                          "IDLE_TRIM=-1"}) {
    std::string key(bad, std::string_view(bad).find('='));
    EXPECT_EQ(MessageOf([&] { read(std::string(bad) + "\r\n"); }),
              std::string("Valor inválido em [SERVER] "_w) + key + ": " + (bad + key.size() + 1))
        << bad;
  }
}

// ---- method views over the server ---------------------------------------------------------

std::string ViewNome(TkuvMethodView& view, int32_t recNo) {
  view.SetRecNo(recNo);
  return view.FieldByName("NOME").AsString();
}

TEST_F(HostServer, AViewOfTheCustomerListShowsItsRowsWithTheInterfacesAttributes) {
  TkuvMethodView view;
  view.Server = Address();
  view.SetTransaction("quillomar.clientes.Lista");
  view.Open();
  const TRows expected = HostRows("quillomar.clientes.Lista", {});
  EXPECT_GE(view.RecordCount(), 20);
  EXPECT_EQ(view.RecordCount() + 1, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(ViewNome(view, 2), expected[2][1]);
  TField& cliente = view.FieldByName("CLIENTE");
  EXPECT_EQ(cliente.DisplayLabel(), "Cliente");
  EXPECT_TRUE(cliente.ReadOnly);
  EXPECT_TRUE(view.FieldByName("NOME").Required);
  EXPECT_FALSE(view.FieldByName("CIDADE").Required);
  EXPECT_EQ(view.FieldByName("NOME").Size(), 60);
}

TEST_F(HostServer, TransactionRowsTakeTheResultDefinitionsUnlessDynamic) {
  // cliente: the integer column CLIENTE as text; FALTA: no column; EXTRA: no field.
  const std::string method = "hostserve.testes.Colunas";
  EXPECT_EQ(CallRows(method, {}, {}, Address()), (TRows{{"cliente", "FALTA"}, {"1", "<null>"}}));
  TkuvMethodView view;
  view.SetDynamic(true);
  view.Server = Address();
  view.SetTransaction(method);
  view.Open();
  ASSERT_EQ(view.FieldCount(), 2);
  EXPECT_EQ(view.Fields(1).FieldName(), "EXTRA");
  EXPECT_EQ(view.Fields(0).AsInteger(), 1);
}

// A transaction's script is kept between calls, and an edit of it is what
// the next call runs.
TEST_F(HostServer, AnEditedTransactionScriptRunsFromTheNextCall) {
  const std::string method = "hostserve.testes.Colunas";
  auto setScript = [&](const std::string& script) {
    TKUVInterfaces& registry = KuvInterfacesInstance();
    registry.Lock();
    registry.Find(method)->SetScript(script);
    registry.Unlock();
  };
  const std::optional<std::string> original = TransactionScript(method);
  ASSERT_TRUE(original);
  EXPECT_EQ(CallRows(method, {}, {}, Address()), (TRows{{"cliente", "FALTA"}, {"1", "<null>"}}));
  setScript("select CLIENTE from CLIENTE where CLIENTE = 2");
  EXPECT_EQ(CallRows(method, {}, {}, Address()), (TRows{{"cliente", "FALTA"}, {"2", "<null>"}}));
  setScript(*original);
  EXPECT_EQ(CallRows(method, {}, {}, Address()), (TRows{{"cliente", "FALTA"}, {"1", "<null>"}}));
}

// A read whose script writes runs in a transaction that writes, and so is
// never answered from the request cache: a view that asks for the cache
// still has its update run on every call.
TEST_F(HostServer, AReadWhoseScriptWritesIsNeverAnsweredFromTheRequestCache) {
  const auto city = [] {
    return RowsOf(RowsOfData(host_->CallScript("", "select CIDADE from CLIENTE where CLIENTE = 3")->ResultRows().get())
                      ->Recordset())[1][0];
  };
  const std::string before = city();
  for (int call = 0; call < 2; ++call) {
    TkuvMethodView view;
    view.Server = Address();
    view.CacheType = TCacheType::ctUseCache;
    view.SetTransaction("hostserve.testes.Grava");
    view.Open();
    EXPECT_EQ(view.FieldByName("CIDADE").AsString(), "Gravada");
    EXPECT_EQ(city(), "Gravada") << "call " << call;
    host_->CallScript("", "update CLIENTE set CIDADE = 'Mudada' where CLIENTE = 3");
  }
  host_->CallScript("", "update CLIENTE set CIDADE = :C where CLIENTE = 3", {{"C", Variant(before)}});
}

TEST_F(HostServer, EditsPostIntoTheResultAndADetailViewWritesThemToTheDatabase) {
  TkuvMethodView list;
  list.Server = Address();
  list.SetTransaction("quillomar.clientes.Lista");
  list.Open();
  list.SetRecNo(3);
  list.Edit();
  list.FieldByName("NOME").SetAsString("Nome alterado");
  list.Post();
  TkuvRecordset& result = *list.GetResultRecordset();
  result.GoTo(2);
  EXPECT_EQ(result.GetValue("NOME").ToString(), "Nome alterado");

  TDataSource source;
  source.SetDataSet(&list);
  TkuvMethodView update;
  update.Server = Address();
  update.SetTransaction("quillomar.clientes.Altera");
  update.SetDataSource(&source);  // the master is open: the detail executes with its row
  EXPECT_TRUE(update.Active());
  EXPECT_EQ(update.GetParam("CLIENTE").ToInt(), list.FieldByName("CLIENTE").AsInteger());
  EXPECT_EQ(update.GetParam("UF").ToString(), list.FieldByName("UF").AsString());
  update.SetDataSource(nullptr);

  TkuvMethodView again;
  again.Server = Address();
  again.SetTransaction("quillomar.clientes.Lista");
  again.Open();
  EXPECT_EQ(ViewNome(again, 3), "Nome alterado");
}

TEST_F(HostServer, CancelExecuteEndsALongCallOfAView) {
  SetMainThread();
  TkuvMethodView view;
  view.Server = Address();
  view.ExecMode = 1;
  view.SetTransaction(kLongMethod);
  view.Open();
  WaitForTask(*host_, kLongMethod);
  EXPECT_TRUE(view.IsBusy());
  view.CancelExecute(true);
  EXPECT_FALSE(view.IsBusy());
  EXPECT_TRUE(view.GetHasError());
  EXPECT_NE(view.GetErrorText().find(std::string("Execução cancelada"_w)), std::string::npos) << view.GetErrorText();
}

TEST_F(HostServer, AKindNineViewReachesNoHostAndFailuresCarryTheHostsText) {
  TkuvMethodView model;
  model.Server = Address();
  model.SetTransaction("quillomar.clientes.Modelo");
  EXPECT_EQ(model.InterfaceKind(), 9);
  model.Open();
  EXPECT_TRUE(model.IsEmpty());
  EXPECT_EQ(model.FieldByName("CLIENTE").DisplayLabel(), "Cliente");
  EXPECT_TRUE(host_->Tasks().Journal("quillomar.clientes.Modelo").empty());

  TkuvMethodView failing;
  failing.Server = Address();
  failing.SetTransaction("hostserve.testes.Falha");
  std::string expected = MessageOf([&] { KuvCall("hostserve.testes.Falha", {}, {}, Address()); });
  ASSERT_NE(expected, "");
  try {
    failing.Open();
    FAIL();
  } catch (const EkuvRemoteError& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

TEST(KuvhostServe, AnswersWithTheRowsOfItsCallUntilStopped) {
  ScratchFolder folder;
  PrepareProgramFolder(folder.Path(), "PORT=0\r\n");
  const std::string saved = folder / "uf.rs";
  std::string call = "KUV_PROGRAM_PATH=" + (folder / "kuvhost") + " " + KUVHOST_PATH +
                     " call quillomar.vendas.TotalPorUF --out " + saved;
  ASSERT_EQ(std::system(call.c_str()), 0);
  TkuvRecordset expected;
  TMemoryStream bytes(ReadFileBytes(saved));
  expected.LoadFromStream(bytes, true);

  TServeProcess serve(KUVHOST_PATH, folder.Path());
  std::string address = serve.Address();
  ASSERT_NE(address, "") << ReadFileBytes(folder / "serve.err");
  EXPECT_EQ(CallRows("quillomar.vendas.TotalPorUF", {}, {}, address), RowsOf(expected));
  EXPECT_EQ(serve.Stop(), 0) << ReadFileBytes(folder / "serve.err");
}

TEST(KuvhostServe, RefusesCallerOptionsAndAStoreWithoutUsers) {
  ScratchFolder folder;
  PrepareProgramFolder(folder.Path(), "PORT=0\r\n");
  ASSERT_TRUE(ForceDirectories(folder / "schema"));
  WriteFileAtomic(folder / "schema/kuvsys_seguranca.sql", ReadFileBytes(std::string(SCHEMA_FOLDER) + "/kuvsys_seguranca.sql"));
  auto serve = [&](const std::string& options) {
    std::string command = "KUV_PROGRAM_PATH=" + (folder / "kuvhost") + " " + KUVHOST_PATH + " " + options +
                          " serve >" + (folder / "out") + " 2>" + (folder / "err");
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (const char* options : {"--user ana", "--group ADMIN"}) {
    EXPECT_EQ(serve(options), 1) << options;
    EXPECT_NE(ReadFileBytes(folder / "err").find("serve takes no --user or --group"), std::string::npos) << options;
  }
  EXPECT_EQ(serve(""), 1);
  EXPECT_NE(ReadFileBytes(folder / "err").find("kuvhost user add NAME --group ADMIN"), std::string::npos)
      << ReadFileBytes(folder / "err");
  EXPECT_EQ(ReadFileBytes(folder / "out").find("serving on"), std::string::npos);
}

}  // namespace
