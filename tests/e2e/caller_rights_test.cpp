// Rights checked against the caller over `kuvhost serve`: each guarded call
// as a session of ana (USUARIOS) is refused and changes nothing, as a
// session of admin (ADMIN) it is granted; a forged context changes nothing;
// a call made on the caller's behalf (a name, a script or a definition from
// the caller) is checked as the caller's own; and no secret a call or a
// login carries reaches the trace folder or the journal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "host/long_transaction_for_tests.h"
#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "tests/e2e/session_calls_for_tests.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/security/users/user_list.h"
#include "server/common/process/process_context_text.h"
#include "server/common/entry/caller_calls.h"
#include "server/common/process/process_info.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/remote/session_context.h"
#include "server/common/security/kuv_storage.h"
#include "server/common/streams/tag_bag.h"

namespace kuv {
namespace {

// The key pair handed to users.BuildRootAccessList: texts no log may keep.
constexpr const char* kPrivateKeyText = "1011001110001111010101100111";

// The transaction that runs until it is cancelled.
constexpr const char* kLongMethod = "aceite.testes.Demorada";

// A cube whose condition is raw SQL, over the sample universe.
constexpr const char* kLiteralCube = "{8E2F4A10-5C3B-4D6E-9F70-1A2B3C4D5E6A}";
constexpr const char* kLiteralCondition = "cliente.uf = literal(\"upper('sp')\")";

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

// The program path the process reads its interface libraries beside, for
// the scope's life.
class TProgramPathScope {
 public:
  explicit TProgramPathScope(const std::string& path) {
    const char* before = std::getenv("KUV_PROGRAM_PATH");
    before_ = before ? before : "";
    setenv("KUV_PROGRAM_PATH", path.c_str(), 1);
  }
  ~TProgramPathScope() {
    if (before_.empty()) unsetenv("KUV_PROGRAM_PATH");
    else setenv("KUV_PROGRAM_PATH", before_.c_str(), 1);
  }
  TProgramPathScope(const TProgramPathScope&) = delete;
  TProgramPathScope& operator=(const TProgramPathScope&) = delete;

 private:
  std::string before_;
};

class CallerRights : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    const std::string folder = folder_->Path();
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=60000\r\n");
    for (const char* file : {"quillomar.kuv", "kuvsystem.kuv"}) WriteFileAtomic(folder + "/" + file, ReadFileBytes(Programs() + file));
    ForceDirectories(folder + "/schema");
    for (const std::string& file : ListFiles(Programs() + "schema", "*.sql"))
      WriteFileAtomic(folder + "/schema/" + file, ReadFileBytes(Programs() + "schema/" + file));
    ForceDirectories(folder + "/mdmeta");
    WriteFileAtomic(folder + "/mdmeta/quillomar.mdu", "<root><cube/></root>");
    // The sample universe under a name whose data source is cut at "!".
    for (const std::string& file : ListFiles(Programs() + "mdmeta", "*")) {
      const std::string target = file == "quillomar.mdu" ? "quillomar!amostra.mdu" : file;
      WriteFileAtomic(folder + "/mdmeta/" + target, ReadFileBytes(Programs() + "mdmeta/" + file));
    }
    WriteFileAtomic(folder + "/kuvreports.kuv", ReadFileBytes(Programs() + "kuvreports.kuv"));
    // The catalogue takes in the reports folder when the database is made.
    ForceDirectories(folder + "/reports");
    WriteFileAtomic(folder + "/reports/cubo_literal.xml",
                    std::string("<definition><cube guid=\"") + kLiteralCube +
                        "\" description=\"Literal\" universe=\"quillomar!amostra.mdu\">"
                        "<rows><item caption=\"UF\" expression=\"cliente.uf\"/></rows>"
                        "<data><item caption=\"Valor\" expression=\"faturamento\"/></data>"
                        "<conditions><condition leftmember=\"cliente.uf\" compop=\"=\" "
                        "rightmember=\"literal(&quot;upper('sp')&quot;)\"/></conditions></cube></definition>");
    ForceDirectories(folder + "/appmap");
    WriteFileAtomic(folder + "/aceite.txt", test::kLongTransactionSource);
    const std::string build = std::string(KUVINTF_PATH) + " build -o " + folder + "/aceite.kuv " + folder + "/aceite.txt";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    serve_ = new TServeProcess(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + KUVREPORTS_PATH, folder);
    address_ = serve_->Address();
    ASSERT_NE(address_, "") << ReadFileBytes(folder + "/serve.err");
    ana_ = Login("ana", test::kTestUsers[0].Password);
    admin_ = Login("admin", test::kTestUsers[2].Password);
  }
  static void TearDownTestSuite() {
    delete serve_;
    delete folder_;
  }

  // A session key of the user; raises the login's failure.
  static std::string Login(const std::string& name, const std::string& password) {
    return test::LoginAt(address_, name, password);
  }
  // The call's error text in that session ("" when it succeeds).
  static std::string Error(const std::string& key, const std::string& method, const std::vector<std::string>& names,
                           const std::vector<Variant>& values, const test::TContextTags& tags = {}) {
    return test::ErrorIn(address_, key, method, names, values, tags);
  }
  // The rows of a call made in that session, fields joined by "|".
  static std::string Rows(const std::string& key, const std::string& method, const std::vector<std::string>& names,
                          const std::vector<Variant>& values) {
    return test::RowsIn(address_, key, method, names, values);
  }
  static std::string Script(const std::string& script) {
    return Rows(admin_, "kuvsystem.direct.passthrough", {"DATASOURCE", "SCRIPT"}, {Variant("QUILLOMAR"), Variant(script)});
  }
  // What the guarded calls could change: tables, the security and
  // configuration stores, object files and the modules folder.
  static std::string State() {
    std::string state = Script("select CLIENTE, NOME from CLIENTE order by CLIENTE") + Script("describe objects") +
                        Script("select NOME, CHECKSUM from KUVSYS_SEGURANCA order by NOME") +
                        Script("select NOME from KUVSYS_USERCONF order by NOME") + Script("select NAME from KUVSYS_TABLES order by NAME") +
                        Script("select RELATORIOS_AGENDA, STATUS, INICIO from RELATORIOS_AGENDA order by 1") +
                        ReadFileBytes(folder_->Path() + "/mdmeta/quillomar.mdu");
    for (const char* folder : {"/files/apps", "/mdreports"}) state += NamesUnder(folder_->Path() + folder);
    return state;
  }
  // The names of the files and folders under folder, all the way down.
  static std::string NamesUnder(const std::string& folder) {
    std::string names;
    for (const std::string& name : ListFiles(folder, "*", ListKind::FilesAndDirectories))
      names += name + ";" + (DirectoryExists(folder + "/" + name) ? NamesUnder(folder + "/" + name) : "");
    return names;
  }

  // The long transaction, called in that session on a thread of its own.
  class TRunningCall {
   public:
    // Returns once the call runs: its row of the task list is then Row.
    TRunningCall(const std::string& key, const std::string& user) {
      test::SetSessionContext(key);  // the process's context, read when the call goes out
      thread_ = std::thread([this] {
        try {
          KuvCall(kLongMethod, {}, {}, address_);
        } catch (const std::exception& e) {
          error_ = e.what();
        }
      });
      for (int i = 0; i < 400 && Row.empty(); ++i) {
        Row = TaskRow(key, user);
        if (Row.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      EXPECT_FALSE(Row.empty()) << user << "'s call never ran";
    }
    ~TRunningCall() {
      if (thread_.joinable()) thread_.join();
    }
    // Its error text once it has ended.
    std::string Error() {
      thread_.join();
      return error_;
    }
    std::map<std::string, std::string> Row;

   private:
    std::thread thread_;
    std::string error_;
  };
  // The user's running call of the long transaction in the task list read
  // in that session, field by field; empty when there is none.
  static std::map<std::string, std::string> TaskRow(const std::string& key, const std::string& user) {
    test::SetSessionContext(key);
    std::unique_ptr<TkuvClientRecordset> rows = KuvCall("kuvsystem.tasks.list", {}, {}, address_);
    std::map<std::string, std::string> row;
    for (rows->First(); !rows->Eof() && row.empty(); rows->Next()) {
      if (rows->GetValue("METHOD").ToString() != kLongMethod || rows->GetValue("USER").ToString() != user) continue;
      for (int32_t f = 0; f < rows->FieldCount(); ++f) row[rows->FieldDef(f).Name()] = rows->GetValueByIndex(f).ToString();
    }
    return row;
  }

  static inline ScratchFolder* folder_ = nullptr;
  static inline TServeProcess* serve_ = nullptr;
  static inline std::string address_, ana_, admin_;
};

std::string Denied(const std::string& method) { return "Acesso negado: " + method + " exige o grupo ADMIN"; }

TEST_F(CallerRights, GuardedCallsAreRefusedToUsersAndGrantedToAdministrators) {
  Script("create table T_ACEITE (X integer)");
  Script("insert into KUVSYS_TABLES(NAME) values ('T_ACEITE')");
  const std::string rootKey = ReadFileBytes(folder_->Path() + "/kuvroot.key");
  const Variant none = Variant::Null();
  struct Case {
    std::string Method;
    std::vector<std::string> Names;
    std::vector<Variant> Values;
    std::string Refusal;  // to ana
    bool Succeeds;        // for admin; else any failure but a refusal
  };
  const Case cases[] = {
      {"kuvsystem.direct.passthrough", {"DATASOURCE", "SCRIPT"}, {Variant("QUILLOMAR"), Variant("update CLIENTE set NOME = 'x' where CLIENTE = 1")},
       Denied("DIRECT.PassThrough"), true},
      {"kuvsystem.dbmeta.droptable", {"DATASOURCE", "NAME"}, {Variant("QUILLOMAR"), Variant("T_ACEITE")}, Denied("DBMETA.DropTable"), true},
      {"kuvsystem.dbmeta.addoraltertable", {"DATASOURCE", "NAME"}, {Variant("QUILLOMAR"), Variant("KUVSYS_SEGURANCA")},
       Denied("DBMETA.AddOrAlterTable"), false},
      {"kuvsystem.mdmeta.write", {"OBJNAME", "DATA"}, {Variant("quillomar.mdu"), Variant("<root><cube/></root>")}, Denied("MDMETA.Write"), false},
      {"kuvsystem.files.updatelib", {"SOURCELIB", "DESTLIB"}, {Variant("novo.kuv"), Variant("servidor")}, Denied("FILES.UpdateLIb"), false},
      {"kuvsystem.files.writefile", {"FILENAME", "POSITION", "BUFFER", "NBYTES"},
       {Variant("apps\\novo.bpl"), Variant(0), Variant("MZ"), Variant(2)}, Denied("FILES.WriteFile"), true},
      {"kuvsystem.users.BuildRootAccessList", {"puk", "prk"}, {Variant(rootKey), Variant(kPrivateKeyText)},
       Denied("users.BuildRootAccessList"), false},
      {"kuvsystem.module.initialize", {}, {}, Denied("MODULE.Initialize"), false},
      {"kuvsystem.doc_models.installmodule", {"DOC_MODEL"}, {Variant(999999)}, Denied("DOC_MODELS.InstallModule"), false},
      {"kuvsystem.doc_models.uninstallmodule", {"DOC_MODEL"}, {Variant(999999)}, Denied("DOC_MODELS.UninstallModule"), false},
      {"kuvsystem.intfcust.save", {"name", "level"}, {Variant("quillomar.clientes.Lista"), Variant(0)},
       std::string("Acesso negado: personalização de outro usuário ou nível exige o grupo ADMIN"_w), false},
      {"kuvsystem.intfcust.save", {"name", "level"}, {Variant("quillomar.clientes.Lista"), Variant(1)},
       std::string("Acesso negado: personalização de outro usuário ou nível exige o grupo ADMIN"_w), false},
      {"quillomar.users.salvagrupo", {"NOME", "DATA", "CHECKSUM", "LOGIN", "GRUPO", "FUNCIONARIO"},
       {Variant("GROUP=aceite"), Variant("x"), Variant(1), none, none, none}, Denied("quillomar.users.salvagrupo"), true},
      {"quillomar.users.excluirnome", {"NOME"}, {Variant("GROUP=aceite")}, Denied("quillomar.users.excluirnome"), true},
      {"quillomar.users.salvaconf", {"NOME", "VALOR_G", "VALOR_S", "TIPO_V"}, {Variant("ACEITE\\K"), Variant("v"), none, Variant(1)},
       Denied("quillomar.users.salvaconf"), true},
      {"quillomar.users.carregaconf", {"NOME"}, {Variant("ACEITE\\K")}, Denied("quillomar.users.carregaconf"), true},
      {"quillomar.users.excluirconf", {"NOME"}, {Variant("ACEITE\\K")}, Denied("quillomar.users.excluirconf"), true},
  };
  const std::vector<std::pair<std::string, std::string>> forged = {{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}};
  for (const Case& c : cases) {
    const std::string before = State();
    EXPECT_EQ(Error(ana_, c.Method, c.Names, c.Values), c.Refusal) << c.Method;
    EXPECT_EQ(Error(ana_, c.Method, c.Names, c.Values, forged), c.Refusal) << c.Method << " with a forged context";
    EXPECT_EQ(State(), before) << c.Method;
    const std::string granted = Error(admin_, c.Method, c.Names, c.Values);
    if (c.Succeeds) EXPECT_EQ(granted, "") << c.Method;
    else EXPECT_EQ(granted.rfind("Acesso negado", 0), std::string::npos) << c.Method << ": " << granted;
  }
  EXPECT_EQ(Script("select count(*) from KUVSYS_TABLES where NAME = 'T_ACEITE'"), "0|\n");

  // Only other methods read the mail accounts' passwords and the users'
  // stored portal pages and preferences.
  for (const std::string& key : {ana_, admin_})
    for (const char* method : {"KUVSYSTEM.MESSENGER.GetConfig", "quillomar.pref_usuarios.BUSCARDADOS",
                               "QUILLOMAR.PREF_USUARIOS.CONSULTAR"})
      EXPECT_EQ(Error(key, method, {}, {}),
                "Acesso negado: " + std::string(method) + std::string(" só pode ser chamado por outro método"_w));
}

// Another user's running call or session: refused to a user (the call runs
// on), granted to an administrator; one's own, granted.
TEST_F(CallerRights, OnlyTheOwnerOrAnAdministratorCancelsACallOrASession) {
  struct Route {
    const char* Method;
    const char* Param;
    const char* Column;  // of the task list, the value the route is given
  };
  const Route routes[] = {{"kuvsystem.tasks.cancel", "REQUESTID", "REQUESTID"},
                          {"kuvsystem.sessions.cancel", "SESSIONKEY", "SESSION"}};
  const std::string onlyOwner("Somente o usuário da tarefa ou um administrador pode cancelá-la"_w);
  const std::string cancelled("Execução cancelada"_w);
  const std::vector<std::pair<std::string, std::string>> forged = {{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}};
  for (const Route& r : routes) {
    const std::string adminKey = Login("admin", test::kTestUsers[2].Password);
    TRunningCall adminCall(adminKey, "admin");
    const Variant adminTarget(adminCall.Row[r.Column]);
    EXPECT_EQ(Error(ana_, r.Method, {r.Param}, {adminTarget}), onlyOwner) << r.Method;
    EXPECT_EQ(Error(ana_, r.Method, {r.Param}, {adminTarget}, forged), onlyOwner) << r.Method << " with a forged context";
    EXPECT_EQ(TaskRow(adminKey, "admin"), adminCall.Row) << r.Method << ": admin's call runs on";

    const std::string anaKey = Login("ana", test::kTestUsers[0].Password);
    TRunningCall anaCall(anaKey, "ana");
    EXPECT_EQ(Error(admin_, r.Method, {r.Param}, {Variant(anaCall.Row[r.Column])}), "") << r.Method;
    EXPECT_EQ(anaCall.Error(), cancelled) << r.Method;

    EXPECT_EQ(Error(adminKey, r.Method, {r.Param}, {adminTarget}), "") << r.Method;
    EXPECT_EQ(adminCall.Error(), cancelled) << r.Method;
  }
}

// A program that logs its users in itself, with the user list over the
// security storage, reads their records as the user it logs in: ana's
// client may read admin's record only once it is logged in as admin.
TEST_F(CallerRights, AUserListLoginLogsTheClientInAsThatUser) {
  const TkuvClientSettings before = TkuvClientCfg::Settings();
  TkuvClientSettings settings = before;
  settings.ForceAddress = address_;  // the storage's calls find this server
  TkuvClientCfg::SetSettings(settings);
  // The client's program folder holds the interface library of the storage's transactions.
  const std::string client = folder_->Path() + "/cliente";
  ForceDirectories(client);
  WriteFileAtomic(client + "/quillomar.kuv", ReadFileBytes(Programs() + "quillomar.kuv"));
  const TProgramPathScope programPath(client + "/cliente");
  test::LogClientInAs(test::kTestUsers[0]);
  test::SetSessionContext({});  // the client's own session
  TkuvStorage storage;
  TUserList list;
  list.SetStorage(&storage);
  TPublicKey root;
  StrToPublicKey(ReadFileBytes(folder_->Path() + "/kuvroot.key"), root);
  list.SetRootKey(root);
  EXPECT_EQ(list.Login("admin", test::kTestUsers[2].Password, 0)->Name(), "admin");
  EXPECT_EQ(TkuvClientCfg::Settings().User, "admin");
  const auto asClient = [] {  // an administrator's call in the client's own session
    return Error({}, "kuvsystem.direct.passthrough", {"DATASOURCE", "SCRIPT"},
                 {Variant("QUILLOMAR"), Variant("select count(*) from CLIENTE")});
  };
  EXPECT_EQ(asClient(), "") << "the client's calls go as admin";
  try {
    list.Login("ana", "senha-errada-2718", 0);
    ADD_FAILURE() << "a wrong password logged in";
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(test::kFailedLoginText)) << e.what();  // the storage names its call
  }
  EXPECT_EQ(TkuvClientCfg::Settings().User, "admin") << "a failed login keeps the client's user";
  EXPECT_EQ(asClient(), "");
  test::LogClientInAs(test::kTestUsers[0]);
  TkuvClientCfg::SetSettings(before);
}

// An administrator's "FILES.UpdateLIb" reaches nothing outside "files/":
// a path out, a link out and a FIFO planted there are refused with their
// reason, nothing outside changes, and the server serves on.
TEST_F(CallerRights, AnAdministratorsLibraryUpdateStaysInsideTheFilesFolder) {
  const std::string files = folder_->Path() + "/files";
  ScratchFolder outside;
  WriteFileAtomic(outside / "fora.kuv", "fora");
  const std::string library = ReadFileBytes(folder_->Path() + "/aceite.kuv");
  ForceDirectories(files);
  ASSERT_EQ(symlink((outside / "fora.kuv").c_str(), (files + "/link.kuv").c_str()), 0);
  ASSERT_EQ(mkfifo((files + "/fila.kuv").c_str(), 0600), 0);
  const std::pair<const char*, std::string> cases[] = {
      {"../aceite.kuv", "Unsafe path"},
      {"/etc/passwd", "Unsafe path"},
      {"link.kuv", "Unsafe path"},
      {"fila.kuv", std::string("Não foi possível acessar arquivo"_w)},
  };
  for (const auto& [source, error] : cases) {
    const std::string got = Error(admin_, "kuvsystem.files.updatelib", {"SOURCELIB", "DESTLIB", "DELSOURCE"},
                                  {Variant(source), Variant("aceite"), Variant(true)});
    EXPECT_NE(got.find(error), std::string::npos) << source << ": " << got;
  }
  std::remove((files + "/link.kuv").c_str());
  std::remove((files + "/fila.kuv").c_str());  // later tests read the folder
  EXPECT_EQ(ReadFileBytes(outside / "fora.kuv"), "fora");
  EXPECT_EQ(ReadFileBytes(folder_->Path() + "/aceite.kuv"), library);
  EXPECT_NE(Rows(admin_, "kuvsystem.system.now", {}, {}), "");
}

// Every file under folder, as one text.
std::string FilesUnder(const std::string& folder) {
  std::string text;
  for (const std::string& name : ListFiles(folder, "*", ListKind::FilesAndDirectories)) {
    const std::string path = folder + "/" + name;
    text += DirectoryExists(path) ? FilesUnder(path) : ReadFileBytes(path);
  }
  return text;
}

// A query that calls literal() hands raw SQL to the database: it runs only
// for the pass-through group, however the caller names itself; a plain
// query runs for anyone, over the data source its universe names.
TEST_F(CallerRights, RawSqlInAServerQueryNeedsThePassThroughGroup) {
  const std::vector<std::string> names = {"UNIVERSE", "QUERY", "CONDITIONS"};
  const auto query = [](const std::string& text, const std::string& conditions = "") {
    return std::vector<Variant>{Variant("quillomar!amostra.mdu"), Variant(text), Variant(conditions)};
  };
  const std::string plain = "select cliente.uf, count(venda.venda) where cliente.uf = 'SP'";
  const std::string expected = Script(
      "select c.UF, count(v.VENDA) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada' "
      "and c.UF = 'SP' group by c.UF");
  ASSERT_NE(expected, "");
  for (const std::string& key : {ana_, admin_})
    EXPECT_EQ(Rows(key, "kuvsystem.mdquery.execute", names, query(plain)), expected);
  const std::string raw = "select cliente.uf, count(venda.venda) where cliente.uf = literal(\"upper('sp')\")";
  const std::vector<std::vector<Variant>> rawForms = {query(raw), query("select cliente.uf, count(venda.venda)",
                                                                        "cliente.uf = LITERAL(\"upper('sp')\")")};
  const std::vector<std::pair<std::string, std::string>> forged = {{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}};
  for (const auto& values : rawForms) {
    EXPECT_EQ(Error(ana_, "kuvsystem.mdquery.execute", names, values), Denied("literal()"));
    EXPECT_EQ(Error(ana_, "kuvsystem.mdquery.execute", names, values, forged), Denied("literal()"));
    EXPECT_EQ(Rows(admin_, "kuvsystem.mdquery.execute", names, values), expected);
  }
}

TEST_F(CallerRights, NoSecretReachesTheTraceFolderOrTheJournal) {
  const std::string rootKey = ReadFileBytes(folder_->Path() + "/kuvroot.key");
  Error(admin_, "kuvsystem.users.BuildRootAccessList", {"puk", "prk"}, {Variant(rootKey), Variant(kPrivateKeyText)});
  const std::string wrong = "senha-errada-31415";
  try {
    Login("ana", wrong);
    ADD_FAILURE() << "a wrong password logged in";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), test::kFailedLoginText);
  }
  std::string journal = Rows(admin_, "kuvsystem.users.translogquery", {"STARTDATE", "ENDDATE"}, {Variant(0), Variant(0)});
  ASSERT_NE(journal.find("BuildRootAccessList"), std::string::npos) << journal;
  const std::string traces = FilesUnder(folder_->Path() + "/trace");
  // The key text is "p;g;y;x;": x is the signing exponent.
  std::vector<std::string> numbers;
  for (size_t start = 0, end; (end = rootKey.find(';', start)) != std::string::npos; start = end + 1)
    numbers.push_back(rootKey.substr(start, end - start));
  ASSERT_EQ(numbers.size(), 4u);
  const std::string exponent = numbers[3];
  for (const std::string& secret : {rootKey, exponent, std::string(kPrivateKeyText), wrong, test::kTestUsers[0].Password,
                                    test::kTestUsers[2].Password, ana_, admin_}) {
    EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
    EXPECT_EQ(traces.find(secret), std::string::npos) << secret;
  }
}

// A transaction's parameter row of these values, saved as
// "EXTENSIONS.EXECUTE" takes it: the definitions come from the interface
// libraries beside kuvhost.
std::string ParamsData(const std::string& transaction, const std::vector<std::string>& names,
                       const std::vector<Variant>& values) {
  std::unique_ptr<TkuvRecordset> params = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  {
    TProgramPathScope programPath(KUVHOST_PATH);
    params->SetDefinitionName(transaction);
  }
  params->Append();
  for (size_t i = 0; i < names.size(); ++i) params->SetValue(names[i], values[i]);
  params->PostNew();
  return params->GetAsString();
}

// Every door through which a method calls another on its caller's behalf:
// ana is refused with the text of the call made directly, and nothing
// changes; admin passes the door and gets what the rules give admin (an
// internal transaction is refused to every caller).
TEST_F(CallerRights, CallsMadeOnTheCallersBehalfAreCheckedAsTheCallersOwn) {
  struct Call {
    std::string Method;
    std::vector<std::string> Names;
    std::vector<Variant> Values;
  };
  const auto extension = [](const Call& call) {
    return Call{"kuvsystem.extensions.execute", {"TRANSACTION", "PARAMS_DATA"},
                {Variant(call.Method), Variant(ParamsData(call.Method, call.Names, call.Values))}};
  };
  const auto passThrough = [](const std::string& script) {
    return Call{"kuvsystem.direct.passthrough", {"DATASOURCE", "SCRIPT"}, {Variant("QUILLOMAR"), Variant(script)}};
  };
  const std::string internal(" só pode ser chamado por outro método"_w);
  struct Door {
    Call Through;
    Call Direct;  // the call behind the door, made directly; the door itself when it has its own rule
    std::string Refusal;               // to ana, both ways
    std::optional<std::string> Admin;  // admin's answer through the door; none: anything but a refusal
  };
  const Call carregaGrupo{"quillomar.users.carregagrupo", {"NOME"}, {Variant("USER=admin%")}};
  const Call lerDados{"quillomar.relatorios_agenda.lerdados", {"RELATORIOS_PROC", "RELATORIOS_AGENDA"}, {Variant(1), Variant(1)}};
  const Call iniciar{"quillomar.relatorios_agenda.iniciar", {"RELATORIOS_AGENDA"}, {Variant(1)}};
  const Call writeFile{"kuvsystem.FILES.WriteFile", {"FILENAME", "POSITION", "BUFFER", "NBYTES", "COMPBYTES", "COMPRESS"},
                       {Variant("apps\\probe.txt"), Variant(0), Variant("MZ"), Variant(2), Variant(0), Variant(0)}};
  const Call literalQuery{"kuvsystem.mdquery.execute", {"UNIVERSE", "QUERY", "CONDITIONS"},
                          {Variant("quillomar!amostra.mdu"), Variant("select cliente.uf, faturamento"), Variant(kLiteralCondition)}};
  const Call cube{"kuvreports.reports.process", {"CATALOG_GUID"}, {Variant(kLiteralCube)}};
  const Call schedules{"kuvreports.reports.processschedule", {}, {}};
  const std::string callingInternal = "#call quillomar.relatorios_agenda.lerdados(RELATORIOS_PROC=1, RELATORIOS_AGENDA=1)";
  const std::string lerDadosRefusal = "Acesso negado: " + lerDados.Method + internal;
  const std::string iniciarRefusal = "Acesso negado: " + iniciar.Method + internal;
  const Door doors[] = {
      {extension(carregaGrupo), carregaGrupo, Denied(carregaGrupo.Method), ""},
      {extension(lerDados), lerDados, lerDadosRefusal, lerDadosRefusal},
      {extension(iniciar), iniciar, iniciarRefusal, iniciarRefusal},
      {extension(writeFile), writeFile, Denied("FILES.WriteFile"), std::nullopt},
      // The script's error names the statement that failed.
      {passThrough(callingInternal), passThrough(callingInternal), Denied("DIRECT.PassThrough"),
       lerDadosRefusal + " " + callingInternal},
      {passThrough("#call quillomar.users.carregagrupo(NOME='USER=ana')"), passThrough("select 1 from RDB$DATABASE"),
       Denied("DIRECT.PassThrough"), ""},
      {cube, literalQuery, Denied("literal()"), ""},
      {schedules, schedules, "Acesso negado: reports.processschedule", std::nullopt},
  };
  const std::vector<std::pair<std::string, std::string>> forged = {{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}};
  for (const Door& d : doors) {
    const std::string& door = d.Through.Method;
    const std::string before = State();
    EXPECT_EQ(Error(ana_, d.Direct.Method, d.Direct.Names, d.Direct.Values), d.Refusal) << door << ": " << d.Direct.Method;
    EXPECT_EQ(Error(ana_, door, d.Through.Names, d.Through.Values), d.Refusal) << door << " to " << d.Direct.Method;
    EXPECT_EQ(Error(ana_, door, d.Through.Names, d.Through.Values, forged), d.Refusal) << door << " with a forged context";
    EXPECT_EQ(State(), before) << door << " to " << d.Direct.Method;
    const std::string granted = Error(admin_, door, d.Through.Names, d.Through.Values);
    if (d.Admin) EXPECT_EQ(granted, *d.Admin) << door << " to " << d.Direct.Method;
    else EXPECT_EQ(granted.rfind("Acesso negado", 0), std::string::npos) << door << ": " << granted;
    EXPECT_EQ(granted.find(std::string("Implementação do método"_w)), std::string::npos) << granted;  // registered
  }
  // What admin's calls through the doors did, which ana's could not.
  EXPECT_EQ(ReadFileBytes(folder_->Path() + "/files/apps/probe.txt"), "MZ");

  // Every method that calls another by a name from its input has a door here.
  for (const char* method : kCallerNamedCallMethods) {
    bool found = false;
    for (const Door& d : doors) found = found || AnsiSameText(d.Through.Method, method);
    EXPECT_TRUE(found) << method << " calls on its caller's behalf and has no door in this table";
  }
}

}  // namespace
}  // namespace kuv
