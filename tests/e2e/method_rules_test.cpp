// Every method a served host answers has a written rule: the table of
// docs/host-and-logins.md names every method that the system and reports
// libraries register, every transaction of the interface libraries beside
// kuvhost and the calls the host answers itself, and nothing else. Each row,
// called over `kuvhost serve` as ana with admin's names and keys in every
// parameter, is refused where its rule refuses her, answers her nothing of
// admin's, and changes nothing of his.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "host/host_methods.h"
#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/session_context.h"
#include "tests/e2e/session_calls_for_tests.h"

namespace kuv {
namespace {

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

// What a shell command printed on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of the rules table: the name a caller calls, upper-cased, and its rule.
std::map<std::string, std::string> RulesTable() {
  std::map<std::string, std::string> rules;
  for (const std::string& line : Lines(ReadFileBytes(RULES_DOC))) {
    if (!line.starts_with("| `")) continue;
    const size_t end = line.find('`', 3), bar = line.find('|', end), next = line.find('|', bar + 1);
    rules[AnsiUpperCase(line.substr(3, end - 3))] = Trim(line.substr(bar + 1, next - bar - 1));
  }
  return rules;
}

// The names a method library registers, as the host's log of unknown
// methods lists them, each after the library's name.
std::vector<std::string> RegisteredNames(const std::string& library, const std::string& path) {
  ScratchFolder folder;
  std::system(("env KUV_PROGRAM_PATH=" + folder / "broker" + " ASAN_OPTIONS=detect_leaks=0 " + KUVHOST_PATH + " --lib " +
               path + " call " + library + ".sem.regra >/dev/null 2>&1")
                  .c_str());
  std::vector<std::string> names;
  const std::string trace = folder / "trace";
  for (const std::string& file : ListFiles(trace, "*METHOD_NOT_FOUND*"))
    for (const std::string& line : Lines(ReadFileBytes(trace + "/" + file)))
      if (!Trim(line).empty()) names.push_back(library + "." + line.substr(line.rfind(' ') + 1));
  return names;
}

// An interface of a library beside kuvhost: its parameters (name and type
// letter) and whether it is a transaction (it has a script).
struct TInterface {
  std::vector<std::pair<std::string, char>> Params;
  bool Transaction = false;
};

// Every interface of the libraries beside kuvhost, by "library.name" upper-cased.
std::map<std::string, TInterface> Interfaces() {
  std::map<std::string, TInterface> interfaces;
  for (const std::string& file : ListFiles(Programs(), "*.kuv")) {
    const std::string library = file.substr(0, file.size() - 4);
    TInterface* current = nullptr;
    for (const std::string& line : Lines(Output(std::string(KUVINTF_PATH) + " dump '" + Programs() + file + "'"))) {
      std::istringstream words(line);
      std::string word, name, type;
      words >> word >> name >> type;
      if (word == "interface") current = &interfaces[AnsiUpperCase(library + "." + name)];
      else if (current && word == "param") current->Params.push_back({name, type.empty() ? 'A' : type[0]});
      else if (current && word == "script") current->Transaction = true;
    }
  }
  return interfaces;
}

bool IsHostCall(const std::string& name) {
  return AnsiSameText(name, kLoginMethod) || AnsiSameText(name, kChangePasswordMethod) || FindHostMethod(name);
}

// The libraries' registrations, their transactions and the host's own
// calls are the table's rows, neither more nor fewer.
TEST(MethodRulesTable, TheTableNamesEveryRegisteredMethodAndTransactionAndNothingElse) {
  const std::map<std::string, std::string> rules = RulesTable();
  std::set<std::string> answered;
  for (const auto& [library, path] : {std::pair<std::string, std::string>{"kuvsystem", KUVSYSTEM_PATH},
                                      std::pair<std::string, std::string>{"kuvreports", KUVREPORTS_PATH}}) {
    const std::vector<std::string> names = RegisteredNames(library, path);
    EXPECT_GT(names.size(), 10u) << library;
    for (const std::string& name : names) answered.insert(AnsiUpperCase(name));
  }
  for (const auto& [name, interface] : Interfaces())
    if (interface.Transaction) answered.insert(name);
  for (const std::string& name : answered) EXPECT_TRUE(rules.contains(name)) << name << " has no rule in the table";
  const std::set<std::string> known = {"open", "own rows", "group", "ADMIN", "internal"};
  for (const auto& [name, rule] : rules) {
    EXPECT_TRUE(answered.contains(name) || IsHostCall(name)) << name << " is in the table but nothing answers it";
    EXPECT_TRUE(known.contains(rule)) << name << ": " << rule;
  }
}

constexpr const char* kSecret = "SEGREDO-ADMIN";

class MethodRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    const std::string folder = folder_->Path();
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=50\r\n[SERVER]\r\nPORT=0\r\n");
    for (const std::string& file : ListFiles(Programs(), "*.kuv"))
      WriteFileAtomic(folder + "/" + file, ReadFileBytes(Programs() + file));
    for (const char* sub : {"schema", "mdmeta"}) {
      ForceDirectories(folder + "/" + sub);
      for (const std::string& file : ListFiles(Programs() + sub, "*"))
        WriteFileAtomic(folder + "/" + sub + "/" + file, ReadFileBytes(Programs() + sub + "/" + file));
    }
    serve_ = new TServeProcess(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + KUVREPORTS_PATH, folder);
    address_ = serve_->Address();
    ASSERT_NE(address_, "") << ReadFileBytes(folder + "/serve.err");
    admin_ = test::LoginAt(address_, "admin", test::kTestUsers[2].Password, std::string(kSecret) + "-PC");
    ana_ = test::LoginAt(address_, "ana", test::kTestUsers[0].Password);
  }
  static void TearDownTestSuite() {
    delete serve_;
    delete folder_;
  }

  // The rows a call answered, fields joined by "|", or its error text.
  struct TAnswer {
    std::string Rows, Error;
  };
  static TAnswer Call(const std::string& key, const std::string& method, const std::vector<std::string>& names,
                      const std::vector<Variant>& values) {
    try {
      return {test::RowsIn(address_, key, method, names, values), ""};
    } catch (const std::exception& e) {
      return {"", e.what()};
    }
  }
  static std::string AdminRows(const std::string& method, const std::vector<std::string>& names,
                               const std::vector<Variant>& values) {
    const TAnswer answer = Call(admin_, method, names, values);
    EXPECT_EQ(answer.Error, "") << method;
    return answer.Rows;
  }
  static std::string Script(const std::string& script) {
    return AdminRows("kuvsystem.direct.passthrough", {"DATASOURCE", "SCRIPT"}, {Variant("QUILLOMAR"), Variant(script)});
  }

  // admin's own things, each with the secret in it: an upload, a key of his
  // settings area, a request in the journal, a report in the catalogue of
  // his group, and his session (its workstation).
  static void MakeAdminsThings() {
    upload_ = Lines(AdminRows("kuvsystem.files.writefile", {"POSITION", "BUFFER", "NBYTES"},
                              {Variant(0), Variant(std::string(kSecret) + "-ARQUIVO"), Variant(21)}))
                  .at(0);
    upload_ = upload_.substr(upload_.find('|') + 1);
    upload_.pop_back();  // the last "|"
    AdminRows("kuvsystem.intfcust.writekey", {"level", "key", "text"},
              {Variant(2), Variant("GRADE\\PEDIDOS"), Variant(std::string(kSecret) + "-CHAVE")});
    AdminRows("kuvsystem.system.now", {"MARCA"}, {Variant(std::string(kSecret) + "-DIARIO")});
    for (const std::string& line : Lines(AdminRows("kuvsystem.sessions.list", {}, {})))
      if (line.find(std::string(kSecret) + "-PC") != std::string::npos) adminSession_ = line.substr(0, line.find('|'));
    AdminRows("quillomar.catalogo_relatorios.inserir", {"NOME", "CATEGORIA", "GUID", "DADOS", "TIPO"},
              {Variant("Relatório do admin"_w), Variant("ADMIN"), Variant(kAdminReport), Variant("<definition/>"),
               Variant("report")});
  }
  // What admin reads of his own things, and the stores nobody but ADMIN writes.
  static std::string AdminsView() {
    return AdminRows("kuvsystem.files.readfile", {"FILENAME", "POSITION", "NBYTES"},
                     {Variant(upload_), Variant(0), Variant(100)}) +
           AdminRows("kuvsystem.intfcust.readkey", {"level", "key"}, {Variant(2), Variant("GRADE\\PEDIDOS")}) +
           std::to_string(AdminRows("kuvsystem.sessions.list", {}, {}).find(std::string(kSecret) + "-PC") != std::string::npos) +
           std::to_string(AdminRows("kuvsystem.users.translogquery", {"USERNAME"}, {Variant("admin")}).find(
                              std::string(kSecret) + "-DIARIO") != std::string::npos) +
           Script(std::string("select NOME, DADOS, GRUPO_USUARIO from CATALOGO_RELATORIOS where GUID = '") + kAdminReport + "'") +
           Script("select NOME, CHECKSUM from KUVSYS_SEGURANCA order by NOME") +
           Script("select NOME from KUVSYS_USERCONF order by NOME") + Script("select NAME from KUVSYS_TABLES order by NAME") +
           Script("describe objects");
  }

  // The value of a parameter that names admin's things where it can: his
  // name, group, session, upload (all of it) and report; else a plain value
  // of its type.
  static Variant AdminsValue(const std::string& name, char type) {
    const std::string upper = AnsiUpperCase(name);
    if (upper == "FILENAME") return Variant(upload_);
    if (upper == "POSITION") return Variant(0);  // the whole upload
    if (upper == "NBYTES") return Variant(1000);
    if (upper.find("GUID") != std::string::npos) return Variant(kAdminReport);
    if (upper.find("SESSION") != std::string::npos) return Variant(adminSession_);
    if (upper == "NOME" || upper == "PADRAO") return Variant("USER=admin;GROUP=root\\ADMIN");
    if (upper.find("GRUPO") != std::string::npos || upper.find("GROUP") != std::string::npos) return Variant("ADMIN");
    switch (type) {
      case 'N':
        return Variant(1);
      case 'B':
        return Variant(false);
      case 'R':
      case 'D':
        return Variant::Null();
      default:
        return Variant("admin");
    }
  }

  static constexpr const char* kAdminReport = "{5A1D3C20-7B4E-4F61-9D82-3E4F5A6B7C8D}";
  static inline ScratchFolder* folder_ = nullptr;
  static inline TServeProcess* serve_ = nullptr;
  static inline std::string address_, ana_, admin_, adminSession_, upload_;
};

TEST_F(MethodRules, EachMethodCalledWithAdminsNamesRefusesAnaWhereItsRuleSaysAndLeavesAdminsThingsAlone) {
  MakeAdminsThings();
  const std::string before = AdminsView();
  ASSERT_NE(before.find(std::string(kSecret) + "-ARQUIVO"), std::string::npos) << before;
  const std::map<std::string, TInterface> interfaces = Interfaces();
  const std::string invalidSession(kInvalidSessionText);
  for (const auto& [method, rule] : RulesTable()) {
    std::vector<std::string> names;
    std::vector<Variant> values;
    if (auto found = interfaces.find(method); found != interfaces.end())
      for (const auto& [name, type] : found->second.Params) {
        names.push_back(name);
        values.push_back(AdminsValue(name, type));
      }
    TAnswer answer = Call(ana_, method, names, values);
    if (answer.Error == invalidSession) {  // her own logout ended her session
      ana_ = test::LoginAt(address_, "ana", test::kTestUsers[0].Password);
      answer = Call(ana_, method, names, values);
    }
    if (rule == "ADMIN" || rule == "group" || rule == "internal") {
      EXPECT_EQ(answer.Error.rfind("Acesso negado", 0), 0u) << method << " (" << rule << "): " << answer.Error;
    }
    EXPECT_EQ(answer.Rows.find(kSecret), std::string::npos) << method << " answered admin's: " << answer.Rows;
    EXPECT_EQ(answer.Error.find(admin_), std::string::npos) << method;
  }
  EXPECT_EQ(AdminsView(), before);
}

}  // namespace
}  // namespace kuv
