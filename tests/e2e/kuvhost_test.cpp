// kuvhost end to end: loads the test libraries and calls their methods.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "bench/bench_program_folders.h"
#include "platform/core/stream.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/shared_memory.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/system/module_pack_for_tests.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/mdq_corpus.h"

using namespace kuv;

// KeepLeakCheck has to come before the run, because Host builds its command line from leak_check_
// at that moment. The arguments show how values are typed: 2026-12-13 comes back as the date
// 13/12/2026, while CODIGO keeps its leading zeros because the single quotes inside the shell's
// double quotes reach kuvhost and mark the value as text.
TEST_F(KuvHost, CallsARegisteredMethodWithTypedValues) {
  KeepLeakCheck();
  HostRun r = Test("call test.echo CLIENTE=Açaí QTD=12 PRECO=12.5 DIA=2026-12-13 CODIGO=\"'0042'\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("CLIENTE | QTD | PRECO | DIA        | CODIGO | USER"), std::string::npos) << r.out;
  // The cells are padded to the widest value of their column, so the spaces are part of what is
  // compared. USER is not among the arguments: without --user the caller's name is kuvhost.
  EXPECT_NE(r.out.find("Açaí    | 12  | 12.5  | 13/12/2026 | 0042   | kuvhost"), std::string::npos) << r.out;
  // The host ran the library's shutdown routine, which logs.
  EXPECT_NE(TraceOf("brokerTESTLIB_").find(" shutdown\r\n"),
            std::string::npos);
}

// Other tests call the same method as test.echo. Here success alone proves too little, so the
// output is also searched for WRONG, which must not appear.
TEST_F(KuvHost, FirstRegistrationWinsAcrossLetterCases) {
  HostRun r = Test("call TEST.ECHO A=1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("WRONG"), std::string::npos);
}

// A failed call ends with exit code 1 and writes its text and one line feed to standard error,
// compared here as a whole. The (2) is the answer when a loaded library has methods but not this
// one; a library with no methods at all gives (1), as the next test shows.
TEST_F(KuvHost, UnregisteredNameFailsWithTextTwoAndIsLogged) {
  HostRun r = Test("call nada.aqui");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Implementação do método nada.aqui não encontrada (2)\n");
  std::string log = TraceOf("brokerMETHOD_NOT_FOUND_");
  // Each name is searched for together with the line end, so a longer name that only begins with
  // test.echo, say, would not pass for it.
  for (const char* name : {"test.command", "test.echo", "test.log", "test.nested", "test.raise", "test.whoami"})
    EXPECT_NE(log.find(std::string(name) + "\r\n"), std::string::npos) << name;
}

TEST_F(KuvHost, LibraryWithoutMethodsGivesTextOne) {
  HostRun r = Host(std::string("--lib ") + EMPTYLIB_PATH + " call test.echo");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Implementação do método test.echo não encontrada (1)\n");
}

// The library without methods is named first, so its failure to find test.echo must not end the
// search; the host has to go on to the second library.
TEST_F(KuvHost, AsksEachLibraryInTurn) {
  HostRun r = Host(std::string("--lib ") + EMPTYLIB_PATH + " --lib " + TESTLIB_PATH + " call test.echo X=1");
  EXPECT_EQ(r.code, 0) << r.err;
}

// The method repeats abcd 5,000 times, which makes 20,000 characters, and 10,239 of them arrive.
// As 10,239 is 4 * 2,559 + 3, the text that arrives ends in abc, in the middle of a repetition.
TEST_F(KuvHost, LongErrorTextsArriveCut) {
  HostRun r = Test("call test.raise MESSAGE=abcd COUNT=5000");  // 20,000 characters
  EXPECT_EQ(r.code, 1);
  std::string full;
  for (int i = 0; i < 5000; ++i) full += "abcd";
  EXPECT_EQ(r.err, full.substr(0, 10239) + "\n");
}

// The row starts with the name that the inner call saw and ends with the name seen by the outer
// one. The last cell would no longer read test.nested if the inner call's context stayed in place
// after it returned.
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

// The sample has 20 customers, so the full list must end in (20 rows). The count line keeps the
// plural for a single row, which is why the other two calls look for (1 rows).
TEST_F(KuvHost, TransactionsReturnTheirRowsFromTheDatabase) {
  KeepLeakCheck();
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

TEST_F(KuvHost, FirstSalesGiveAsManyRowsAsAskedUpToAllSales) {
  // The sample holds 200 sales.
  for (const auto& [n, rows] : {std::pair{"3", "(3 rows)"}, {"1000", "(200 rows)"}, {"0", "(0 rows)"}}) {
    // Each pass is a new kuvhost process over the same program folder. N=3 gives 3 rows, N=1000
    // stops at the 200 sales that KuvHost::SetUp sets with SAMPLE_SALES, and N=0 gives a result
    // with its header and no rows.
    HostRun first = Host(std::string("call quillomar.vendas.Primeiras N=") + n);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("QUANTIDADE | VALOR"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(rows), std::string::npos) << n << first.out.substr(first.out.size() - 100);
  }
}

TEST_F(KuvHost, LibraryMethodRunsACallOnTheBusinessDatabaseCommand) {
  // The method's count and total of one customer's sales agree with the transaction's rows.
  HostRun method = Test("call test.vendas CLIENTE=7");
  ASSERT_EQ(method.code, 0) << method.err;
  HostRun rows = Host("call quillomar.vendas.PorCliente CLIENTE=7");
  ASSERT_EQ(rows.code, 0) << rows.err;
  // The last opening parenthesis belongs to the count line, so for "(12 rows)" the text between it
  // and " rows)" is 12. That number must then stand at the start of a row in the method's own
  // output, which begins with its count of sales.
  size_t open = rows.out.rfind('('), close = rows.out.find(" rows)", open);
  std::string count = rows.out.substr(open + 1, close - open - 1);
  EXPECT_NE(method.out.find("\n" + count + " "), std::string::npos) << method.out << rows.out;
}

// Three directions are covered with both libraries loaded in the same process: the first calls the
// second (21 comes back as 42), the second calls the first, and a library calls a business
// transaction, which finds the sample's 20 customers.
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

// VALOR must show up in the first column, CLIENTE, at the start of a line. For an unknown record
// type the error has to name the type that was asked for.
TEST_F(KuvHost, NewRowsetsHaveTheirRecordTypesFields) {
  HostRun r = Test("call test.newrowset TIPO=quillomar.clientes.Lista VALOR=77");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("CLIENTE | NOME | CIDADE | UF"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n77 "), std::string::npos) << r.out;
  EXPECT_NE(Test("call test.newrowset TIPO=quillomar.clientes.Nada VALOR=1").err.find("clientes.Nada"),
            std::string::npos);
}

TEST_F(KuvHost, BoundParametersAreStoredVerbatim) {
  // The value would close a quoted SQL text, delete all customers and comment out the rest if it
  // were pasted into the statement. The shell passes it on unchanged because it stands between
  // double quotes.
  const std::string name = "O'Brien'); delete from CLIENTE; --";
  HostRun insert = Host("call quillomar.clientes.Insere CLIENTE=9001 \"NOME=" + name + "\" CIDADE=Natal UF=RN");
  ASSERT_EQ(insert.code, 0) << insert.err;
  HostRun read = Host("call quillomar.clientes.Le CLIENTE=9001");
  EXPECT_NE(read.out.find(name), std::string::npos) << read.out;
  // The 20 sample customers plus the new one make 21, so the delete inside the name did not run.
  // The insert is visible here because the runs of one test share the database in their program
  // folder.
  EXPECT_NE(Host("call quillomar.clientes.Lista").out.find("(21 rows)"), std::string::npos);
}

TEST_F(KuvHost, FailuresGiveClearTextsAndLeaveTheDatabaseUnchanged) {
  // The first statement is valid and the second fails. The count of customer 9100 further down
  // must be 0, which shows that the insert was rolled back together with the failed select.
  HostRun script = Host("script QUILLOMAR \"insert into CLIENTE (CLIENTE, NOME) values (9100, 'X'); "
                        "select NADA from NAOEXISTE\"");
  EXPECT_EQ(script.code, 1);
  EXPECT_NE(script.err.find("-NAOEXISTE"), std::string::npos) << script.err;
  EXPECT_EQ(script.err.find("select NADA"), std::string::npos) << "a statement only for the pass-through group";
  // The column N is one character wide, so its row is printed without padding and the whole line
  // can be matched: "\n0\n" finds a count of 0 and nothing else. The other counts in these tests
  // rely on the same form.
  EXPECT_NE(Host("script QUILLOMAR \"select count(*) as N from CLIENTE where CLIENTE = 9100\"").out.find("\n0\n"),
            std::string::npos);
  HostRun unknownSource = Host("script NADA \"select 1 from DUAL\"");
  EXPECT_EQ(unknownSource.err, "Fonte de dados não configurada: NADA\n");
  HostRun unknownTransaction = Host("call quillomar.clientes.Nada");
  EXPECT_EQ(unknownTransaction.code, 1);
  EXPECT_EQ(unknownTransaction.err, "Implementação do método quillomar.clientes.Nada não encontrada (2)\n");
  // The failing command is named to every caller, but its SQL text is not: without the ADMIN group
  // the error must not hold "CLIENTE = :CLIENTE", and with it the same failure must show it.
  HostRun wrongType = Host("call quillomar.clientes.Le CLIENTE=abc");
  EXPECT_EQ(wrongType.code, 1);
  EXPECT_NE(wrongType.err.find("conversion error from string \"abc\""), std::string::npos) << wrongType.err;
  EXPECT_NE(wrongType.err.find("(comando de quillomar.clientes.Le)"), std::string::npos) << wrongType.err;
  EXPECT_EQ(wrongType.err.find("CLIENTE = :CLIENTE"), std::string::npos) << wrongType.err;
  HostRun wrongTypeAsAdmin = Host("--group ADMIN call quillomar.clientes.Le CLIENTE=abc");
  EXPECT_NE(wrongTypeAsAdmin.err.find("CLIENTE = :CLIENTE"), std::string::npos) << wrongTypeAsAdmin.err;
}

// A method's own scripts join one transaction that its failure rolls back,
// unless it set the call option first: then each committed as it ended.
TEST_F(KuvHost, TheCallOptionKeepsAMethodsScriptsThroughItsLaterFailure) {
  // Each pass inserts a customer of its own, 9200 for option 0 and 9201 for option 1, so the
  // second count cannot see the first pass's row. The method fails with the same text both times;
  // only the stored row tells the two apart.
  for (const std::string option : {"0", "1"}) {
    const std::string cliente = "920" + option;
    HostRun r = Test("call test.commandthenraise OPTION=" + option + " \"SQL=insert into CLIENTE (CLIENTE, NOME) values (" +
                     cliente + ", 'X')\"");
    EXPECT_EQ(r.code, 1) << option;
    EXPECT_EQ(r.err, "depois\n") << option;
    HostRun count = Host("script QUILLOMAR \"select count(*) as N from CLIENTE where CLIENTE = " + cliente + "\"");
    EXPECT_NE(count.out.find(option == "1" ? "\n1\n" : "\n0\n"), std::string::npos) << option << count.out;
  }
}

// A script that only reads runs in a read-only transaction; one that writes
// still writes and commits.
TEST_F(KuvHost, ReadingScriptsRunReadOnlyAndWritingOnesCommit) {
  const std::string readOnly =  // \\$: a dollar the shell keeps
      "select MON\\$READ_ONLY as RO from MON\\$TRANSACTIONS where MON\\$TRANSACTION_ID = CURRENT_TRANSACTION";
  // The script asks the database about the transaction it runs in. The header's rule ends in
  // dashes, so "--\n1 " matches a first row that starts with 1, followed by one space because the
  // column RO is two wide.
  HostRun read = Host("script QUILLOMAR \"" + readOnly + "\"");
  ASSERT_EQ(read.code, 0) << read.err;
  EXPECT_NE(read.out.find("--\n1 "), std::string::npos) << read.out;
  // The same select answers 0 here because the insert before it makes the whole script a writing
  // one. The count in a later run then proves that the insert was committed, not only accepted.
  HostRun write = Host("script QUILLOMAR \"insert into CLIENTE (CLIENTE, NOME) values (9200, 'Y'); " + readOnly + "\"");
  ASSERT_EQ(write.code, 0) << write.err;
  EXPECT_NE(write.out.find("--\n0 "), std::string::npos) << write.out;
  EXPECT_NE(Host("script QUILLOMAR \"select count(*) as N from CLIENTE where CLIENTE = 9200\"").out.find("\n1\n"),
            std::string::npos);
}

TEST_F(KuvHost, ACommandLineScriptRunsAsARequestSoItsCallsWork) {
  // The script's #call needs a caller's identity, so the check is on the user name that test.echo
  // adds to its row: it must be the one given with --user.
  HostRun r = Test("--user maria script QUILLOMAR \"#call test.echo(A=1)\"");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1 | maria"), std::string::npos) << r.out;
}

TEST_F(KuvHost, TheInstalledSystemTablesAreMadeAtTheFirstAttachment) {
  // The schema files must be beside the program before the first run, since the tables are made
  // from them when the database is first attached. The plain KuvHost fixture does not install
  // them; KuvSystem does.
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

// The call cancels itself and must end with exit code 1 and the cancellation text alone on
// standard error, not with a result or some other error that the interruption caused.
TEST_F(KuvHost, CancelledCallStops) {
  HostRun r = Test("call test.cancelself DELAY=300");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Execução cancelada\n");
}

// The first run writes its rows to a file and the second, a separate process, reads that file as
// the parameter LINHAS. The echoed rowset is printed as a table of its own under its name, with
// the field names that travelled in the file.
TEST_F(KuvHost, ResultsGoToAndComeFromRecordsetStreamFiles) {
  KeepLeakCheck();
  std::string file = folder_ + "/clientes.rs";
  ASSERT_EQ(Host("call quillomar.clientes.Le CLIENTE=5 --out " + file).code, 0);
  HostRun echo = Test("call test.echo --rowset LINHAS=" + file);
  ASSERT_EQ(echo.code, 0) << echo.err;
  EXPECT_NE(echo.out.find("LINHAS:\nCLIENTE | NOME"), std::string::npos) << echo.out;
}

// The user name holds a path on purpose. Its folder part must be gone from the log's name, giving
// @U_x_, and no such log may appear in folder_, which is the parent of the trace folder.
TEST_F(KuvHost, PerUserLogsStayInTheTraceFolder) {
  HostRun r = Test("--user ../x --log-mode 2 call test.log TEXT=oi");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string log = TraceOf("@U_x_");
  EXPECT_NE(log.find(" oi\r\n"), std::string::npos);
  EXPECT_EQ(ListFiles(folder_, "@U_*").size(), 0u);
}

// Exit code 2 stands for a command line that lacks a part, here the method name. A malformed
// argument or a library that cannot be loaded gives 1, and the load error must name the file.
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
  // The runs use Host without a test library, so test.echo would not be found; getting the texts
  // of the table instead shows that options and arguments are read before the method is looked up.
  // In the case with '' the shell passes an empty argument, and the message ends right after its
  // colon and space.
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
  // The first function runs in a child process that is killed, the second in the test with the
  // child's process id. Only a killed process leaves the block behind as a crashed host would, so
  // the test cannot make it in its own process.
  KilledChild(
      [] {  // a host's block, as its libraries make it
        // The object is never deleted, so its destructor does not run in the child and cannot tidy
        // up the block.
        new TSharedMemory("QUILLOMAR_GLOBAL_PROCESS_INFO_" + std::to_string(getpid()), 8196);
      },
      [&](pid_t child) {
        // The block's name ends in the process id of its maker, so the parent builds the same name
        // from the child's id and looks for the object under /dev/shm. Finding it there first
        // matters: without that, its absence at the end would prove nothing.
        object = "/dev/shm" + TSharedMemory::ObjectName("QUILLOMAR_GLOBAL_PROCESS_INFO_" + std::to_string(child));
        made = stat(object.c_str(), &st) == 0;
      });
  ASSERT_TRUE(made);
  // The method does not exist and the result is ignored; the run is there only because every start
  // of a host looks for blocks whose process is gone.
  Host("call nada.aqui");
  EXPECT_NE(stat(object.c_str(), &st), 0);
}

// --- the system library ------------------------------------------------------


TEST_F(KuvHost, SystemLibraryIsReachedByItsNameInAnyCase) {
  // The library's name may be left out, as the third spelling shows, and letter case never
  // matters. Each run must succeed and print the NOW column.
  for (const char* method : {"KUVSYSTEM.SYSTEM.NOW", "kuvsystem.system.now", "System.Now"}) {
    HostRun r = Host(SystemLib() + "call " + method + " DIFF_UTC=0");
    ASSERT_EQ(r.code, 0) << method << r.err;
    EXPECT_NE(r.out.find("NOW"), std::string::npos) << r.out;
  }
  HostRun bad = Host(SystemLib() + "call kuvsystem.nada.x");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("não encontrada (2)"), std::string::npos) << bad.err;
  std::string log = TraceOf("brokerMETHOD_NOT_FOUND_");
  EXPECT_NE(log.find("DIRECT.PassThrough\r\n"), std::string::npos) << log;
  HostRun text = Host(SystemLib() + "call kuvsystem.system.now DIFF_UTC=abc");
  EXPECT_EQ(text.code, 1);
}

// The text in call ends in SCRIPT= so that each run only appends its quoted script. rfind with
// position 0 tests that the output starts with the header. The last run gives a script that is no
// SQL and still gets the error about the data source, so the source is checked first.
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

// The right depends on where the call comes from and on what it asks: a raw select sent directly
// by a user outside ADMIN is refused, a "describe table" is answered, and the same kind of select
// passes when a library method makes the call within its own request.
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
  KeepLeakCheck();
  // The length is given because the bytes hold a zero after the fourth one; without it the string
  // would end there. The 12 bytes are PK, four control or high bytes, a space and the word
  // "bytes".
  std::string bytes("PK\x03\x04\0\xff bytes", 12);
  WriteFileAtomic(folder_ + "/in.bin", bytes);
  HostRun echo = Test("call test.echo --stream ARQUIVO=" + folder_ + "/in.bin --save ARQUIVO=" + folder_ + "/out.bin");
  ASSERT_EQ(echo.code, 0) << echo.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/out.bin"), bytes);
  HostRun text = Test("call test.echo NOME=Açaí --save NOME=" + folder_ + "/nome.txt");
  ASSERT_EQ(text.code, 0) << text.err;
  // The argument arrives in UTF-8 as six bytes and is saved as four in Windows-1252. The literal
  // is in two pieces because in one piece the letter a after \xe7 would be read as a further
  // hexadecimal digit.
  EXPECT_EQ(ReadFileBytes(folder_ + "/nome.txt"), std::string("A\xe7") + "a\xed");  // Windows-1252
  // Asking to save a field that the result lacks is an error that names the field; it does not
  // leave an empty file without a word.
  HostRun missing = Test("call test.echo A=1 --save NADA=" + folder_ + "/x");
  EXPECT_EQ(missing.err, "kuvhost: --save: the result has no field NADA\n");
  HostRun context = Test("--context 'ctx: 42' call test.context");
  ASSERT_EQ(context.code, 0) << context.err;
  EXPECT_NE(context.out.find("ctx: 42 | test.context"), std::string::npos) << context.out;
  // With --out the rows go to the file only, so standard output must stay empty.
  HostRun script = Host("script QUILLOMAR \"select CLIENTE from CLIENTE where CLIENTE <= 2\" --out " + folder_ + "/s.rs");
  ASSERT_EQ(script.code, 0) << script.err;
  EXPECT_EQ(script.out, "");
  EXPECT_FALSE(ReadFileBytes(folder_ + "/s.rs").empty());
}

// --- metadata files, KPI definitions and table definitions ---------------------

namespace {

class KuvHostUniverse : public KuvSystem {
 protected:
  // The sample universe in mdmeta/.
  void SetUp() override {
    // The base class must run first: it creates the program folder and sets mdmeta_, into which
    // the next call copies the universe's files.
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
  }
};

TEST_F(KuvHostUniverse, TheServerBoundUniverseLoadsDescribesAndProbes) {
  HostRun r = Host(SystemLib() + "--lib " + TESTLIB_PATH + " call test.universe NAME=quillomar.mdu TABLE=CLIENTE");
  ASSERT_EQ(r.code, 0) << r.err;
  // The sample KPI group's target table is an object of the universe too.
  EXPECT_NE(r.out.find("quillomar  | False | cliente,produto,venda,data,catalogo,clientelista,cadastro,nota,carteira,"
                       "kpigroup_vendas_target | CLIENTE,NOME,CIDADE,UF,EMAIL\n"),
            std::string::npos)
      << r.out;
}

TEST_F(KuvHostUniverse, MetadataObjectsComeFromTheUniverseThroughTheModel) {
  HostRun universe = Host(SystemLib() + "call kuvsystem.mdmeta.getuniverse NAME=quillomar");
  ASSERT_EQ(universe.code, 0) << universe.err;
  // The whole table is compared, so the order of the objects, their kinds and the padding count
  // too. It has nine objects; the target table of the KPI group, which test.universe lists as a
  // tenth, is not among them.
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
            "carteira     | Carteira     | 0   \n"
            "(9 rows)\n");
  HostRun objects = Host(SystemLib() + "call kuvsystem.mdmeta.universe.getobjects ID=quillomar");
  ASSERT_EQ(objects.code, 0) << objects.err;
  EXPECT_EQ(objects.out, universe.out);
  HostRun attributes = Host(SystemLib() + "call kuvsystem.mdmeta.universe.object.getattributes ID=cliente");
  ASSERT_EQ(attributes.code, 0) << attributes.err;
  // Only the text before the first "codigo" is compared in full, which pins the header and the
  // first attribute. The attribute checked after it is searched for anywhere, so further
  // attributes do not disturb this test.
  EXPECT_EQ(attributes.out.substr(0, attributes.out.find("codigo")),
            "NAME             | CAPTION              | LEVEL   | DATATYPE | SIZE\n"
            "-----------------+----------------------+---------+----------+-----\n"
            "uf               | Unidade da federa\xC3\xA7\xC3\xA3o | uf      | 1        | 2   \n");
  EXPECT_NE(attributes.out.find("nome             | Nome                 | cliente | 1        | 60  \n"), std::string::npos)
      << attributes.out;
  HostRun missing = Host(SystemLib() + "call kuvsystem.mdmeta.getuniverse NAME=nada");
  EXPECT_EQ(missing.code, 1);
}


}  // namespace

TEST_F(KuvSystem, MetadataFilesAreListedAndReadWithTheirExtensions) {
  // A file named sales!a.mdu extends the universe sales. It must therefore be missing from the
  // list of universes, where sales appears once and without its file extension, and x.mdo must be
  // missing as it is no universe.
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
  // The universe may be named with or without .mdu; both must give the same list.
  EXPECT_EQ(System("call kuvsystem.mdmeta.listextensions UNIVERSENAME=sales.mdu").out, bare.out);

  HostRun read = System("call kuvsystem.mdmeta.read OBJNAME=sales.mdu");
  ASSERT_EQ(read.code, 0) << read.err;
  size_t main = read.out.find("(stream, 20 bytes) | sales.mdu");
  size_t a = read.out.find("(stream, 11 bytes) | sales!a.mdu");
  size_t b = read.out.find("(stream, 1 bytes)  | sales!b.mdu");
  // The main file comes first and its extensions follow by name. If a text is not found its
  // position is npos, the largest value, so the two comparisons already fail for the first two
  // files, and only the last one needs its own check.
  EXPECT_TRUE(main < a && a < b && b != std::string::npos) << read.out;
  for (const char* name : {"sales.mdu", "sales!a.mdu", "sales!b.mdu"})
    EXPECT_EQ(Saved(std::string("call kuvsystem.mdmeta.read OBJNAME=") + name), ReadFileBytes(mdmeta_ + name));
  // A requested name in a rowset; the extension files follow it.
  std::string names = RowsetFile("names", {{"NAME", kuvftString, 20}}, {{"sales.mdu"}});
  EXPECT_EQ(System("call kuvsystem.mdmeta.read --rowset OBJNAMES=" + names).out, read.out);
}

TEST_F(KuvSystem, MetadataNamesNeverLeaveMdmeta) {
  WriteFileAtomic(mdmeta_ + "sales.mdu", "x");
  // The folder part of the name is dropped, so the error speaks of mdmeta/kuvserver.ini. The
  // settings file does exist one level up, which is why the output must also be empty.
  HostRun outside = System("call kuvsystem.mdmeta.read OBJNAME=../kuvserver.ini");
  EXPECT_EQ(outside.code, 1);
  EXPECT_NE(outside.err.find("mdmeta/kuvserver.ini"), std::string::npos) << outside.err;
  EXPECT_EQ(outside.out, "");
  // Nothing usable as a file name is left of these three, so they are refused with a text of their
  // own and not looked up in mdmeta.
  for (const char* name : {"..", "mdmeta/", "."}) {
    HostRun bad = System(std::string("call kuvsystem.mdmeta.read OBJNAME=") + name);
    EXPECT_EQ(bad.err, std::string("Nome de arquivo inválido: ") + name + "\n");
  }
  WriteFileAtomic(folder_ + "/x", "x");
  // Writing replaces an existing object file and never creates one: even an administrator gets an
  // error for a new name, and no file may appear. The next test shows the replacing case.
  HostRun write = System("--group ADMIN call kuvsystem.mdmeta.write OBJNAME=novo.mdu --stream DATA=" + folder_ + "/x");
  EXPECT_EQ(write.code, 1);
  EXPECT_FALSE(FileExists(mdmeta_ + "novo.mdu"));
}

TEST_F(KuvSystem, HeadersAreReadFromTheFirstKilobyteAndFilesRewrittenWhole) {
  // The second attribute has spaces around its equals sign and inside its quotes. The answer must
  // be one "name=value" line for each attribute with the outer spaces removed, so " Vendas 2 "
  // becomes "Vendas 2".
  const std::string header = "<?xml version=\"1.0\"?>\r\n<cube name=\"Vendas\" caption = \" Vendas 2 \">";
  WriteFileAtomic(mdmeta_ + "x.mdo", header + "<object/></cube>");
  WriteFileAtomic(mdmeta_ + "y.mdo", "<fact name=\"f\"/>");
  std::string cube = RowsetFile("cube", {{"NAME", kuvftString, 10}}, {{"cube"}});
  std::string some = RowsetFile("some", {{"NAME", kuvftString, 10}}, {{"x.mdo"}});
  std::string none = RowsetFile("none", {{"NAME", kuvftString, 10}}, {});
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
  // Names saved without definitions (as a client sends a record it knows) take
  // the record type of the method's parameter.
  std::unique_ptr<TkuvRecordset> bare = test::MakeRecordset({{"VALUE", 'A', 255}});
  // The record goes in through --stream as plain bytes, and its field is called VALUE, not NAME.
  // The method can therefore only find the name x.mdo by taking the fields from its own
  // parameter's record type.
  bare->AppendValues(std::vector<Variant>{Variant("x.mdo")});
  WriteFileAtomic(folder_ + "/bare", bare->GetAsString());
  EXPECT_EQ(Saved("call kuvsystem.mdmeta.readheader --stream OBJNAMES=" + folder_ + "/bare --rowset HEADER_ELEMENT_NAMES=" +
                  cube),
            "name=Vendas\r\ncaption=Vendas 2\r\n");

  WriteFileAtomic(folder_ + "/new.mdo", "<cube name=\"Novo\"/>");
  HostRun write = System("--group ADMIN call kuvsystem.mdmeta.write OBJNAME=x.mdo --stream DATA=" + folder_ + "/new.mdo");
  ASSERT_EQ(write.code, 0) << write.err;
  // The new content is shorter than the old one, so a write that only overwrote the beginning
  // would leave the old end behind and fail here.
  EXPECT_EQ(Saved("call kuvsystem.mdmeta.read OBJNAME=x.mdo"), "<cube name=\"Novo\"/>");
}

TEST_F(KuvSystem, KpiGroupsAndKpisKeepTheirTargetTableAndDocuments) {
  // The length is asserted because the test depends on it: the name must be too long for a column.
  // The column keeps the first 29 letters and adds _1, which makes 31, the size that the NAME
  // fields of these tests use.
  const std::string forty = "dimensao_com_um_nome_de_quarenta_letrass";
  ASSERT_EQ(forty.size(), 40u);
  std::string dims = RowsetFile("dims", {{"NAME", kuvftString, 60}, {"TYPE", kuvftInteger}}, {{"cli.cod", 3}, {forty, 9}});
  const std::string create = "--group ADMIN call kuvsystem.mdmeta.universe.kpigroup.create UNIVERSENAME=QUILLOMAR name=Metas "
                             "timedimensionname=tempo --rowset DIMENSIONS=" + dims;
  HostRun group = System(create);
  ASSERT_EQ(group.code, 0) << group.err;
  HostRun table = Host("script QUILLOMAR \"describe table kpigroup_metas_target\"");
  ASSERT_EQ(table.code, 0) << table.err;
  const std::string shortened = "DIMENSAO_COM_UM_NOME_DE_QUARE_1";
  // A point cannot stand in a column name, so cli.cod becomes CLI_COD. The number after each
  // column is the type code that the DIMENSIONS rowset gave, 9 for the long name.
  EXPECT_NE(table.out.find("CLI_COD "), std::string::npos) << table.out;
  EXPECT_NE(table.out.find(shortened + " | 9"), std::string::npos) << table.out;
  // The same call a second time must be refused because the group exists, and its text is the
  // whole error.
  HostRun again = System(create);
  EXPECT_EQ(again.err, "Já existe um grupo de KPI com este nome.\n");

  HostRun kpi = System("--group ADMIN call kuvsystem.mdmeta.universe.kpi.create UNIVERSENAME=QUILLOMAR name=margem/bruta "
                       "groupname=Metas expression=\"sum(v.valor)\" \"description=A&B <c>\"");
  ASSERT_EQ(kpi.code, 0) << kpi.err;
  table = Host("script QUILLOMAR \"describe table kpigroup_metas_target\"");
  // Creating a KPI adds a column to the group's target table: the name in upper case, with the
  // slash turned into an underscore, and _TARGET after it.
  EXPECT_NE(table.out.find("MARGEM_BRUTA_TARGET             | 6"), std::string::npos) << table.out;

  // The sample's group "vendas" and its KPI come first.
  const std::string kpis = Saved("call kuvsystem.mdmeta.read OBJNAME=kpis");
  EXPECT_EQ(kpis.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?> <root><kpis><kpi name=\"faturamento\"", 0), 0u) << kpis;
  // The KPI's name keeps its slash in the document, unlike in the column. The characters & and <
  // and > of the description are escaped, and the perspective that was not given is written as an
  // empty attribute.
  EXPECT_TRUE(kpis.ends_with("<kpi name=\"margem/bruta\" expression=\"sum(v.valor)\" groupname=\"Metas\" "
                             "description=\"A&amp;B &lt;c&gt;\" perspective=\"\"/>\r\n</kpis></root>")) << kpis;
  const std::string groups = Saved("call kuvsystem.mdmeta.read OBJNAME=kpigroups");
  // The document keeps the name cli.cod as the field name, although the column is CLI_COD. For the
  // long name it records the shortened form in lower case, the 29 letters and _1, because that
  // could not be worked out from the name alone.
  EXPECT_TRUE(groups.ends_with("<kpigroup name=\"Metas\" timedimension=\"tempo\"><dimensions><dimension "
                               "name=\"cli.cod\" fieldname=\"cli.cod\" /><dimension name=\"" + forty + "\" fieldname=\"" +
                               forty.substr(0, 29) + "_1\" /></dimensions></kpigroup>\r\n</kpigroups></root>")) << groups;
}

TEST_F(KuvSystem, NoticesStopTheirCallsAndTheLastKpiTakesItsGroupAlong) {
  // The group gets one KPI before the refused calls are made. The KPI makes the "already exists"
  // case possible, and the group is not empty when its deletion is tried.
  std::string dims = RowsetFile("dims", {{"NAME", kuvftString, 60}, {"TYPE", kuvftInteger}}, {{"cli", 3}});
  ASSERT_EQ(System("--group ADMIN call kuvsystem.mdmeta.universe.kpigroup.create UNIVERSENAME=QUILLOMAR name=Metas "
                   "timedimensionname=tempo --rowset DIMENSIONS=" + dims).code, 0);
  const std::string kpi = "--group ADMIN call kuvsystem.mdmeta.universe.kpi.";
  ASSERT_EQ(System(kpi + "create UNIVERSENAME=QUILLOMAR name=margem groupname=Metas expression=x").code, 0);
  struct Case {
    std::string call;
    std::string err;
  } cases[] = {
      {kpi + "create UNIVERSENAME=QUILLOMAR name=margem groupname=Metas", "O KPI margem já existe.\n"},
      {kpi + "create UNIVERSENAME=QUILLOMAR name=outro groupname=Nada", "Grupo Nada não encontrado.\n"},
      {kpi + "update UNIVERSENAME=QUILLOMAR name=margem groupname=Nada", "Grupo Nada não encontrado\n"},
      {"--group ADMIN call kuvsystem.mdmeta.universe.kpigroup.update UNIVERSENAME=QUILLOMAR name=Nada --rowset DIMENSIONS=" + dims,
       "O grupo Nada não foi encontrado.\n"},
      {"--group ADMIN call kuvsystem.mdmeta.universe.kpigroup.delete UNIVERSENAME=QUILLOMAR KUVMD_KPIGROUP=2",
       "Este grupo não pode ser excluído.\n"},
  };
  // The texts are compared whole. Create and update answer an unknown group with nearly the same
  // words, but only create's text has a full stop.
  for (const Case& c : cases) {
    HostRun r = System(c.call);
    EXPECT_EQ(r.code, 1) << c.call;
    EXPECT_EQ(r.err, c.err) << c.call;
  }
  HostRun stored = Host("script QUILLOMAR \"select count(*) as N from kuvmd_kpis\"");
  EXPECT_NE(stored.out.find("\n3\n"), std::string::npos) << stored.out;  // the sample's two KPIs and margem

  HostRun kpis = System("call kuvsystem.mdmeta.universe.kpi.list UNIVERSENAME=QUILLOMAR");
  EXPECT_NE(kpis.out.find("Metas"), std::string::npos) << kpis.out;
  // margem is the only KPI of the group Metas, so deleting it must also remove the group and its
  // target table. The two checks after it confirm both, while the sample's own group is untouched.
  ASSERT_EQ(System(kpi + "delete UNIVERSENAME=QUILLOMAR kuvmd_kpi=3").code, 0);
  HostRun left = Host("script QUILLOMAR \"select count(*) as N from kuvmd_kpigroups\"");
  EXPECT_NE(left.out.find("\n1\n"), std::string::npos) << left.out;  // the sample's group stays
  EXPECT_EQ(Host("script QUILLOMAR \"describe table kpigroup_metas_target\"").err,
            "Tabela não encontrada: kpigroup_metas_target\r\n(comando de script)\n");
  EXPECT_EQ(System(kpi + "delete UNIVERSENAME=QUILLOMAR kuvmd_kpi=3").code, 0);  // no such KPI: nothing
}

TEST_F(KuvSystem, TableDefinitionsCreateAlterAndDropTheirTables) {
  // Each definition row gives a column's name, type code and size. The helper fixes the three
  // fields, so every rowset in this test has the layout that addoraltertable receives.
  auto fields = [&](const std::string& name, const std::vector<std::vector<Variant>>& rows) {
    return RowsetFile(name, {{"NAME", kuvftString, 31}, {"DATATYPE", kuvftInteger}, {"DATASIZE", kuvftInteger}}, rows);
  };
  std::string three = fields("three", {{"a", 3, 0}, {"b", 1, 20}, {"c", 7, 0}});
  std::string two = fields("two", {{"a", 6, 0}, {"b", 1, 20}});
  const std::string add = "--group ADMIN call kuvsystem.dbmeta.addoraltertable DATASOURCE=QUILLOMAR NAME=t_teste --rowset fields=";
  HostRun added = System(add + three);
  ASSERT_EQ(added.code, 0) << added.err;
  HostRun described = Host("script QUILLOMAR \"describe table t_teste\"");
  EXPECT_NE(described.out.find("(3 rows)"), std::string::npos) << described.out;
  // The definition is the full list of columns, not a set of changes: a goes from type 3 to type
  // 6, b stays, and c is dropped because the new list does not name it.
  ASSERT_EQ(System(add + two).code, 0);
  described = Host("script QUILLOMAR \"describe table t_teste\"");
  EXPECT_NE(described.out.find("A    | 6    | 0"), std::string::npos) << described.out;
  EXPECT_NE(described.out.find("B    | 1    | 20"), std::string::npos) << described.out;
  EXPECT_NE(described.out.find("(2 rows)"), std::string::npos) << described.out;
  // A text that becomes a long text cannot be converted: the column is made again.
  std::string one = fields("one", {{"b", 16, 0}});
  // This list names only b, so a is dropped in the same call that makes b again with type 16. One
  // column is left.
  ASSERT_EQ(System(add + one).code, 0);
  described = Host("script QUILLOMAR \"describe table t_teste\"");
  EXPECT_NE(described.out.find("B    | 16   | 0"), std::string::npos) << described.out;
  EXPECT_NE(described.out.find("(1 rows)"), std::string::npos) << described.out;

  // A failed change leaves neither a definition nor a table behind.
  HostRun bad = System("--group ADMIN call kuvsystem.dbmeta.addoraltertable DATASOURCE=QUILLOMAR \"NAME=t x\" --rowset fields=" + two);
  EXPECT_EQ(bad.err, "Nome de tabela inválido: t x\n");
  // The count is 1 because t_teste is still the only definition; the refused name "t x" added
  // none.
  HostRun kept = Host("script QUILLOMAR \"select count(*) as N from kuvsys_tables\"");
  EXPECT_NE(kept.out.find("\n1\n"), std::string::npos) << kept.out;

  // A stored name that is no identifier never reaches "drop table"; its definition stays.
  ASSERT_EQ(Host("script QUILLOMAR \"insert into kuvsys_tables(name) values ('x; delete from DUAL')\"").code, 0);
  HostRun injected = System("--group ADMIN call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR \"name=x; delete from DUAL\"");
  EXPECT_EQ(injected.err, "Nome de tabela inválido: x; delete from DUAL\n");
  EXPECT_NE(Host("script QUILLOMAR \"select count(*) as N from kuvsys_tables\"").out.find("\n2\n"), std::string::npos);

  // A table made by a script has no row in kuvsys_tables. Dropping it through the method succeeds
  // but does nothing, so it can still be described afterwards, while t_teste, which has a
  // definition, is gone.
  ASSERT_EQ(Host("script QUILLOMAR \"create table t_solta (x integer)\"").code, 0);
  EXPECT_EQ(System("--group ADMIN call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR name=t_solta").code, 0);
  EXPECT_EQ(Host("script QUILLOMAR \"describe table t_solta\"").code, 0);
  EXPECT_EQ(System("--group ADMIN call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR name=t_teste").code, 0);
  EXPECT_EQ(Host("script QUILLOMAR \"describe table t_teste\"").code, 1);
}

// --- the callers' rights -------------------------------------------------------

TEST_F(KuvSystem, TableDefinitionsAreChangedByAdministratorsOnly) {
  // The definition has a single column. As addoraltertable drops the columns that a list leaves
  // out, carrying it out would cut the table KUVSYS_SEGURANCA down to NOME; the comparison with
  // the earlier description at the end would show it.
  std::string nameOnly = RowsetFile("nome", {{"NAME", kuvftString, 31}, {"DATATYPE", kuvftInteger}, {"DATASIZE", kuvftInteger}},
                                    {{"NOME", 1, 1000}});
  const std::string columns = "script QUILLOMAR \"describe table KUVSYS_SEGURANCA\"";
  const std::string before = Host(columns).out;
  HostRun cut = System("--group USUARIOS call kuvsystem.dbmeta.addoraltertable DATASOURCE=QUILLOMAR "
                       "NAME=KUVSYS_SEGURANCA --rowset fields=" + nameOnly);
  EXPECT_EQ(cut.err, "Acesso negado: DBMETA.AddOrAlterTable exige o grupo ADMIN\n");
  // droptable leaves a table without a definition alone. The definition is inserted so that
  // CLIENTE could really be dropped, and its survival is then due to the refusal.
  ASSERT_EQ(Host("script QUILLOMAR \"insert into kuvsys_tables(name) values ('CLIENTE')\"").code, 0);
  // ADMINISTRADORES begins with ADMIN, so the refusal also shows that the group's name is compared
  // as a whole.
  for (const char* group : {"USUARIOS", "ADMINISTRADORES"}) {
    HostRun dropped = System(std::string("--group ") + group + " call kuvsystem.dbmeta.droptable DATASOURCE=QUILLOMAR name=CLIENTE");
    EXPECT_EQ(dropped.err, "Acesso negado: DBMETA.DropTable exige o grupo ADMIN\n") << group;
  }
  EXPECT_EQ(Host(columns).out, before);
  HostRun customers = Host("script QUILLOMAR \"select count(*) as N from CLIENTE\"");
  ASSERT_EQ(customers.code, 0) << customers.err;
  EXPECT_NE(Host("script QUILLOMAR \"select count(*) as N from kuvsys_tables\"").out.find("\n1\n"), std::string::npos);
}

TEST_F(KuvSystem, OthersSecurityRecordsAndTheConfigurationStoreAreForAdministrators) {
  WriteFileAtomic(folder_ + "/dado", "assinado");
  // The group follows from the user's name, so every call reads as "who does what": admin runs in
  // ADMIN and anyone else in USUARIOS.
  auto as = [&](const std::string& user, const std::string& call) {
    return System("--user " + user + " --group " + (user == "admin" ? "ADMIN" : "USUARIOS") + " call quillomar.users." + call);
  };
  const std::string data = " CHECKSUM=7 --stream DATA=" + folder_ + "/dado";
  for (const char* name : {"USER=bob;GROUP=G", "USER=ana;GROUP=G", "GROUP=G"})
    ASSERT_EQ(as("admin", std::string("salvagrupo \"NOME=") + name + "\"" + data).code, 0) << name;
  // Four backslashes in the source are two in the command, and the shell turns these into one, so
  // the method receives QUILLOMAR\WINREG\K.
  ASSERT_EQ(as("admin", "salvaconf NOME=QUILLOMAR\\\\WINREG\\\\K TIPO_V=1 --stream VALOR_G=" + folder_ + "/dado").code, 0);
  // The administrator's list is taken before the refused calls and compared with a second one
  // after them. It also has to contain bob's record, or two empty lists would count as equal.
  const std::string listed = as("admin", "listagrupos PADRAO=%").out;

  auto refused = [](const std::string& method) {
    return "Acesso negado: quillomar.users." + method + " exige o grupo ADMIN\n";
  };
  // Each pair is a call and the method name its refusal must give. Ana may not write a group's
  // record, touch bob's, load by a pattern that would cover everyone, or use the configuration
  // store at all, not even to read it.
  const std::pair<std::string, std::string> refusals[] = {
      {"salvagrupo \"NOME=GROUP=G\"" + data, "salvagrupo"},
      {"excluirnome \"NOME=USER=bob;GROUP=G\"", "excluirnome"},
      {"carregagrupo \"NOME=USER=bob;GROUP=G\"", "carregagrupo"},
      {"ConsultaChecksum \"NOME=USER=bob;GROUP=G\"", "ConsultaChecksum"},
      {"carregagrupo \"NOME=%\"", "carregagrupo"},
      {"carregaconf NOME=QUILLOMAR\\\\WINREG\\\\K", "carregaconf"},
      {"salvaconf NOME=QUILLOMAR\\\\WINREG\\\\K TIPO_V=2 --stream VALOR_G=" + folder_ + "/dado", "salvaconf"},
      {"excluirconf NOME=QUILLOMAR\\\\WINREG\\\\K", "excluirconf"},
  };
  for (const auto& [call, method] : refusals) EXPECT_EQ(as("ana", call).err, refused(method)) << call;

  // Ana's own record, and reading the group's, are allowed. The list does not refuse her: it
  // leaves out the records of other users without saying so.
  HostRun own = as("ana", "ConsultaChecksum \"NOME=USER=ana;GROUP=G\"");
  ASSERT_EQ(own.code, 0) << own.err;
  EXPECT_NE(own.out.find("7"), std::string::npos) << own.out;
  EXPECT_EQ(as("ana", "carregagrupo \"NOME=GROUP=G\"").code, 0);
  HostRun names = as("ana", "listagrupos PADRAO=%");
  EXPECT_NE(names.out.find("USER=ana;GROUP=G"), std::string::npos) << names.out;
  EXPECT_NE(names.out.find("GROUP=G"), std::string::npos) << names.out;
  EXPECT_EQ(names.out.find("USER=bob"), std::string::npos) << names.out;

  // Nothing the refused calls asked for happened.
  EXPECT_EQ(as("admin", "listagrupos PADRAO=%").out, listed);
  EXPECT_NE(listed.find("USER=bob;GROUP=G"), std::string::npos) << listed;
  HostRun conf = as("admin", "carregaconf NOME=QUILLOMAR\\\\WINREG\\\\K");
  // The stored type is still 1. The refused salvaconf asked for type 2, so a change would be
  // visible here.
  EXPECT_NE(conf.out.find("| 1"), std::string::npos) << conf.out;
}

TEST_F(KuvSystem, ObjectFilesAreWrittenByTheMetadataGroupOnly) {
  WriteFileAtomic(mdmeta_ + "quillomar.mdu", "original");
  WriteFileAtomic(folder_ + "/novo", "trocado");
  const std::string write = " call kuvsystem.mdmeta.write OBJNAME=quillomar.mdu --stream DATA=" + folder_ + "/novo";
  EXPECT_EQ(System("--group USUARIOS" + write).err, "Acesso negado: MDMETA.Write exige o grupo ADMIN\n");
  EXPECT_EQ(ReadFileBytes(mdmeta_ + "quillomar.mdu"), "original");
  // The settings file is read and written back with one more section, so the sample size from
  // SetUp stays. The group named there takes the place of ADMIN, which is refused from now on.
  WriteFileAtomic(folder_ + "/kuvserver.ini", ReadFileBytes(folder_ + "/kuvserver.ini") + "[KUVSYSTEM]\r\nMETADATA_GROUP=MODELOS\r\n");
  EXPECT_EQ(System("--group ADMIN" + write).err, "Acesso negado: MDMETA.Write exige o grupo MODELOS\n");
  // The group is given in lower case and still matches MODELOS, so group names are compared
  // without regard to case.
  HostRun written = System("--group modelos" + write);
  ASSERT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(ReadFileBytes(mdmeta_ + "quillomar.mdu"), "trocado");

  // A failure names the file under mdmeta/, never where the server is.
  HostRun missing = System("--group MODELOS call kuvsystem.mdmeta.write OBJNAME=nada.mdo --stream DATA=" + folder_ + "/novo");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err.find(folder_), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("mdmeta/nada.mdo"), std::string::npos) << missing.err;
}

// --- files, access log, tasks ---------------------------------------------------

TEST_F(KuvSystem, FilesAreWrittenReadAndDescribedUnderFilesOnly) {
  KeepLeakCheck();
  WriteFileAtomic(folder_ + "/chunk", "conteudo");
  // The shell turns the doubled backslashes into one, so the name arrives as sub\a.txt. NBYTES is
  // larger than the data: the answer gives the 8 bytes really written, and the file lies in a new
  // subfolder of files.
  HostRun write = System("call kuvsystem.files.writefile FILENAME=sub\\\\a.txt POSITION=0 NBYTES=99 COMPBYTES=0 "
                         "--stream BUFFER=" + folder_ + "/chunk");
  ASSERT_EQ(write.code, 0) << write.err;
  EXPECT_NE(write.out.find("8      | sub\\a.txt"), std::string::npos) << write.out;
  EXPECT_EQ(ReadFileBytes(folder_ + "/files/sub/a.txt"), "conteudo");
  HostRun info = System("call kuvsystem.files.fileinfo FILENAME=sub/a.txt");
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(info.out.rfind("DATE ", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("| 8    | 0"), std::string::npos) << info.out;
  // Positions count from 0: in "conteudo" the letter t is at 3, so three bytes from there are
  // "teu". The name now has a forward slash and must reach the same file.
  HostRun read = System("call kuvsystem.files.readfile FILENAME=sub/a.txt POSITION=3 NBYTES=3 --save BUFFER=" +
                        folder_ + "/saved");
  ASSERT_EQ(read.code, 0) << read.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/saved"), "teu");
  // The two refused names fail for different reasons, which the error tells apart: one climbs out
  // with "..", the other is an absolute path.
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
  // The buffer starts as zeros and the call gets one byte less than its size, so the name ends in
  // a zero even when it had to be cut.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  ASSERT_EQ(System("call kuvsystem.system.now").code, 0);
  HostRun all = System("--group ADMIN call kuvsystem.users.accessquery");
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_NE(all.out.find("01/12/2026 08:00:00 | 4           | PC-OUTRA"), std::string::npos) << all.out;
  // The call that lists counts too: two calls from this machine.
  EXPECT_NE(all.out.find("| 2           | " + std::string(host)), std::string::npos) << all.out;
  HostRun one = System("--group ADMIN call kuvsystem.users.accessquery WORKSTATION=PC-OUTRA");
  EXPECT_NE(one.out.find("PC-OUTRA"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find(host), std::string::npos) << one.out;
  // Other users than administrators see their own workstation only.
  HostRun own = System("call kuvsystem.users.accessquery");
  EXPECT_EQ(own.out.find("PC-OUTRA"), std::string::npos) << own.out;
  // The count is 4 because each run in this test adds one for this machine: system.now, the two
  // queries by the administrator, and this query itself. A further call placed before this line
  // would change the number.
  EXPECT_NE(own.out.find("| 4           | " + std::string(host)), std::string::npos) << own.out;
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
    // A lower-case letter only marks the interface as a copy; the name itself is written in upper
    // case. So {"a", 2, false} gives the interface vendas.A in version 2 with caption "A v2", a
    // group line with an empty name, and the field CAMPO_A assigned to that group.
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
  // Runs the kuvintf tool and returns what it printed. Both output streams go into one file that
  // the next run overwrites, so a result has to be taken as the returned text.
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
  // Together the two libraries hold one interface for each case of the merge. A is newer in the
  // source, B is locked at the server, C and E are locked in the source, D and E are missing at
  // the server, and F, which the server has in a higher version, stays as it is. G exists only at
  // the server.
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
  // The rows come after the line that names the difference file. The number is 2, 3 and 3 for A, B
  // and C, the versions in the source, and -1 for D and E, which the server does not have. F does
  // not appear.
  EXPECT_EQ(r.out.substr(r.out.find("\n", at) + 1), "                             | vendas.A                   | 2      \n"
                                                    "                             | (destino travado) vendas.B | 3      \n"
                                                    "                             | (origem travada) vendas.C  | 3      \n"
                                                    "                             | vendas.D                   | -1     \n"
                                                    "                             | (origem travada) vendas.E  | -1     \n");
  // The name starts 5 characters after the find, behind "temp\", and ends with the 4 characters of
  // ".tmp". For "temp\dif1.tmp" found at 0, ".tmp" is at 9, so the length is 9 + 4 - 5 = 8, which
  // is "dif1.tmp".
  const std::string diff = folder_ + "/files/temp/" + r.out.substr(at + 5, r.out.find(".tmp", at) + 4 - at - 5);
  EXPECT_FALSE(FileExists(folder_ + "/files/novo.kuv"));

  // Only A and D came over from the source, so only these are written as copies, in lower case.
  // The libraries are compared by their dumps, which show the interfaces as text.
  build(folder_ + "/esperado.kuv", LibraryText({{"a", 2, false}, {"B", 1, true}, {"C", 1, false}, {"d", 1, false},
                                                {"F", 5, false}, {"G", 1, false}}));
  EXPECT_EQ(kuvintf("dump " + folder_ + "/servidor.kuv"), kuvintf("dump " + folder_ + "/esperado.kuv"));
  // The difference file holds what the server has ahead of the source: F, with 5 against 1, and G,
  // which the source lacks.
  build(folder_ + "/esperado.kuv", LibraryText({{"f", 5, false}, {"g", 1, false}}));
  EXPECT_EQ(kuvintf("dump " + diff), kuvintf("dump " + folder_ + "/esperado.kuv"));
}

// --- modules -----------------------------------------------------------------

namespace {

// An installation root holding the program folder "kuv" with its modules
// folder, the update set's files/apps with sysmodules.txt, and the data
// dictionary's record types; beside it the development folder of the module
// lib!mod.
class KuvModules : public KuvSystem {
 protected:
  // KuvHost::SetUp calls this to get folder_. The scratch folder is the root above it, so that
  // TearDown also removes the development folder, and the program folder has to be called kuv
  // because the paths in a pack start with that name.
  std::string NewProgramFolder() override {
    root_ = NewScratchFolder();
    ForceDirectories(root_ + "/kuv");
    return root_ + "/kuv";
  }
  void SetUp() override {
    // The base class must run first: it sets root_ and folder_ through NewProgramFolder, and dev_
    // is built from root_.
    KuvSystem::SetUp();
    InstallLibrary("dbdic.kuv");
    ForceDirectories(folder_ + "/modules");
    ForceDirectories(folder_ + "/files/apps");
    WriteFileAtomic(folder_ + "/files/apps/sysmodules.txt", "kernel32.dll\r\n");
    dev_ = root_ + "/dev/lib!mod/";
    Put("lib!mod.mproj",
        "<module><properties><version>1.0</version><description>Pedidos</description><author>Ana</author>"
        "</properties><resources><resource source=\"\\res\\*.txt\" target=\"kuv\\files\\res\\\" "
        "flags=\"recursesubdirs createallsubdirs\"/></resources></module>");
    Put("services-kuv/lib!mod.kuv", "interfaces");
    Put("routes/pedidos.lin", "route");
    Put("mdmeta/pedidos.mdo", "object");
    Put("scheduler/pedidos.ini", "[jobs]");
    Put("res/a.txt", "a");
    Put("res/sub/b.txt", "b");
    Put("models-db/lib!mod.dbd", Dictionary());
  }
  // Writes a file of the module under development and makes its folder first, so tests can add a
  // file to a new folder or replace one before compiling again.
  void Put(const std::string& path, const std::string& bytes) {
    ForceDirectories(ExtractFilePath(dev_ + path));
    WriteFileAtomic(dev_ + path, bytes);
  }
  // One table, USR_PEDIDO, of two columns; only the first recordset.
  static std::string Dictionary() {
    auto columns = test::MakeRecordset({{"NAME", 'A', 31}, {"DATATYPE", 'N', 3}, {"SIZE", 'N', 5}, {"PRECISION", 'N', 3}});
    columns->AppendValues(std::vector<Variant>{Variant("PEDIDO"), Variant(3), Variant(0), Variant(0)});
    columns->AppendValues(std::vector<Variant>{Variant("CLIENTE"), Variant(1), Variant(40), Variant(0)});
    auto objects = test::MakeRecordset({{"NAME", 'A', 31}, {"DESCRIPTION", 'A', 255}, {"TYPE", 'N', 3},
                                        {"CREATE_BLANK", 'B', 1}, {"FIELDS", 'R'}, {"INDEXES", 'R'}});
    // The columns go into the table's row as a nested recordset in its FIELDS cell. They are moved
    // there, so columns must not be used after this. INDEXES gets no value.
    objects->AppendValues(std::vector<Variant>{Variant("USR_PEDIDO"), Variant("Pedidos"), Variant(0), Variant(false),
                                               Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(columns))))});
    TMemoryStream stream;
    objects->SaveToStream(stream, 0);
    return stream.ToString();
  }
  HostRun Admin(const std::string& args) { return System("--group ADMIN call " + args); }
  std::string Count(const std::string& table) {
    return Host("script QUILLOMAR \"select count(*) as N from " + table + "\"").out;
  }
  std::string Installed(const std::string& file) { return folder_ + "/" + file; }

  std::string root_, dev_;
};

}  // namespace

TEST_F(KuvModules, CompilerPacksTheProjectIntoTheModulesFolder) {
  EXPECT_EQ(System("call kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj").err,
            "Acesso negado: MODULE.Compiler exige o grupo ADMIN\n");
  HostRun r = Admin("kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(folder_ + "/modules/lib!mod.minst"), std::string::npos) << r.out;
  using test::Entry;
  // The unpacked file is the number of entries, 9, and then the entries in a fixed order. The
  // module's interface library is in it twice, once for files\apps and once for the program
  // folder, and each development folder has its own target: routes goes to appmap, models-db to
  // dbdic, scheduler to the program folder.
  EXPECT_EQ(test::Inflate(ReadFileBytes(folder_ + "/modules/lib!mod.minst")),
            test::Le32(9) + Entry("kuv\\files\\apps\\lib!mod.kuv", "interfaces") + Entry("kuv\\lib!mod.kuv", "interfaces") +
                Entry("kuv\\appmap\\pedidos.lin", "route") + Entry("kuv\\dbdic\\lib!mod.dbd", Dictionary()) +
                Entry("kuv\\mdmeta\\pedidos.mdo", "object") + Entry("kuv\\pedidos.ini", "[jobs]") +
                Entry("kuv\\modules\\installed\\lib!mod.mproj", ReadFileBytes(dev_ + "lib!mod.mproj")) +
                Entry("kuv\\files\\res\\a.txt", "a") + Entry("kuv\\files\\res\\sub\\b.txt", "b"));
  // A library's project source without the library built beside it.
  Put("views-win32/tela.dpr", "program");
  EXPECT_EQ(Admin("kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj").err,
            "File not found " + dev_ + "views-win32/tela.dll\n");
}

TEST_F(KuvModules, InstallPutsTheFilesAltersTheTablesAndRecordsTheModule) {
  ASSERT_EQ(Admin("kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj").code, 0);
  const std::string pack = folder_ + "/modules/lib!mod.minst";
  EXPECT_EQ(System("call kuvsystem.module.install FILE_MINST=" + pack).err,
            "Acesso negado: MODULE.Install exige o grupo ADMIN\n");
  EXPECT_EQ(Admin("kuvsystem.module.install FILE_MINST=" + folder_ + "/modules/x.minst").err,
            "Módulo \"" + folder_ + "/modules/x.minst\" não encontrado\n");
  HostRun r = Admin("kuvsystem.module.install FILE_MINST=" + pack);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("True      | lib!mod"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileBytes(Installed("lib!mod.kuv")), "interfaces");
  EXPECT_EQ(ReadFileBytes(Installed("files/res/sub/b.txt")), "b");
  // The table comes from the data dictionary in the pack: USR_PEDIDO with the two columns that
  // Dictionary describes.
  HostRun table = Host("script QUILLOMAR \"describe table USR_PEDIDO\"");
  EXPECT_NE(table.out.find("CLIENTE"), std::string::npos) << table.out << table.err;
  EXPECT_NE(table.out.find("(2 rows)"), std::string::npos) << table.out;
  const std::string upd = ReadFileBytes(Installed("files/apps/lib!mod.kuv.upd"));
  for (const char* key : {"CheckSum=", "Age=", "GlobalVersion="}) EXPECT_NE(upd.find(key), std::string::npos) << upd;
  // One row for each of the nine entries of the pack. The same number after the second install
  // shows that the old list was removed first; otherwise there would be 18.
  EXPECT_NE(Count("KUVSYS_MODULE_INSTALLED_FILES").find("\n9\n"), std::string::npos);
  HostRun module = Host("script QUILLOMAR \"select NAME, VERSION, AUTHOR from KUVSYS_MODULES_INSTALLED\"");
  EXPECT_NE(module.out.find("lib!mod | 1.0     | Ana"), std::string::npos) << module.out;

  // Installed again: the record's file list is replaced, not doubled.
  ASSERT_EQ(Admin("kuvsystem.module.install FILE_MINST=" + pack).code, 0);
  EXPECT_NE(Count("KUVSYS_MODULE_INSTALLED_FILES").find("\n9\n"), std::string::npos);
  EXPECT_NE(Count("KUVSYS_MODULES_INSTALLED").find("\n1\n"), std::string::npos);
}

TEST_F(KuvModules, UnInstallRestoresEverythingWhenAFileCannotGo) {
  ASSERT_EQ(Admin("kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj").code, 0);
  ASSERT_EQ(Admin("kuvsystem.module.install FILE_MINST=" + folder_ + "/modules/lib!mod.minst").code, 0);
  EXPECT_EQ(Admin("kuvsystem.module.uninstall MODULE_INSTALLED=outro").err, "Módulo não instalado.\n");

  // A folder in place of the route file cannot be deleted as a file.
  std::remove(Installed("appmap/pedidos.lin").c_str());
  // The folder under the same name has a subfolder in it, so it cannot be removed as an empty
  // folder either. It stands for a file that is in use.
  ForceDirectories(Installed("appmap/pedidos.lin/busy"));
  HostRun failed = Admin("kuvsystem.module.uninstall MODULE_INSTALLED=lib!mod");
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.err,
            "Não foi possível desinstalar o módulo. Há arquivos em uso, saia do sistema e reinicie o kuvBroker.\n");
  // The files that could be deleted must be back with their content and the module must still be
  // recorded, so that a later attempt finds everything it needs.
  EXPECT_EQ(ReadFileBytes(Installed("files/apps/lib!mod.kuv")), "interfaces");
  EXPECT_EQ(ReadFileBytes(Installed("lib!mod.kuv")), "interfaces");
  EXPECT_NE(Count("KUVSYS_MODULE_INSTALLED_FILES").find("\n9\n"), std::string::npos);

  // This removes the obstacle but does not bring the route file back. The uninstall still
  // succeeds, so a recorded file that is already gone does not stop it.
  std::filesystem::remove_all(Installed("appmap/pedidos.lin"));
  HostRun done = Admin("kuvsystem.module.uninstall MODULE_INSTALLED=lib!mod");
  ASSERT_EQ(done.code, 0) << done.err;
  EXPECT_NE(done.out.find("True"), std::string::npos) << done.out;
  EXPECT_FALSE(FileExists(Installed("lib!mod.kuv")));
  EXPECT_FALSE(FileExists(Installed("files/res/a.txt")));
  EXPECT_NE(Count("KUVSYS_MODULE_INSTALLED_FILES").find("\n0\n"), std::string::npos);
  EXPECT_NE(Count("KUVSYS_MODULES_INSTALLED").find("\n0\n"), std::string::npos);
}

TEST_F(KuvModules, UpgradeInstallsAndReplacesThroughCalls) {
  ASSERT_EQ(Admin("kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj").code, 0);
  const std::string pack = folder_ + "/modules/lib!mod.minst";
  // Nothing is installed yet, so the first upgrade is a plain install. For the second one the
  // route file changes and the pack is compiled again to the same path; the new content must be in
  // place and the module recorded once.
  HostRun first = Admin("kuvsystem.module.upgrade FILE_MINST=" + pack);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("True      | lib!mod"), std::string::npos) << first.out;
  Put("routes/pedidos.lin", "route 2");
  ASSERT_EQ(Admin("kuvsystem.module.compiler FILE_MPROJ=" + dev_ + "lib!mod.mproj").code, 0);
  HostRun second = Admin("kuvsystem.module.upgrade FILE_MINST=" + pack);
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(ReadFileBytes(Installed("appmap/pedidos.lin")), "route 2");
  EXPECT_NE(Count("KUVSYS_MODULES_INSTALLED").find("\n1\n"), std::string::npos);
}

TEST_F(KuvModules, HostilePackIsRefusedWithNothingWritten) {
  using test::Entry;
  // The entry count is right and the first entry is valid, so the second entry's path is the only
  // reason for the refusal. That ok.txt does not exist afterwards shows that the paths are checked
  // before the first file is written.
  WriteFileAtomic(folder_ + "/modules/mau.minst",
                  test::Deflate(test::Le32(2) + Entry("kuv\\ok.txt", "ok") + Entry("kuv\\..\\..\\x", "x")));
  HostRun r = Admin("kuvsystem.module.install FILE_MINST=" + folder_ + "/modules/mau.minst");
  EXPECT_EQ(r.err, "Caminho inválido no pacote: kuv\\..\\..\\x\n");
  EXPECT_FALSE(FileExists(Installed("ok.txt")));
  EXPECT_FALSE(FileExists(root_ + "/x"));
}

TEST_F(KuvModules, InitializeClearsTheSessionsOnlyForWorkerZero) {
  // Counts the keys of both session namespaces. The insert below adds two of these and a third key
  // under OUTRO, which must outlive the clearing.
  auto sessions = [&] {
    return Host("script QUILLOMAR \"select count(*) as N from KUVSYS_KEY_VALUES where NAMESPACE like 'USERSESSION%'\"")
        .out;
  };
  ASSERT_EQ(Host("script QUILLOMAR \"insert into KUVSYS_KEY_VALUES (NAMESPACE, KEY_NAME) values ('USERSESSION_LOJAS', "
                 "'a'); insert into KUVSYS_KEY_VALUES (NAMESPACE, KEY_NAME) values ('USERSESSION_QORBA', 'b'); "
                 "insert into KUVSYS_KEY_VALUES (NAMESPACE, KEY_NAME) values ('OUTRO', 'c')\"")
                .code,
            0);
  EXPECT_EQ(Host("-worker 0 " + SystemLib() + "call kuvsystem.module.initialize").err,
            "Acesso negado: MODULE.Initialize exige o grupo ADMIN\n");
  // Worker 00 does not count as worker 0, so the number is not simply read as an integer. The call
  // still succeeds for these workers; it just leaves the two sessions alone. The option's own name
  // may be written in any case, as -Worker shows below.
  for (const char* worker : {"-worker 00", "-worker 1"}) {
    ASSERT_EQ(Host(std::string(worker) + " --group ADMIN " + SystemLib() + "call kuvsystem.module.initialize").code, 0);
    EXPECT_NE(sessions().find("\n2\n"), std::string::npos) << worker;
  }
  ASSERT_EQ(Host("-Worker 0 --group ADMIN " + SystemLib() + "call kuvsystem.module.initialize").code, 0);
  EXPECT_NE(sessions().find("\n0\n"), std::string::npos);
  EXPECT_NE(Count("KUVSYS_KEY_VALUES").find("\n1\n"), std::string::npos);
}

// --- screen customisations and extensions ---------------------------------------

namespace {

// The system library with the sample extension library beside the program.
class KuvSystemCustom : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallLibrary("quillomar!ext.kuv");
  }
  // A script's rows as a recordset stream file, for --rowset.
  std::string Rows(const std::string& name, const std::string& select) {
    std::string file = folder_ + "/" + name + ".rs";
    // ShellQuoted protects the whole script, so a dollar sign or a double quote in it needs no
    // escaping here, unlike in RowsFile, which puts it between double quotes.
    HostRun r = Host("script QUILLOMAR " + ShellQuoted(select) + " --out " + file);
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
  HostRun Sql(const std::string& sql) { return Host("script QUILLOMAR " + ShellQuoted(sql)); }
  // One customisation item row of the result field NOME: the flags, its label and width.
  std::string Item(const std::string& name, int useds, const std::string& label, int width) {
    std::string file = folder_ + "/" + name + ".rs";
    HostRun r = Test("call test.customitem NAME=NOME USEDS=" + std::to_string(useds) + " " +
                     ShellQuoted("LABEL=" + label) + " WIDTH=" + std::to_string(width) + " --out " + file);
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
  // The context and the screen's name are the same in every call, so all saves and loads of these
  // tests meet on one customisation. Only the caller, the level and the rowsets vary.
  HostRun Customise(const std::string& who, const std::string& args) {
    return System(who + " call kuvsystem.intfcust." + args + " context=ctx name=quillomar.clientes.Lista");
  }
  // The version is always asked for as Ana in VENDAS. It is only compared with an earlier answer,
  // never with a fixed text: any save that affects what she loads has to change it.
  std::string Version() {
    HostRun r = Customise("--user ana --group VENDAS", "getversion");
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
};

}  // namespace

TEST_F(KuvSystemCustom, CustomisationsAreSavedPerLevelAndMergedOnLoad) {
  // The condition 1 = 0 gives a rowset that has its field but no rows, since save is sent both
  // rowsets even when there is nothing to store for the parameters.
  const std::string none = Rows("nada", "select 0 as useds from DUAL where 1 = 0");
  const std::string before = Version();
  // Ana's own label and the group's label and width (saved by an administrator).
  HostRun own = Customise("--user ana --group VENDAS", "save level=2 --rowset params=" + none +
                                                           " --rowset fields=" + Item("ana", 0x001, "Nome da Ana", 0));
  ASSERT_EQ(own.code, 0) << own.err;
  const std::string afterOwn = Version();
  EXPECT_NE(afterOwn, before);
  HostRun group = Customise("--user chefe --group ADMIN", "save level=1 groupname=VENDAS --rowset params=" + none +
                                                              " --rowset fields=" + Item("grupo", 0x041, "Nome do grupo", 33));
  ASSERT_EQ(group.code, 0) << group.err;
  EXPECT_NE(Version(), afterOwn);

  // Without a level the load merges what applies to the user, and her own label wins over her
  // group's. With level=1 below, only the group's values come back.
  HostRun merged = Customise("--user ana --group VENDAS", "load");
  ASSERT_EQ(merged.code, 0) << merged.err;
  EXPECT_NE(merged.out.find("Nome da Ana"), std::string::npos) << merged.out;
  EXPECT_NE(merged.out.find("33"), std::string::npos) << "the group's width stays: " << merged.out;
  EXPECT_EQ(merged.out.find("Nome do grupo"), std::string::npos) << merged.out;
  HostRun groupOnly = Customise("--user ana --group VENDAS", "load level=1");
  ASSERT_EQ(groupOnly.code, 0) << groupOnly.err;
  EXPECT_NE(groupOnly.out.find("Nome do grupo"), std::string::npos) << groupOnly.out;
  EXPECT_EQ(groupOnly.out.find("Nome da Ana"), std::string::npos) << groupOnly.out;
  // Only flagged values were stored, under upper-cased paths.
  HostRun stored = Sql("select NOME from KUVSYS_USERCONF where NOME like 'QUILLOMAR\\WINREG\\2\\VENDAS\\ANA\\%' "
                       "order by NOME");
  ASSERT_EQ(stored.code, 0) << stored.err;
  EXPECT_NE(stored.out.find("QUILLOMAR\\WINREG\\2\\VENDAS\\ANA\\CTX\\QUILLOMAR.CLIENTES.LISTA\\\\RESULTSET"),
            std::string::npos) << stored.out;
}

TEST_F(KuvSystemCustom, AnotherUsersCustomisationsNeedTheAdminGroup) {
  const std::string none = Rows("nada", "select 0 as useds from DUAL where 1 = 0");
  const std::string item = Item("bia", 0x001, "Nome da Bia", 0);
  const std::string refused = "Acesso negado: personalização de outro usuário ou nível exige o grupo ADMIN\n";
  // Ana is refused for another user's name, for the group level, and also for merely loading
  // another user's customisation. No group name is needed for the second case: the level alone is
  // enough.
  for (const std::string args : {"save level=2 username=bia", "save level=1", "load username=bia"}) {
    HostRun r = Customise("--user ana --group VENDAS", args + " --rowset params=" + none + " --rowset fields=" + item);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.err, refused) << args;
  }
  // The paths are stored in upper case, hence BIA. Any count that starts with 1 would be found, so
  // the answer has to be 0, and only then is the administrator's save tried.
  EXPECT_EQ(Sql("select count(*) as N from KUVSYS_USERCONF where NOME like '%BIA%'").out.find("\n1"),
            std::string::npos);
  EXPECT_EQ(Customise("--user chefe --group ADMIN", "save level=2 username=bia --rowset params=" + none +
                                                        " --rowset fields=" + item).code, 0);
}

// Runs a sample transaction with its extensions through test.extensions, which
// calls EXTENSIONS.EXECUTE as a client does.
TEST_F(KuvSystemCustom, TransactionsRunWithTheirExtensions) {
  auto run = [&](const std::string& args) {
    HostRun r = Host(SystemLib() + "--lib " + TESTLIB_PATH + " call test.extensions TRANSACTION=quillomar.clientesobs." +
                     args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    return r.out;
  };
  // The rows hang on the class and the object's number, so the class is found by its upper-case
  // name. Sorting by OID keeps them in the order in which they were inserted, and the whole
  // printed table is returned for comparison.
  auto observations = [&](int object) {
    return Sql("select o.OBS from OBS_OBJETO o join KUVSYS_CLASS c on c.OID = o.KUVSYS_CLASS "
               "where c.KUVSYS_CLASS = 'QUILLOMAR.CLIENTESOBS' and o.KUVSYS_OBJECT = " + std::to_string(object) +
               " order by o.OID").out;
  };
  const std::string two = Rows("duas", "select 'primeira' as OBS from DUAL union all select 'segunda' from DUAL");
  const std::string none = Rows("nenhuma", "select 'x' as OBS from DUAL where 1 = 0");
  // Kind 1: the main row, then the extension's rows under the class (inserted now) and the new object.
  EXPECT_NE(run("Insere CLIENTE=9301 NOME=Ana --rowset _EXT_OBS=" + two).find("9301"), std::string::npos);
  EXPECT_EQ(observations(9301), "OBS     \n--------\nprimeira\nsegunda \n(2 rows)\n");
  // Without extension rows only the main transaction runs.
  EXPECT_NE(run("Insere CLIENTE=9302 NOME=Bia --rowset _EXT_OBS=" + none).find("9302"), std::string::npos);
  // Comparing with a select that finds nothing gives the exact form of an empty table without
  // spelling it out here.
  EXPECT_EQ(observations(9302), Sql("select OBS from OBS_OBJETO where 1 = 0").out);
  EXPECT_NE(Sql("select NOME from CLIENTE where CLIENTE = 9302").out.find("Bia"), std::string::npos);
  // Three calls with the class name have run by the end of this test's inserts and reads, but the
  // class must be registered only once.
  EXPECT_EQ(Sql("select KUVSYS_CLASS from KUVSYS_CLASS").out,
            "KUVSYS_CLASS         \n---------------------\nQUILLOMAR.CLIENTESOBS\n(1 rows)\n");
  // Kind 2, which the extension does not list, changes the object only.
  run("Altera CLIENTE=9302 NOME=Bea --rowset _EXT_OBS=" + two);
  EXPECT_EQ(observations(9302), Sql("select OBS from OBS_OBJETO where 1 = 0").out);
  EXPECT_NE(Sql("select NOME from CLIENTE where CLIENTE = 9302").out.find("Bea"), std::string::npos);
  // Kind 6: the extension's answer fills the record field of the result row.
  const std::string read = run("Le CLIENTE=9301");
  EXPECT_NE(read.find("Ana"), std::string::npos) << read;
  EXPECT_NE(read.find("primeira"), std::string::npos) << read;
  EXPECT_NE(read.find("segunda"), std::string::npos) << read;
  // Kind 3: the object's extension rows go with it.
  run("Exclui CLIENTE=9301");
  // Customer 9302 never got any extension rows, so equal outputs mean that those of 9301 are gone
  // as well.
  EXPECT_EQ(observations(9301), observations(9302));
  EXPECT_EQ(Sql("select NOME from CLIENTE where CLIENTE = 9301").out.find("Ana"), std::string::npos);
  // Another kind answers no DATA, and runs nothing.
  EXPECT_NE(run("Conta").find("NODATA"), std::string::npos);
}

TEST_F(KuvSystemCustom, InstalledTellsWhetherAnExtensionLibraryIsBesideTheHost) {
  // The second name leads to another folder, yet the answer is True: only the last part of the
  // name is looked for, beside the host.
  for (const auto& [name, installed] : std::vector<std::pair<std::string, std::string>>{
           {"quillomar!ext", "True"}, {"../../quillomar!ext", "True"}, {"quillomar!nada", "False"}}) {
    HostRun r = System("call kuvsystem.extensions.installed " + ShellQuoted("NAME=" + name));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\n" + installed), std::string::npos) << name << "\n" << r.out;
  }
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
      // The rule under the header marks where the rows begin. With several columns it contains
      // "-+-"; with a single column it is nothing but dashes. The rule itself is skipped as well,
      // because the loop goes on to the next line after setting inBody.
      inBody = line.find("-+-") != std::string::npos || (!line.empty() && line.find_first_not_of('-') == std::string::npos);
      continue;
    }
    if (line.starts_with("(") && line.ends_with(" rows)")) break;
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
      const size_t bar = line.find(" | ", start);
      std::string cell = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      // For a cell of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole
      // cell is erased. The next line then meets an empty cell and erases nothing. "SP | 194    |
      // 9492.7 " becomes SP, 194 and 9492.7.
      cell.erase(cell.find_last_not_of(' ') + 1);
      cell.erase(0, cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' '));
      cells.push_back(cell);
      if (bar == std::string::npos) break;
      // The separator is three characters long. The loop ends at the last cell, the one with no
      // separator after it, so a line without any gives a row of one cell.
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
  // strtod stops at the first character it cannot read, so both cells must have been read to their
  // end to count as numbers. The empty check is needed because an empty text is also at its end
  // without holding a number.
  if (a.empty() || b.empty() || *endA != '\0' || *endB != '\0') return false;
  // The tolerance grows with the larger value: 100 and 100.00000001 differ by 1e-8, less than
  // 1e-7, and are equal, while 9492.70 and 9492.71 are not. The comparison includes equality so
  // that 0 and 0.0 match, where the tolerance is 0.
  return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y));
}

// The rows of both sides as multisets (a repeated row counts each time):
// sorted, then compared cell by cell.
::testing::AssertionResult SameRowSets(std::vector<std::vector<std::string>> a,
                                       std::vector<std::vector<std::string>> b) {
  // The rows arrive by value, so sorting them leaves the caller's copies in their order. A query
  // need not return its rows in the order of the hand-written SQL.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " rows against " << b.size() << " of the hand-written SQL";
  for (size_t r = 0; r < a.size(); ++r) {
    // Rows of different length are unequal at once; the loop condition then keeps the cells from
    // being read, so no index runs past the shorter row.
    bool same = a[r].size() == b[r].size();
    for (size_t c = 0; same && c < a[r].size(); ++c) same = SameCell(a[r][c], b[r][c]);
    if (!same) return ::testing::AssertionFailure() << "row " << r << " differs: " << ::testing::PrintToString(a[r])
                                                    << " against " << ::testing::PrintToString(b[r]);
  }
  return ::testing::AssertionSuccess();
}

// Each case runs a query through mdq.run and its hand-written SQL as a script on the same
// database, and compares the printed rows as sets. Both runs go through kuvhost, so they print
// values in the same way.
class MdqCorpus : public KuvHostUniverse, public ::testing::WithParamInterface<TCorpusCase> {
 protected:
  // Building the sample database is most of a case's cost: it is built once
  // per run for each sample size and copied into each test's folder.
  void SetUp() override {
    KuvHostUniverse::SetUp();
    // The settings must be in place before SharedDatabase is called, because the first test to
    // need them builds the database in its own folder with exactly this file.
    WriteFileAtomic(folder_ + "/kuvserver.ini", SampleSettings());
    const std::string& database = SharedDatabase();
    ASSERT_TRUE(ForceDirectories(folder_ + "/data"));
    WriteFileAtomic(folder_ + "/data/quillomar.fdb", ReadFileBytes(database));
  }
  virtual std::string SampleSettings() const { return "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n"; }

  HostRun Run(const std::string& query, const std::string& prompts) {
    // The query is quoted here but prompts is appended as it stands, because it may hold several
    // arguments and options. A caller whose value has spaces or quotes must quote it itself.
    return Host(SystemLib() + "--lib " + TESTLIB_PATH + " call mdq.run QUERY=" + ShellQuoted(query) + " " + prompts);
  }
  HostRun Sql(const std::string& sql) { return Host("script QUILLOMAR " + ShellQuoted(sql)); }
  void ExpectSameRows(const TCorpusCase& c) {
    // Skipping and the ASSERT lines return from this function only, not from the test that called
    // it, so the tests call it as their last step.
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

 private:
  // Built in the first test's folder of each settings and kept, for the
  // run, in a folder of its own: each test's folder goes with its test.
  const std::string& SharedDatabase() {
    static const ScratchFolder kept;
    static std::map<std::string, std::string> built;
    // The settings text is the key: classes with the same settings share one database, and a class
    // with others gets its own. The returned reference stays valid when more are added, since a
    // map does not move its entries.
    const std::string settings = SampleSettings();
    if (auto found = built.find(settings); found != built.end()) return found->second;
    // Any query would do: the first work on the data source creates the database file in the
    // test's folder, which is then copied to the kept folder.
    EXPECT_EQ(Sql("select count(*) from VENDA").code, 0);
    // The number of databases built so far names the file, 0.fdb and then 1.fdb, so the file must
    // be named before the new entry goes into the map.
    const std::string file = kept / (std::to_string(built.size()) + ".fdb");
    WriteFileAtomic(file, ReadFileBytes(folder_ + "/data/quillomar.fdb"));
    return built.emplace(settings, file).first->second;
  }
};

TEST_P(MdqCorpus, QueryGivesTheRowsOfHandWrittenSql) { ExpectSameRows(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Quillomar, MdqCorpus, ::testing::ValuesIn(CorpusCases()),
                         [](const ::testing::TestParamInfo<TCorpusCase>& info) { return std::string(info.param.Name); });

// The program folders the benchmarks that run kuvhost build, built the same
// way: kuvhost does each benchmark's first database work in its folder, so a
// file a benchmark's folder misses fails here.
class BenchProgramFolder : public KuvHost {
 protected:
  // The result keeps its final slash, so callers can append a file name directly.
  static std::string Programs() {
    const std::string kuvhost(KUVHOST_PATH);
    return kuvhost.substr(0, kuvhost.rfind('/') + 1);
  }
};

TEST_F(BenchProgramFolder, ServeFolderAnswersTheSampleTransaction) {
  bench::WriteServeProgramFolder(Programs(), folder_, "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=200\r\n");
  HostRun read = Host(SystemLib() + "call quillomar.clientes.Le CLIENTE=4");
  EXPECT_EQ(read.code, 0) << read.err;
}

TEST_F(BenchProgramFolder, CorpusFolderRunsAQuery) {
  bench::WriteCorpusProgramFolder(Programs(), folder_);
  const std::vector<TCorpusCase> cases = CorpusCases();
  // A case is runnable when it gives no reason to skip it. The assertion after it is needed
  // because the iterator is dereferenced next, which is not allowed at the end of the list.
  const auto runnable = std::ranges::find_if(cases, [](const TCorpusCase& c) { return !c.Skip; });
  ASSERT_NE(runnable, cases.end());
  HostRun query = Host(bench::MdqRunArgs(KUVSYSTEM_PATH, TESTLIB_PATH, *runnable));
  EXPECT_EQ(query.code, 0) << query.err;
}

// The other benchmarks' folders, each with the first work its benchmark
// does there (kuvhost's arguments, each run in turn).
struct TBenchFolderCase {
  const char* Name;
  std::function<void(const std::string& programs, const std::string& folder)> Write;
  std::vector<std::string> Runs;
};

// GoogleTest uses this to print a case. Without it the failure text would show the bytes of the
// structure, which say nothing about the case.
void PrintTo(const TBenchFolderCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<TBenchFolderCase>& BenchFolderCases() {
  // These two are initialised before the list because its entries are built from them. The list is
  // made once and returned by reference.
  static const std::string system = SystemLib(), reports = std::string("--lib ") + KUVREPORTS_PATH + " ";
  static const std::vector<TBenchFolderCase> cases = {
      {"ReportSchedule", bench::WriteScheduleProgramFolder,
       {system + reports + "call kuvreports.reports.process CATALOG_GUID={6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01} "
                           "REPORT_FORMAT=gmprint"}},
      {"ViewletSchedule", bench::WriteViewletProgramFolder,
       {system + "--lib " + TESTLIB_PATH + " call mdq.run QUERY=" +
        ShellQuoted("select carteira.uf, sum(venda.valor) as VALOR")}},
      {"SalesReport",
       [](const std::string& programs, const std::string& folder) {
         // This writer takes the number of sales as a third argument, so a small function adapts
         // it to the two arguments that Write has.
         bench::WriteSalesReportProgramFolder(programs, folder, 200);
       },
       {system + "--lib " + RENDERTEST_PATH + " call rendertest.gmprint REPORT=vendas_por_uf"}},
      {"ServeMemory", bench::WriteServeMemoryProgramFolder,
       {"call quillomar.clientes.Le CLIENTE=4", "script QUILLOMAR 'select count(*) from KUVSYS_SEGURANCA'"}},
      {"ReportCatalog", bench::WriteCatalogProgramFiles,
       {"script QUILLOMAR 'select count(*) from CATALOGO_RELATORIOS'"}},
  };
  return cases;
}

class BenchFolder : public BenchProgramFolder, public ::testing::WithParamInterface<TBenchFolderCase> {};

TEST_P(BenchFolder, TheBenchmarksFirstWorkRuns) {
  // The benchmark's writer works on the folder that KuvHost::SetUp has already filled, and the
  // runs after it share that folder, so a later one finds the database that an earlier one made.
  GetParam().Write(Programs(), folder_);
  for (const std::string& args : GetParam().Runs) {
    HostRun run = Host(args);
    EXPECT_EQ(run.code, 0) << args << "\n" << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(BenchProgramFolder, BenchFolder, ::testing::ValuesIn(BenchFolderCases()),
                         [](const ::testing::TestParamInfo<TBenchFolderCase>& info) { return std::string(info.param.Name); });

// Questions that need the rows of the default sample (2,000 sales).
class MdqCorpusDefaultSample : public MdqCorpus {
 protected:
  // The settings are also the key in SharedDatabase, so these tests do not get the database of 200
  // sales that MdqCorpus uses.
  std::string SampleSettings() const override { return ""; }
};

TEST_P(MdqCorpusDefaultSample, QueryGivesTheRowsOfHandWrittenSql) { ExpectSameRows(GetParam()); }

// Sale values are stored in cents: their sums print as they add up.
TEST_F(MdqCorpusDefaultSample, SumsOfSaleValuesAreExact) {
  HostRun totals = Host("call quillomar.vendas.TotalPorUF");
  ASSERT_EQ(totals.code, 0) << totals.err;
  EXPECT_NE(totals.out.find("\nSP | 194    | 9492.7 \n"), std::string::npos) << totals.out;
  // The tolerance of SameCell is about 0.0001 for a sum of this size, far less than a cent, so a
  // total that is one cent off fails.
  EXPECT_TRUE(SameRowSets(PrintedRows(Sql("select sum(VALOR) from VENDA").out), {{"112964.81"}}));
}

// Sums across levels: for each measure the rows by state add up to the grand
// total, and the states' rows under a filter and under its opposite add up
// to the whole.
TEST_F(MdqCorpusDefaultSample, RowsByStateAndAFiltersPartsAddUpToTheWhole) {
  const auto sum = [&](const std::string& query) {
    HostRun run = Run(query, "");
    EXPECT_EQ(run.code, 0) << query << "\n" << run.err;
    double total = 0;
    // The measure is the last column whether or not a state stands before it, so the same helper
    // adds up the rows by state and reads the single row of the grand total.
    for (const auto& row : PrintedRows(run.out)) total += std::strtod(row.back().c_str(), nullptr);
    return total;
  };
  for (const std::string measure : {"sum(venda.valor)", "count(venda.venda)", "sum(venda.quantidade)", "faturamento",
                                    "sum(venda.liquido)", "sum(sum(venda.valor))",
                                    "count(venda.venda){f: venda.situacao = 'Aberta'}"}) {
    const double whole = sum("select " + measure);
    // The total has to be above 0: the tolerance below is a share of it, and queries that found
    // nothing would otherwise agree with one another.
    EXPECT_GT(whole, 0) << measure;
    EXPECT_NEAR(sum("select cliente.uf, " + measure), whole, 1e-9 * whole) << measure;
    // The two conditions meet at the same day without overlap: a sale on 2024-01-01 counts only in
    // the second. Both parts must be above 0, or the filter would not have divided anything.
    const double before = sum("select cliente.uf, " + measure + " where venda.data < '2024-01-01'");
    const double after = sum("select cliente.uf, " + measure + " where venda.data >= '2024-01-01'");
    EXPECT_GT(before, 0) << measure;
    EXPECT_GT(after, 0) << measure;
    EXPECT_NEAR(before + after, whole, 1e-9 * whole) << measure;
  }
}

// A condition on a nested aggregate has no value per grouped row: it is
// refused with the forms a condition takes.
TEST_F(MdqCorpusDefaultSample, AConditionOnANestedAggregateSaysWhichFormsAConditionTakes) {
  HostRun query = Run("select cliente.uf, sum(venda.valor) where max(sum(venda.valor)) > 1500", "");
  EXPECT_NE(query.code, 0);
  EXPECT_NE(query.err.find("max(sum(venda.valor)) agrega outra agrega"), std::string::npos) << query.err;
  EXPECT_NE(query.err.find("medidas (uma agrega"), std::string::npos) << query.err;
  EXPECT_NE(query.err.find("rank ou rsum de uma medida."), std::string::npos) << query.err;
}

INSTANTIATE_TEST_SUITE_P(Quillomar, MdqCorpusDefaultSample, ::testing::ValuesIn(DefaultSampleCases()),
                         [](const ::testing::TestParamInfo<TCorpusCase>& info) { return std::string(info.param.Name); });

// The system method compiles and runs as the test method does; the
// conditions it is sent join the query's own as one more group.
TEST_F(MdqCorpus, TheServerMethodAnswersAsTheTestMethod) {
  // The copy as std::string lets the SQL texts be joined with + from literals. Each case holds a
  // name, the query, its arguments and the SQL whose rows it must give.
  const std::string sold = kSold;
  const std::vector<TCorpusCase> cases = {
      {"Prompt", "select cliente.nome, sum(venda.quantidade) where cliente.uf = prompt(':uf')", "uf=SP",
       "select c.NOME, sum(v.QUANTIDADE)" + sold + " and c.UF = 'SP' group by c.NOME"},
      {"DateRange", "select produto.categoria, sum(venda.valor) where venda.data between prompt(':periodo')",
       "periodo_start=2023-03-01 periodo_end=2023-03-31",
       "select p.CATEGORIA, sum(v.VALOR)" + sold + " and v.DATA between '2023-03-01' and '2023-03-31' group by p.CATEGORIA"},
      // A prompt without a value asks nothing.
      {"PromptWithoutAValue", "select cliente.nome, sum(venda.quantidade) where cliente.uf = prompt(':uf')", "uf=",
       "select c.NOME, sum(v.QUANTIDADE)" + sold + " group by c.NOME"},
      {"Conditions", "select cliente.uf, count(venda.venda) where cliente.uf = 'SP'",
       "CONDITIONS=" + ShellQuoted("(produto.categoria = 'Limpeza') OR (produto.categoria = 'Padaria')"),
       "select c.UF, count(v.VENDA)" + sold + " and c.UF = 'SP' and p.CATEGORIA in ('Limpeza', 'Padaria') group by c.UF"},
  };
  for (const TCorpusCase& c : cases) {
    // The query goes to mdquery.execute of the system library, without the test library. A date
    // range prompt takes two arguments, named after the prompt with _start and _end.
    HostRun query = System("call kuvsystem.mdquery.execute QUERY=" + ShellQuoted(c.Query) + " " + c.Prompts);
    ASSERT_EQ(query.code, 0) << c.Name << "\n" << query.err;
    HostRun sql = Sql(c.Sql);
    ASSERT_EQ(sql.code, 0) << sql.err;
    EXPECT_FALSE(PrintedRows(query.out).empty()) << c.Name << "\n" << query.out;
    EXPECT_TRUE(SameRowSets(PrintedRows(query.out), PrintedRows(sql.out))) << c.Name << "\n" << query.out << "\n" << sql.out;
  }
}

// A list prompt comes as a rowset parameter: the values of its first field.
TEST_F(MdqCorpus, ListPromptsTakeTheFirstFieldOfARowset) {
  const std::string ufs = RowsFile("ufs", "select UF from CLIENTE where UF in ('SP', 'RJ') group by UF");
  // The rowset carries the prompt's name, ufs, and comes as an option in the place of the plain
  // arguments. Its two states must act like the list in the SQL below.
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
    // There are two layers of quotes: the single quotes inside reach kuvhost and mark the value as
    // text, and ShellQuoted protects the whole from the shell. No customer has such a name, so the
    // right answer is a result without rows.
    HostRun query = Run("select cliente.nome, sum(venda.valor) where cliente.nome = prompt(':nome')",
                        "nome=" + ShellQuoted("'" + tricky + "'"));
    ASSERT_EQ(query.code, 0) << tricky << "\n" << query.err;
    EXPECT_TRUE(PrintedRows(query.out).empty()) << query.out;
  }
  EXPECT_EQ(Sql(count).out, before);
}

// A serialize query inserts into the object's table; the identity key comes back.
TEST_F(MdqCorpus, SerializeInsertsIntoATableWithAnIdentityKey) {
  // The universe describes the object nota, but the sample database has no table for it, so the
  // test makes it. The key is left to the database, which is why the queries below give only the
  // text.
  ASSERT_EQ(Sql("create table NOTA (NOTA integer generated by default as identity primary key, TEXTO varchar(60))").code,
            0);
  // The argument is named after the object and its attribute, NOTA_TEXTO. The shell removes the
  // quotes here, and the semicolon and dashes must be stored as part of the text; the last check
  // reads them back.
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
