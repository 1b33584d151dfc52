// kuvhost end to end: loads the test libraries and calls their methods.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/shared_memory.h"
#include "platform/values/date_time.h"
#include "tests/e2e/mdq_corpus.h"

using namespace kuv;

namespace {

struct HostRun {
  int code = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class KuvHost : public ::testing::Test {
 protected:
  // A program folder of the test's own: its settings keep the sample small,
  // and the sample interface library stands beside the program.
  void SetUp() override {
    char tmpl[] = "/tmp/kuv-e2e-XXXXXX";
    folder_ = mkdtemp(tmpl);
    WriteFileAtomic(folder_ + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n");
    WriteFileAtomic(folder_ + "/quillomar.kuv", ReadFileBytes(SAMPLE_LIBRARY_PATH));
  }

  // The system tables' schema files beside the program, as installed.
  void InstallSchema() {
    ASSERT_TRUE(ForceDirectories(folder_ + "/schema"));
    for (const std::string& file : ListFiles(SCHEMA_FOLDER, "*.sql"))
      WriteFileAtomic(folder_ + "/schema/" + file, ReadFileBytes(std::string(SCHEMA_FOLDER) + "/" + file));
  }

  // Runs kuvhost with its program folder (and so its trace folder) in the test's own folder.
  HostRun Host(const std::string& args) {
    std::string cmd = "KUV_PROGRAM_PATH=" + folder_ + "/broker " + KUVHOST_PATH + " " + args + " >" + folder_ +
                      "/out 2>" + folder_ + "/err";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder_ + "/out"), Slurp(folder_ + "/err")};
  }
  HostRun Test(const std::string& args) { return Host(std::string("--lib ") + TESTLIB_PATH + " " + args); }
  std::string Trace(const std::string& name) { return Slurp(folder_ + "/trace/" + name); }

  std::string folder_;
};

}  // namespace

TEST_F(KuvHost, CallsARegisteredMethodWithTypedValues) {
  HostRun r = Test("call test.echo CLIENTE=Açaí QTD=12 PRECO=12.5 DIA=2026-12-13 CODIGO=\"'0042'\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("CLIENTE | QTD | PRECO | DIA        | CODIGO | USER"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Açaí    | 12  | 12.5  | 13/12/2026 | 0042   | kuvhost"), std::string::npos) << r.out;
  // The host ran the library's shutdown routine, which logs.
  EXPECT_NE(Trace("brokerTESTLIB_" + FormatDateTime("yymmdd_hh", Now()) + ".txt").find(" shutdown\r\n"),
            std::string::npos);
}

TEST_F(KuvHost, FirstRegistrationWinsAcrossLetterCases) {
  HostRun r = Test("call TEST.ECHO A=1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("WRONG"), std::string::npos);
}

TEST_F(KuvHost, UnregisteredNameFailsWithTextTwoAndIsLogged) {
  HostRun r = Test("call nada.aqui");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Implementação do método nada.aqui não encontrada (2)\n");
  std::string log = Trace("brokerMETHOD_NOT_FOUND_" + FormatDateTime("yymmdd_hh", Now()) + ".txt");
  for (const char* name : {"test.command", "test.echo", "test.log", "test.nested", "test.raise", "test.whoami"})
    EXPECT_NE(log.find(std::string(name) + "\r\n"), std::string::npos) << name;
}

TEST_F(KuvHost, LibraryWithoutMethodsGivesTextOne) {
  HostRun r = Host(std::string("--lib ") + EMPTYLIB_PATH + " call test.echo");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Implementação do método test.echo não encontrada (1)\n");
}

TEST_F(KuvHost, AsksEachLibraryInTurn) {
  HostRun r = Host(std::string("--lib ") + EMPTYLIB_PATH + " --lib " + TESTLIB_PATH + " call test.echo X=1");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(KuvHost, LongErrorTextsArriveCut) {
  HostRun r = Test("call test.raise MESSAGE=abcd COUNT=5000");  // 20,000 characters
  EXPECT_EQ(r.code, 1);
  std::string full;
  for (int i = 0; i < 5000; ++i) full += "abcd";
  EXPECT_EQ(r.err, full.substr(0, 10239) + "\n");
}

TEST_F(KuvHost, NestedCallGetsItsOuterContextBack) {
  HostRun r = Test("call test.nested");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("test.whoami  | True             | test.nested"), std::string::npos) << r.out;
}

TEST_F(KuvHost, MethodsSeeTheServerThroughTheBridge) {
  HostRun r = Test("call test.whoami");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("test.whoami | True"), std::string::npos) << r.out;
}

TEST_F(KuvHost, CallsHandedToALibrarysMainThreadRunInTheHostsMainLoop) {
  HostRun r = Test("call test.mainthread");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("MAIN_THREAD | PROCESS_MAIN_THREAD | OTHER_THREAD"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("True        | True                | True"), std::string::npos) << r.out;
}

TEST_F(KuvHost, TransactionsReturnTheirRowsFromTheDatabase) {
  HostRun list = Host("call quillomar.clientes.Lista");
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("CLIENTE | NOME"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("(20 rows)"), std::string::npos) << list.out;
  HostRun one = Host("call quillomar.clientes.Le CLIENTE=3");
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_NE(one.out.find("(1 rows)"), std::string::npos);
  HostRun nested = Host("call quillomar.vendas.ResumoCliente CLIENTE=3");  // its script runs "#call"
  ASSERT_EQ(nested.code, 0) << nested.err;
  EXPECT_NE(nested.out.find("(1 rows)"), std::string::npos);
}

TEST_F(KuvHost, LibraryMethodRunsACallOnTheBusinessDatabaseCommand) {
  // The method's count and total of one customer's sales agree with the transaction's rows.
  HostRun method = Test("call test.vendas CLIENTE=7");
  ASSERT_EQ(method.code, 0) << method.err;
  HostRun rows = Host("call quillomar.vendas.PorCliente CLIENTE=7");
  ASSERT_EQ(rows.code, 0) << rows.err;
  size_t open = rows.out.rfind('('), close = rows.out.find(" rows)", open);
  std::string count = rows.out.substr(open + 1, close - open - 1);
  EXPECT_NE(method.out.find("\n" + count + " "), std::string::npos) << method.out << rows.out;
}

TEST_F(KuvHost, LibrariesCallEachOtherAndTransactionsInProcess) {
  std::string libs = std::string("--lib ") + TESTLIB_PATH + " --lib " + TESTLIB2_PATH;
  HostRun twice = Host(libs + " call test.callother N=21");  // first library -> second
  ASSERT_EQ(twice.code, 0) << twice.err;
  EXPECT_NE(twice.out.find("\n42"), std::string::npos) << twice.out;
  HostRun echo = Host(libs + " call outra.eco TEXTO=Olá");  // second library -> first
  ASSERT_EQ(echo.code, 0) << echo.err;
  EXPECT_NE(echo.out.find("\nOlá"), std::string::npos) << echo.out;
  HostRun rows = Host(libs + " call outra.clientes");  // a library -> a business transaction
  ASSERT_EQ(rows.code, 0) << rows.err;
  EXPECT_NE(rows.out.find("\n20 "), std::string::npos) << rows.out;
  EXPECT_EQ(rows.err, "");
}

TEST_F(KuvHost, AViewInsideTheServerHasItsRowsWhenOpenReturns) {
  HostRun r = Test("call test.view TRANSACTION=quillomar.clientes.Lista");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ROWS | NOME"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n20 "), std::string::npos) << r.out;
}

TEST_F(KuvHost, NewRowsetsHaveTheirRecordTypesFields) {
  HostRun r = Test("call test.newrowset TIPO=quillomar.clientes.Lista VALOR=77");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("CLIENTE | NOME | CIDADE | UF"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n77 "), std::string::npos) << r.out;
  EXPECT_NE(Test("call test.newrowset TIPO=quillomar.clientes.Nada VALOR=1").err.find("clientes.Nada"),
            std::string::npos);
}

TEST_F(KuvHost, BoundParametersAreStoredVerbatim) {
  const std::string name = "O'Brien'); delete from CLIENTE; --";
  HostRun insert = Host("call quillomar.clientes.Insere CLIENTE=9001 \"NOME=" + name + "\" CIDADE=Natal UF=RN");
  ASSERT_EQ(insert.code, 0) << insert.err;
  HostRun read = Host("call quillomar.clientes.Le CLIENTE=9001");
  EXPECT_NE(read.out.find(name), std::string::npos) << read.out;
  EXPECT_NE(Host("call quillomar.clientes.Lista").out.find("(21 rows)"), std::string::npos);
}

TEST_F(KuvHost, FailuresGiveClearTextsAndLeaveTheDatabaseUnchanged) {
  HostRun script = Host("script QUILLOMAR \"insert into CLIENTE (CLIENTE, NOME) values (9100, 'X'); "
                        "select NADA from NAOEXISTE\"");
  EXPECT_EQ(script.code, 1);
  EXPECT_NE(script.err.find("select NADA from NAOEXISTE"), std::string::npos) << script.err;
  EXPECT_NE(Host("script QUILLOMAR \"select count(*) as N from CLIENTE where CLIENTE = 9100\"").out.find("\n0\n"),
            std::string::npos);
  HostRun unknownSource = Host("script NADA \"select 1 from DUAL\"");
  EXPECT_EQ(unknownSource.err, "Fonte de dados não configurada: NADA\n");
  HostRun unknownTransaction = Host("call quillomar.clientes.Nada");
  EXPECT_EQ(unknownTransaction.code, 1);
  EXPECT_EQ(unknownTransaction.err, "Implementação do método quillomar.clientes.Nada não encontrada (2)\n");
  HostRun wrongType = Host("call quillomar.clientes.Le CLIENTE=abc");
  EXPECT_EQ(wrongType.code, 1);
  EXPECT_NE(wrongType.err.find("CLIENTE = :CLIENTE"), std::string::npos) << wrongType.err;
}

TEST_F(KuvHost, ACommandLineScriptRunsAsARequestSoItsCallsWork) {
  HostRun r = Test("--user maria script QUILLOMAR \"#call test.echo(A=1)\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1 | maria"), std::string::npos) << r.out;
}

TEST_F(KuvHost, TheInstalledSystemTablesAreMadeAtTheFirstAttachment) {
  InstallSchema();
  HostRun r = Host("script QUILLOMAR \"select count(*) as N from KUVSYS_CLASS\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("(1 rows)"), std::string::npos) << r.out;  // the table is there, empty
}

TEST_F(KuvHost, ALibrarysExpressionsReachItsBaseFunctions) {
  HostRun r = Test("call test.expr EXPR=\"extenso(1.5)\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("um real e cinquenta centavos"), std::string::npos) << r.out;
}

TEST_F(KuvHost, CancelledCallStops) {
  HostRun r = Test("call test.cancelself DELAY=300");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Execução cancelada\n");
}

TEST_F(KuvHost, ResultsGoToAndComeFromRecordsetStreamFiles) {
  std::string file = folder_ + "/clientes.rs";
  ASSERT_EQ(Host("call quillomar.clientes.Le CLIENTE=5 --out " + file).code, 0);
  HostRun echo = Test("call test.echo --rowset LINHAS=" + file);
  ASSERT_EQ(echo.code, 0) << echo.err;
  EXPECT_NE(echo.out.find("LINHAS:\nCLIENTE | NOME"), std::string::npos) << echo.out;
}

TEST_F(KuvHost, PerUserLogsStayInTheTraceFolder) {
  HostRun r = Test("--user ../x --log-mode 2 call test.log TEXT=oi");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string log = Trace("@U_x_" + FormatDateTime("yymmdd", Now()) + ".txt");
  EXPECT_NE(log.find(" oi\r\n"), std::string::npos);
  EXPECT_EQ(ListFiles(folder_, "@U_*").size(), 0u);
}

TEST_F(KuvHost, BadArgumentsAreRefused) {
  EXPECT_EQ(Test("call test.echo semvalor").code, 1);
  EXPECT_EQ(Host("call").code, 2);
  HostRun r = Host("--lib /nonexistent/lib.so call test.echo");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("/nonexistent/lib.so"), std::string::npos);
}

TEST_F(KuvHost, UnreadableNumbersNameTheirOptionOrArgument) {
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"--log-level abc call test.echo", "kuvhost: --log-level: not a number: abc\n"},
      {"--log-mode 2x call test.echo", "kuvhost: --log-mode: not a number: 2x\n"},
      {"--log-level '' call test.echo", "kuvhost: --log-level: not a number: \n"},
      {"--log-level 99999999999 call test.echo", "kuvhost: --log-level: out of range: 99999999999\n"},
      {"call test.echo PRECO=1.5e999", "kuvhost: PRECO: number out of range: 1.5e999\n"},
      {"call test.echo DIA=2024-13-45", "kuvhost: DIA: not a date: 2024-13-45\n"},
  };
  for (const Case& c : cases) {
    HostRun r = Host(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

TEST_F(KuvHost, StartRemovesTheProcessBlocksOfKilledHosts) {
  std::string object;
  struct stat st;
  bool made = false;
  KilledChild(
      [] {  // a host's block, as its libraries make it
        new TSharedMemory("QUILLOMAR_GLOBAL_PROCESS_INFO_" + std::to_string(getpid()), 8196);
      },
      [&](pid_t child) {
        object = "/dev/shm" + TSharedMemory::ObjectName("QUILLOMAR_GLOBAL_PROCESS_INFO_" + std::to_string(child));
        made = stat(object.c_str(), &st) == 0;
      });
  ASSERT_TRUE(made);
  Host("call nada.aqui");
  EXPECT_NE(stat(object.c_str(), &st), 0);
}

// --- the system library ------------------------------------------------------

namespace {
std::string SystemLib() { return std::string("--lib ") + KUVSYSTEM_PATH + " "; }
}  // namespace

TEST_F(KuvHost, SystemLibraryIsReachedByItsNameInAnyCase) {
  for (const char* method : {"KUVSYSTEM.SYSTEM.NOW", "kuvsystem.system.now", "System.Now"}) {
    HostRun r = Host(SystemLib() + "call " + method + " DIFF_UTC=0");
    ASSERT_EQ(r.code, 0) << method << r.err;
    EXPECT_NE(r.out.find("NOW"), std::string::npos) << r.out;
  }
  HostRun bad = Host(SystemLib() + "call kuvsystem.nada.x");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("não encontrada (2)"), std::string::npos) << bad.err;
  std::string log = Trace("brokerMETHOD_NOT_FOUND_" + FormatDateTime("yymmdd_hh", Now()) + ".txt");
  EXPECT_NE(log.find("DIRECT.PassThrough\r\n"), std::string::npos) << log;
  HostRun text = Host(SystemLib() + "call kuvsystem.system.now DIFF_UTC=abc");
  EXPECT_EQ(text.code, 1);
}

TEST_F(KuvHost, PassThroughAnswersTheScriptsRowsToTheAdminGroup) {
  std::string call = SystemLib() + "--group ADMIN call kuvsystem.direct.passthrough DATASOURCE=QUILLOMAR SCRIPT=";
  HostRun three = Host(call + "\"select CLIENTE, NOME from CLIENTE where CLIENTE <= 3\"");
  ASSERT_EQ(three.code, 0) << three.err;
  EXPECT_EQ(three.out.rfind("CLIENTE | NOME", 0), 0u) << three.out;
  EXPECT_NE(three.out.find("(3 rows)"), std::string::npos) << three.out;
  HostRun none = Host(call + "\"select CLIENTE from CLIENTE where CLIENTE < 0\"");
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_NE(none.out.find("(0 rows)"), std::string::npos) << none.out;
  HostRun unknown = Host(SystemLib() + "--group ADMIN call kuvsystem.direct.passthrough DATASOURCE=NADA SCRIPT=x");
  EXPECT_EQ(unknown.err, "Fonte de dados não configurada: NADA\n");
}

TEST_F(KuvHost, PassThroughRefusesRawScriptsToOtherGroupsAtTheTopLevelOnly) {
  std::string call = SystemLib() + "--group USUARIOS call kuvsystem.direct.passthrough DATASOURCE=QUILLOMAR SCRIPT=";
  HostRun refused = Host(call + "\"select CLIENTE from CLIENTE\"");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "Acesso negado: DIRECT.PassThrough exige o grupo ADMIN\n");
  HostRun describe = Host(call + "\"describe table CLIENTE\"");
  EXPECT_EQ(describe.code, 0) << describe.err;
  // Library code calling it inside a request runs as it comes.
  HostRun nested = Host(SystemLib() + "--lib " + TESTLIB_PATH +
                        " --group USUARIOS call test.passthrough DATASOURCE=QUILLOMAR "
                        "SCRIPT=\"select CLIENTE from CLIENTE where CLIENTE <= 3\"");
  ASSERT_EQ(nested.code, 0) << nested.err;
  EXPECT_NE(nested.out.find("\n3 "), std::string::npos) << nested.out;
}

TEST_F(KuvHost, StreamsGoInFromFilesAndFieldsOutToFiles) {
  std::string bytes("PK\x03\x04\0\xff bytes", 12);
  WriteFileAtomic(folder_ + "/in.bin", bytes);
  HostRun echo = Test("call test.echo --stream ARQUIVO=" + folder_ + "/in.bin --save ARQUIVO=" + folder_ + "/out.bin");
  ASSERT_EQ(echo.code, 0) << echo.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/out.bin"), bytes);
  HostRun text = Test("call test.echo NOME=Açaí --save NOME=" + folder_ + "/nome.txt");
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/nome.txt"), std::string("A\xe7") + "a\xed");  // Windows-1252
  HostRun missing = Test("call test.echo A=1 --save NADA=" + folder_ + "/x");
  EXPECT_EQ(missing.err, "kuvhost: --save: the result has no field NADA\n");
  HostRun context = Test("--context 'ctx: 42' call test.context");
  ASSERT_EQ(context.code, 0) << context.err;
  EXPECT_NE(context.out.find("ctx: 42 | test.context"), std::string::npos) << context.out;
  HostRun script = Host("script QUILLOMAR \"select CLIENTE from CLIENTE where CLIENTE <= 2\" --out " + folder_ + "/s.rs");
  ASSERT_EQ(script.code, 0) << script.err;
  EXPECT_EQ(script.out, "");
  EXPECT_FALSE(ReadFileBytes(folder_ + "/s.rs").empty());
}

// --- metadata files, KPI definitions and table definitions ---------------------

namespace {

// The system library with its interface library beside the program, which
// the positional calls of its scripts need.
class KuvSystem : public KuvHost {
 protected:
  void SetUp() override {
    KuvHost::SetUp();
    InstallSchema();
    std::string programs(KUVHOST_PATH);
    programs.resize(programs.rfind('/') + 1);
    WriteFileAtomic(folder_ + "/kuvsystem.kuv", ReadFileBytes(programs + "kuvsystem.kuv"));
    mdmeta_ = folder_ + "/mdmeta/";
    ForceDirectories(mdmeta_);
  }
  HostRun System(const std::string& args) { return Host(SystemLib() + args); }
  // A recordset stream file holding a script's rows, for --rowset.
  std::string RowsFile(const std::string& name, const std::string& select) {
    std::string file = folder_ + "/" + name + ".rs";
    HostRun r = Host("script QUILLOMAR \"" + select + "\" --out " + file);
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
  std::string Saved(const std::string& args) {
    HostRun r = System(args + " --save DATA=" + folder_ + "/saved");
    EXPECT_EQ(r.code, 0) << args << r.err;
    return ReadFileBytes(folder_ + "/saved");
  }
  std::string mdmeta_;
};

class KuvHostUniverse : public KuvSystem {
 protected:
  // The sample universe in mdmeta/.
  void SetUp() override {
    KuvSystem::SetUp();
    for (const std::string& file : ListFiles(MDMETA_FOLDER, "*.*"))
      WriteFileAtomic(mdmeta_ + file, ReadFileBytes(std::string(MDMETA_FOLDER) + "/" + file));
  }
};

TEST_F(KuvHostUniverse, TheServerBoundUniverseLoadsDescribesAndProbes) {
  HostRun r = Host(SystemLib() + "--lib " + TESTLIB_PATH + " call test.universe NAME=quillomar.mdu TABLE=CLIENTE");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("quillomar  | False | cliente,produto,venda,data,catalogo,clientelista,cadastro,nota | "
                       "CLIENTE,NOME,CIDADE,UF\n"),
            std::string::npos)
      << r.out;
}

TEST_F(KuvHostUniverse, MetadataObjectsComeFromTheUniverseThroughTheModel) {
  HostRun universe = Host(SystemLib() + "call kuvsystem.mdmeta.getuniverse NAME=quillomar");
  ASSERT_EQ(universe.code, 0) << universe.err;
  EXPECT_EQ(universe.out,
            "NAME         | CAPTION      | KIND\n"
            "-------------+--------------+-----\n"
            "cliente      | Cliente      | 0   \n"
            "produto      | Produto      | 0   \n"
            "venda        | Venda        | 1   \n"
            "data         | Data         | 0   \n"
            "catalogo     | Catalogo     | 0   \n"
            "clientelista | Clientelista | 0   \n"
            "cadastro     | Cadastro     | 0   \n"
            "nota         | Nota         | 0   \n"
            "(8 rows)\n");
  HostRun objects = Host(SystemLib() + "call kuvsystem.mdmeta.universe.getobjects ID=quillomar");
  ASSERT_EQ(objects.code, 0) << objects.err;
  EXPECT_EQ(objects.out, universe.out);
  HostRun attributes = Host(SystemLib() + "call kuvsystem.mdmeta.universe.object.getattributes ID=cliente");
  ASSERT_EQ(attributes.code, 0) << attributes.err;
  EXPECT_EQ(attributes.out.substr(0, attributes.out.find("codigo")),
            "NAME   | CAPTION              | LEVEL   | DATATYPE | SIZE\n"
            "-------+----------------------+---------+----------+-----\n");
  EXPECT_NE(attributes.out.find("nome   | Nome                 | cliente | 1        | 60  \n"), std::string::npos)
      << attributes.out;
  HostRun missing = Host(SystemLib() + "call kuvsystem.mdmeta.getuniverse NAME=nada");
  EXPECT_EQ(missing.code, 1);
}


}  // namespace

TEST_F(KuvSystem, MetadataFilesAreListedAndReadWithTheirExtensions) {
  WriteFileAtomic(mdmeta_ + "sales.mdu", "<root><cube/></root>");
  WriteFileAtomic(mdmeta_ + "sales!a.mdu", "extension a");
  WriteFileAtomic(mdmeta_ + "sales!b.mdu", "b");
  WriteFileAtomic(mdmeta_ + "x.mdo", "<object/>");
  HostRun universes = System("call kuvsystem.mdmeta.listuniverses");
  ASSERT_EQ(universes.code, 0) << universes.err;
  EXPECT_EQ(universes.out, "name \n-----\nsales\n");
  HostRun bare = System("call kuvsystem.mdmeta.listextensions UNIVERSENAME=sales");
  ASSERT_EQ(bare.code, 0) << bare.err;
  EXPECT_EQ(bare.out, "EXTENSIONNAME\n-------------\nsales!a.mdu  \nsales!b.mdu  \n");
  EXPECT_EQ(System("call kuvsystem.mdmeta.listextensions UNIVERSENAME=sales.mdu").out, bare.out);

  HostRun read = System("call kuvsystem.mdmeta.read OBJNAME=sales.mdu");
  ASSERT_EQ(read.code, 0) << read.err;
  size_t main = read.out.find("(stream, 20 bytes) | sales.mdu");
  size_t a = read.out.find("(stream, 11 bytes) | sales!a.mdu");
  size_t b = read.out.find("(stream, 1 bytes)  | sales!b.mdu");
  EXPECT_TRUE(main < a && a < b && b != std::string::npos) << read.out;
  for (const char* name : {"sales.mdu", "sales!a.mdu", "sales!b.mdu"})
    EXPECT_EQ(Saved(std::string("call kuvsystem.mdmeta.read OBJNAME=") + name), ReadFileBytes(mdmeta_ + name));
  // A requested name in a rowset; the extension files follow it.
  std::string names = RowsFile("names", "select cast('sales.mdu' as varchar(20)) as NAME from DUAL");
  EXPECT_EQ(System("call kuvsystem.mdmeta.read --rowset OBJNAMES=" + names).out, read.out);
}

TEST_F(KuvSystem, MetadataNamesNeverLeaveMdmeta) {
  WriteFileAtomic(mdmeta_ + "sales.mdu", "x");
  HostRun outside = System("call kuvsystem.mdmeta.read OBJNAME=../kuvserver.ini");
  EXPECT_EQ(outside.code, 1);
  EXPECT_NE(outside.err.find("mdmeta/kuvserver.ini"), std::string::npos) << outside.err;
  EXPECT_EQ(outside.out, "");
  for (const char* name : {"..", "mdmeta/", "."}) {
    HostRun bad = System(std::string("call kuvsystem.mdmeta.read OBJNAME=") + name);
    EXPECT_EQ(bad.err, std::string("Nome de arquivo inválido: ") + name + "\n");
  }
  WriteFileAtomic(folder_ + "/x", "x");
  HostRun write = System("call kuvsystem.mdmeta.write OBJNAME=novo.mdu --stream DATA=" + folder_ + "/x");
  EXPECT_EQ(write.code, 1);
  EXPECT_FALSE(FileExists(mdmeta_ + "novo.mdu"));
}

TEST_F(KuvSystem, HeadersAreReadFromTheFirstKilobyteAndFilesRewrittenWhole) {
  const std::string header = "<?xml version=\"1.0\"?>\r\n<cube name=\"Vendas\" caption = \" Vendas 2 \">";
  WriteFileAtomic(mdmeta_ + "x.mdo", header + "<object/></cube>");
  WriteFileAtomic(mdmeta_ + "y.mdo", "<fact name=\"f\"/>");
  std::string cube = RowsFile("cube", "select cast('cube' as varchar(10)) as NAME from DUAL");
  std::string some = RowsFile("some", "select cast('x.mdo' as varchar(10)) as NAME from DUAL");
  std::string none = RowsFile("none", "select cast('x' as varchar(10)) as NAME from DUAL where DUAL is null");
  EXPECT_EQ(Saved("call kuvsystem.mdmeta.readheader --rowset OBJNAMES=" + some + " --rowset HEADER_ELEMENT_NAMES=" +
                  cube),
            "name=Vendas\r\ncaption=Vendas 2\r\n");
  // No names: every object file, each with its header element when it has one.
  HostRun all = System("call kuvsystem.mdmeta.readheader --rowset OBJNAMES=" + none +
                       " --rowset HEADER_ELEMENT_NAMES=" + cube);
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_NE(all.out.find("x.mdo   | cube"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("y.mdo"), std::string::npos) << all.out;
  EXPECT_NE(System("call kuvsystem.mdmeta.readheader --rowset OBJNAMES=" + some).err.find("HEADER_ELEMENT_NAMES"),
            std::string::npos);

  WriteFileAtomic(folder_ + "/new.mdo", "<cube name=\"Novo\"/>");
  HostRun write = System("call kuvsystem.mdmeta.write OBJNAME=x.mdo --stream DATA=" + folder_ + "/new.mdo");
  ASSERT_EQ(write.code, 0) << write.err;
  EXPECT_EQ(Saved("call kuvsystem.mdmeta.read OBJNAME=x.mdo"), "<cube name=\"Novo\"/>");
}

TEST_F(KuvSystem, KpiGroupsAndKpisKeepTheirTargetTableAndDocuments) {
  const std::string forty = "dimensao_com_um_nome_de_quarenta_letrass";
  ASSERT_EQ(forty.size(), 40u);
  std::string dims = RowsFile("dims", "select cast('cli.cod' as varchar(60)) as name, 3 as type from DUAL union all "
                                      "select cast('" + forty + "' as varchar(60)), 9 from DUAL");
  const std::string create = "call kuvsystem.mdmeta.universe.kpigroup.create UNIVERSENAME=QUILLOMAR name=Vendas "
                             "timedimensionname=tempo --rowset DIMENSIONS=" + dims;
  HostRun group = System(create);
  ASSERT_EQ(group.code, 0) << group.err;
  HostRun table = Host("script QUILLOMAR \"describe table kpigroup_vendas_target\"");
  ASSERT_EQ(table.code, 0) << table.err;
  const std::string shortened = "DIMENSAO_COM_UM_NOME_DE_QUARE_1";
  EXPECT_NE(table.out.find("CLI_COD "), std::string::npos) << table.out;
  EXPECT_NE(table.out.find(shortened + " | 9"), std::string::npos) << table.out;
  HostRun again = System(create);
  EXPECT_EQ(again.err, "Já existe um grupo de KPI com este nome.\n");

  HostRun kpi = System("call kuvsystem.mdmeta.universe.kpi.create UNIVERSENAME=QUILLOMAR name=margem/bruta "
                       "groupname=Vendas expression=\"sum(v.valor)\" \"description=A&B <c>\"");
  ASSERT_EQ(kpi.code, 0) << kpi.err;
  table = Host("script QUILLOMAR \"describe table kpigroup_vendas_target\"");
  EXPECT_NE(table.out.find("MARGEM_BRUTA_TARGET             | 6"), std::string::npos) << table.out;

  EXPECT_EQ(Saved("call kuvsystem.mdmeta.read OBJNAME=kpis"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?> <root><kpis><kpi name=\"margem/bruta\" "
            "expression=\"sum(v.valor)\" groupname=\"Vendas\" description=\"A&amp;B &lt;c&gt;\" perspective=\"\"/>"
            "\r\n</kpis></root>");
  EXPECT_EQ(Saved("call kuvsystem.mdmeta.read OBJNAME=kpigroups"),
            "<root><kpigroups><kpigroup name=\"Vendas\" timedimension=\"tempo\"><dimensions><dimension "
            "name=\"cli.cod\" fieldname=\"cli.cod\" /><dimension name=\"" + forty + "\" fieldname=\"" +
            forty.substr(0, 29) + "_1\" /></dimensions></kpigroup>\r\n</kpigroups></root>");
}

TEST_F(KuvSystem, NoticesStopTheirCallsAndTheLastKpiTakesItsGroupAlong) {
  std::string dims = RowsFile("dims", "select cast('cli' as varchar(60)) as name, 3 as type from DUAL");
  ASSERT_EQ(System("call kuvsystem.mdmeta.universe.kpigroup.create UNIVERSENAME=QUILLOMAR name=Vendas "
                   "timedimensionname=tempo --rowset DIMENSIONS=" + dims).code, 0);
  const std::string kpi = "call kuvsystem.mdmeta.universe.kpi.";
  ASSERT_EQ(System(kpi + "create UNIVERSENAME=QUILLOMAR name=margem groupname=Vendas expression=x").code, 0);
  struct Case {
    std::string call;
    std::string err;
  } cases[] = {
      {kpi + "create UNIVERSENAME=QUILLOMAR name=margem groupname=Vendas", "O KPI margem já existe.\n"},
      {kpi + "create UNIVERSENAME=QUILLOMAR name=outro groupname=Nada", "Grupo Nada não encontrado.\n"},
      {kpi + "update UNIVERSENAME=QUILLOMAR name=margem groupname=Nada", "Grupo Nada não encontrado\n"},
      {"call kuvsystem.mdmeta.universe.kpigroup.update UNIVERSENAME=QUILLOMAR name=Nada --rowset DIMENSIONS=" + dims,
       "O grupo Nada não foi encontrado.\n"},
      {"call kuvsystem.mdmeta.universe.kpigroup.delete UNIVERSENAME=QUILLOMAR KUVMD_KPIGROUP=1",
       "Este grupo não pode ser excluído.\n"},
  };
  for (const Case& c : cases) {
    HostRun r = System(c.call);
    EXPECT_EQ(r.code, 1) << c.call;
    EXPECT_EQ(r.err, c.err) << c.call;
  }
  HostRun stored = Host("script QUILLOMAR \"select count(*) as N from kuvmd_kpis\"");
  EXPECT_NE(stored.out.find("\n1\n"), std::string::npos) << stored.out;

  HostRun kpis = System("call kuvsystem.mdmeta.universe.kpi.list UNIVERSENAME=QUILLOMAR");
  EXPECT_NE(kpis.out.find("Vendas"), std::string::npos) << kpis.out;
  ASSERT_EQ(System(kpi + "delete UNIVERSENAME=QUILLOMAR kuvmd_kpi=1").code, 0);
  HostRun left = Host("script QUILLOMAR \"select count(*) as N from kuvmd_kpigroups\"");
  EXPECT_NE(left.out.find("\n0\n"), std::string::npos) << left.out;
  EXPECT_EQ(Host("script QUILLOMAR \"describe table kpigroup_vendas_target\"").err,
            "Tabela não encontrada: kpigroup_vendas_target\r\ndescribe table kpigroup_vendas_target\n");
  EXPECT_EQ(System(kpi + "delete UNIVERSENAME=QUILLOMAR kuvmd_kpi=1").code, 0);  // no such KPI: nothing
}

TEST_F(KuvSystem, TableDefinitionsCreateAlterAndDropTheirTables) {
  auto fields = [&](const std::string& name, const std::string& rows) {
    return RowsFile(name, "select cast(N as varchar(31)) as name, T as datatype, S as datasize from (" + rows + ")");
  };
  std::string three = fields("three", "select 'a' as N, 3 as T, 0 as S from DUAL union all "
                                      "select 'b', 1, 20 from DUAL union all select 'c', 7, 0 from DUAL");
  std::string two = fields("two", "select 'a' as N, 6 as T, 0 as S from DUAL union all select 'b', 1, 20 from DUAL");
  const std::string add = "call kuvsystem.dbmeta.addoraltertable DATASOURCE=QUILLOMAR NAME=t_teste --rowset fields=";
  HostRun added = System(add + three);
  ASSERT_EQ(added.code, 0) << added.err;
  HostRun described = Host("script QUILLOMAR \"describe table t_teste\"");
  EXPECT_NE(described.out.find("(3 rows)"), std::string::npos) << described.out;
  ASSERT_EQ(System(add + two).code, 0);
  described = Host("script QUILLOMAR \"describe table t_teste\"");
  EXPECT_NE(described.out.find("A    | 6    | 0"), std::string::npos) << described.out;
  EXPECT_NE(described.out.find("B    | 1    | 20"), std::string::npos) << described.out;
  EXPECT_NE(described.out.find("(2 rows)"), std::string::npos) << described.out;
  // A text that becomes a long text cannot be converted: the column is made again.
  std::string one = fields("one", "select 'b' as N, 16 as T, 0 as S from DUAL");
  ASSERT_EQ(System(add + one).code, 0);
  described = Host("script QUILLOMAR \"describe table t_teste\"");
  EXPECT_NE(described.out.find("B    | 16   | 0"), std::string::npos) << described.out;
  EXPECT_NE(described.out.find("(1 rows)"), std::string::npos) << described.out;

  // A failed change leaves neither a definition nor a table behind.
  HostRun bad = System("call kuvsystem.dbmeta.addoraltertable DATASOURCE=QUILLOMAR \"NAME=t x\" --rowset fields=" + two);
  EXPECT_EQ(bad.err, "Nome de tabela inválido: t x\n");
  HostRun kept = Host("script QUILLOMAR \"select count(*) as N from kuvsys_tables\"");
  EXPECT_NE(kept.out.find("\n1\n"), std::string::npos) << kept.out;

  // A stored name that is no identifier never reaches "drop table"; its definition stays.
  ASSERT_EQ(Host("script QUILLOMAR \"insert into kuvsys_tables(name) values ('x; delete from DUAL')\"").code, 0);
  HostRun injected = System("call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR \"name=x; delete from DUAL\"");
  EXPECT_EQ(injected.err, "Nome de tabela inválido: x; delete from DUAL\n");
  EXPECT_NE(Host("script QUILLOMAR \"select count(*) as N from kuvsys_tables\"").out.find("\n2\n"), std::string::npos);

  ASSERT_EQ(Host("script QUILLOMAR \"create table t_solta (x integer)\"").code, 0);
  EXPECT_EQ(System("call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR name=t_solta").code, 0);
  EXPECT_EQ(Host("script QUILLOMAR \"describe table t_solta\"").code, 0);
  EXPECT_EQ(System("call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR name=t_teste").code, 0);
  EXPECT_EQ(Host("script QUILLOMAR \"describe table t_teste\"").code, 1);
}

// --- files, access log, tasks ---------------------------------------------------

TEST_F(KuvSystem, FilesAreWrittenReadAndDescribedUnderFilesOnly) {
  WriteFileAtomic(folder_ + "/chunk", "conteudo");
  HostRun write = System("call kuvsystem.files.writefile FILENAME=sub\\\\a.txt POSITION=0 NBYTES=99 COMPBYTES=0 "
                         "--stream BUFFER=" + folder_ + "/chunk");
  ASSERT_EQ(write.code, 0) << write.err;
  EXPECT_NE(write.out.find("8      | sub\\a.txt"), std::string::npos) << write.out;
  EXPECT_EQ(ReadFileBytes(folder_ + "/files/sub/a.txt"), "conteudo");
  HostRun info = System("call kuvsystem.files.fileinfo FILENAME=sub/a.txt");
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(info.out.rfind("DATE ", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("| 8    | 0"), std::string::npos) << info.out;
  HostRun read = System("call kuvsystem.files.readfile FILENAME=sub/a.txt POSITION=3 NBYTES=3 --save BUFFER=" +
                        folder_ + "/saved");
  ASSERT_EQ(read.code, 0) << read.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/saved"), "teu");
  for (const char* name : {"../kuvserver.ini", "/etc/passwd"}) {
    HostRun outside = System(std::string("call kuvsystem.files.readfile FILENAME=") + name + " POSITION=0 NBYTES=9");
    EXPECT_EQ(outside.code, 1);
    EXPECT_EQ(outside.err, std::string("Unsafe path \"") + name + "\": " +
                               (name[0] == '/' ? "absolute path" : "\"..\" component") + "\n");
  }
}

TEST_F(KuvSystem, AccessQueryListsTheWorkstationsThatCalled) {
  WriteFileAtomic(folder_ + "/workstations.inf", "[lastaccess]\r\nPC-OUTRA=01/12/2026 08:00:00\r\n"
                                                 "[accesscount]\r\nPC-OUTRA=4\r\n");
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  ASSERT_EQ(System("call kuvsystem.system.now").code, 0);
  HostRun all = System("call kuvsystem.users.accessquery");
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_NE(all.out.find("01/12/2026 08:00:00 | 4           | PC-OUTRA"), std::string::npos) << all.out;
  // The call that lists counts too: two calls from this machine.
  EXPECT_NE(all.out.find("| 2           | " + std::string(host)), std::string::npos) << all.out;
  HostRun one = System("call kuvsystem.users.accessquery WORKSTATION=PC-OUTRA");
  EXPECT_NE(one.out.find("PC-OUTRA"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find(host), std::string::npos) << one.out;
}

TEST_F(KuvSystem, LogAccessAnswersTheCallersContext) {
  HostRun r = System("--context \"estação 7\" call kuvsystem.users.logaccess");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "CONTEXT  \n---------\nestação 7\n");
}

TEST_F(KuvSystem, TaskCancelNeedsANumber) {
  HostRun r = System("call kuvsystem.tasks.cancel REQUESTID=x");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Could not convert variant of type (String) into type (Integer)\n");
}

namespace {

// Interfaces of the vendas library in the kuvintf text form: name, version,
// locked. A copied interface (lower-case name) has its fields in the group of
// the empty name, as a copy of definitions files them.
std::string LibraryText(std::initializer_list<std::tuple<const char*, int, bool>> methods) {
  std::string text;
  for (const auto& [given, version, locked] : methods) {
    std::string name = given;
    bool copied = std::islower(static_cast<unsigned char>(name[0])) != 0;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    text += "interface vendas." + name + "\n  kind list\n  version " + std::to_string(version) +
            (locked ? "\n  locked" : "") + "\n  caption \"" + name + " v" + std::to_string(version) + "\"\n" +
            (copied ? "  group field \"\"\n" : "") + "  field CAMPO_" + name + " A 10" +
            (copied ? " group=\"\"" : "") + "\nend\n";
  }
  return text;
}

}  // namespace

TEST_F(KuvSystem, UpdateLibMergesAKuvintfLibraryAndLeavesTheServersLead) {
  auto kuvintf = [&](const std::string& args) {
    std::string cmd = std::string(KUVINTF_PATH) + " " + args + " >" + folder_ + "/intf.out 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp(folder_ + "/intf.out");
    return Slurp(folder_ + "/intf.out");
  };
  auto build = [&](const std::string& library, const std::string& text) {
    WriteFileAtomic(folder_ + "/src.txt", text);
    kuvintf("build -o " + library + " " + folder_ + "/src.txt");
  };
  ASSERT_TRUE(ForceDirectories(folder_ + "/files"));
  build(folder_ + "/files/novo.kuv", LibraryText({{"A", 2, false}, {"B", 3, false}, {"C", 3, true}, {"D", 1, false},
                                                   {"E", 1, true}, {"F", 1, false}}));
  build(folder_ + "/servidor.kuv",
        LibraryText({{"A", 1, false}, {"B", 1, true}, {"C", 1, false}, {"F", 5, false}, {"G", 1, false}}));

  EXPECT_EQ(System("call kuvsystem.files.updatelib SOURCELIB=novo.kuv DESTLIB=servidor").err,
            "Acesso negado: FILES.UpdateLIb exige o grupo ADMIN\n");
  HostRun r = System("--group ADMIN call kuvsystem.files.updatelib SOURCELIB=novo.kuv DESTLIB=servidor DELSOURCE=1");
  ASSERT_EQ(r.code, 0) << r.err;
  size_t at = r.out.find("temp\\dif");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find("\n", at) + 1), "                             | vendas.A                   | 2      \n"
                                                    "                             | (destino travado) vendas.B | 3      \n"
                                                    "                             | (origem travada) vendas.C  | 3      \n"
                                                    "                             | vendas.D                   | -1     \n"
                                                    "                             | (origem travada) vendas.E  | -1     \n");
  const std::string diff = folder_ + "/files/temp/" + r.out.substr(at + 5, r.out.find(".tmp", at) + 4 - at - 5);
  EXPECT_FALSE(FileExists(folder_ + "/files/novo.kuv"));

  build(folder_ + "/esperado.kuv", LibraryText({{"a", 2, false}, {"B", 1, true}, {"C", 1, false}, {"d", 1, false},
                                                {"F", 5, false}, {"G", 1, false}}));
  EXPECT_EQ(kuvintf("dump " + folder_ + "/servidor.kuv"), kuvintf("dump " + folder_ + "/esperado.kuv"));
  build(folder_ + "/esperado.kuv", LibraryText({{"f", 5, false}, {"g", 1, false}}));
  EXPECT_EQ(kuvintf("dump " + diff), kuvintf("dump " + folder_ + "/esperado.kuv"));
}

namespace {

// The data rows of kuvhost's printed table, each cell trimmed; the header,
// its rule and the row count line are left out.
std::vector<std::vector<std::string>> PrintedRows(const std::string& printed) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(printed);
  std::string line;
  bool inBody = false;
  while (std::getline(lines, line)) {
    if (!inBody) {
      inBody = line.find("-+-") != std::string::npos || (!line.empty() && line.find_first_not_of('-') == std::string::npos);
      continue;
    }
    if (line.starts_with("(") && line.ends_with(" rows)")) break;
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
      const size_t bar = line.find(" | ", start);
      std::string cell = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      cell.erase(cell.find_last_not_of(' ') + 1);
      cell.erase(0, cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' '));
      cells.push_back(cell);
      if (bar == std::string::npos) break;
      start = bar + 3;
    }
    rows.push_back(cells);
  }
  return rows;
}

// Cells are equal as texts, or as numbers within 1e-9 relative.
bool SameCell(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  if (a.empty() || b.empty() || *endA != '\0' || *endB != '\0') return false;
  return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y));
}

// The rows of both sides as sets: sorted, then compared cell by cell.
::testing::AssertionResult SameRowSets(std::vector<std::vector<std::string>> a,
                                       std::vector<std::vector<std::string>> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " rows against " << b.size() << " of the hand-written SQL";
  for (size_t r = 0; r < a.size(); ++r) {
    bool same = a[r].size() == b[r].size();
    for (size_t c = 0; same && c < a[r].size(); ++c) same = SameCell(a[r][c], b[r][c]);
    if (!same) return ::testing::AssertionFailure() << "row " << r << " differs: " << ::testing::PrintToString(a[r])
                                                    << " against " << ::testing::PrintToString(b[r]);
  }
  return ::testing::AssertionSuccess();
}

class MdqCorpus : public KuvHostUniverse, public ::testing::WithParamInterface<TCorpusCase> {
 protected:
  HostRun Run(const std::string& query, const std::string& prompts) {
    return Host(SystemLib() + "--lib " + TESTLIB_PATH + " call mdq.run QUERY=" + ShellQuoted(query) + " " + prompts);
  }
  HostRun Sql(const std::string& sql) { return Host("script QUILLOMAR " + ShellQuoted(sql)); }
};

TEST_P(MdqCorpus, QueryGivesTheRowsOfHandWrittenSql) {
  const TCorpusCase& c = GetParam();
  if (c.Skip) GTEST_SKIP() << c.Skip;
  HostRun query = Run(c.Query, c.Prompts);
  ASSERT_EQ(query.code, 0) << c.Query << "\n" << query.err;
  HostRun sql = Sql(c.Sql);
  ASSERT_EQ(sql.code, 0) << c.Sql << "\n" << sql.err;
  const auto rows = PrintedRows(query.out);
  if (!c.MayBeEmpty) {
    EXPECT_FALSE(rows.empty()) << query.out;
  }
  EXPECT_TRUE(SameRowSets(rows, PrintedRows(sql.out))) << c.Query << "\n" << query.out << "\n" << sql.out;
}

INSTANTIATE_TEST_SUITE_P(Quillomar, MdqCorpus, ::testing::ValuesIn(CorpusCases()),
                         [](const ::testing::TestParamInfo<TCorpusCase>& info) { return std::string(info.param.Name); });

// A list prompt comes as a rowset parameter: the values of its first field.
TEST_F(MdqCorpus, ListPromptsTakeTheFirstFieldOfARowset) {
  const std::string ufs = RowsFile("ufs", "select UF from CLIENTE where UF in ('SP', 'RJ') group by UF");
  HostRun query = Run("select cliente.nome, sum(venda.valor) where cliente.uf in prompt(':ufs')", "--rowset ufs=" + ufs);
  ASSERT_EQ(query.code, 0) << query.err;
  HostRun sql = Sql(std::string("select c.NOME, sum(v.VALOR)") + kSold + " and c.UF in ('SP', 'RJ') group by c.NOME");
  ASSERT_EQ(sql.code, 0) << sql.err;
  EXPECT_FALSE(PrintedRows(query.out).empty());
  EXPECT_TRUE(SameRowSets(PrintedRows(query.out), PrintedRows(sql.out))) << query.out;
}

// Prompt values holding quotes, ";" or "--" are compared as data and change nothing.
TEST_F(MdqCorpus, PromptValuesArriveAsData) {
  const std::string count = "select count(*) from VENDA";
  const std::string before = Sql(count).out;
  for (const std::string tricky : {"x'); delete from VENDA; --", "O'Brien; -- x", "'--"}) {
    HostRun query = Run("select cliente.nome, sum(venda.valor) where cliente.nome = prompt(':nome')",
                        "nome=" + ShellQuoted("'" + tricky + "'"));
    ASSERT_EQ(query.code, 0) << tricky << "\n" << query.err;
    EXPECT_TRUE(PrintedRows(query.out).empty()) << query.out;
  }
  EXPECT_EQ(Sql(count).out, before);
}

// A serialize query inserts into the object's table; the identity key comes back.
TEST_F(MdqCorpus, SerializeInsertsIntoATableWithAnIdentityKey) {
  ASSERT_EQ(Sql("create table NOTA (NOTA integer generated by default as identity primary key, TEXTO varchar(60))").code,
            0);
  HostRun first = Run("serialize nota.texto", "NOTA_TEXTO='primeira; -- nota'");
  ASSERT_EQ(first.code, 0) << first.err;
  HostRun second = Run("serialize nota.texto", "NOTA_TEXTO=segunda");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(SameRowSets(PrintedRows(first.out), {{"1"}})) << first.out;
  EXPECT_TRUE(SameRowSets(PrintedRows(second.out), {{"2"}})) << second.out;
  EXPECT_TRUE(SameRowSets(PrintedRows(Sql("select NOTA, TEXTO from NOTA").out),
                          {{"1", "primeira; -- nota"}, {"2", "segunda"}}));
}

}  // namespace
