#include "host/script/script_parser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/script/parsed_scripts.h"
#include "host/script/script_errors.h"
#include "host/script/script_interpreter.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

std::vector<std::string> Sources(const std::string& script) {
  std::vector<std::string> sources;
  for (const auto& statement : ParseScript(script)) sources.push_back(statement->Source());
  return sources;
}

// A script is parsed once per text while kept; its transaction kind and the
// sets its loops walk come with the parse; a script that fails to parse is
// not kept (it fails every time); past the cap the kept ones are parsed again.
TEST(ScriptParserTest, ParsedScriptsAreKeptByTheirText) {
  const std::string reading = "select A from T where B = :B";
  std::shared_ptr<const TParsedScript> first = ParsedScript(reading);
  EXPECT_EQ(ParsedScript(reading), first);
  EXPECT_EQ(first->Kind, TTransactionKind::ReadOnly);
  ASSERT_EQ(first->Statements.size(), 1u);

  std::shared_ptr<const TParsedScript> writing = ParsedScript("#each() ITENS\r\ninsert into T values (:ITENS.A)");
  EXPECT_NE(writing, first);
  EXPECT_EQ(writing->Kind, TTransactionKind::Write);
  EXPECT_EQ(writing->Names.Walked, std::vector<std::string>{"ITENS"});

  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_THROW(ParsedScript("select #naoexiste(1) from T"), EScriptError);

  for (size_t i = 0; i <= kKeptScripts; ++i) ParsedScript("select " + std::to_string(i) + " from T");
  std::shared_ptr<const TParsedScript> again = ParsedScript(reading);
  EXPECT_NE(again, first);
  EXPECT_EQ(ParsedScript(reading), again);
}

// Threads asking at once whether new scripts walk a set: where two parse
// the same text, one parse is kept and the other is its caller's alone,
// which must stay whole while it is read (a freed parse read here made the
// sanitizer stop a serving host).
TEST(ScriptParserTest, ScriptsParsedAtOnceByManyThreadsAreReadWhole) {
  constexpr int kThreads = 8, kScripts = 300;
  std::atomic<int> waiting = kThreads, wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (--waiting; waiting > 0;) std::this_thread::yield();
      for (int i = 0; i < kScripts; ++i) {
        const std::string script = "#each() ITENS\r\ninsert into T" + std::to_string(i) + " values (:ITENS.A)";
        if (!ScriptWalksSet(script, "itens") || ScriptWalksSet(script, "OUTROS")) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST(ScriptParserTest, SplitsStatementsAtSemicolonsOutsideTextsCommentsAndParentheses) {
  EXPECT_EQ(Sources("select 'a;b' from dual; // one; two\r\n"
                    "update t set x = \"c;d\" where y in (select z from w where v = ';');;\r\n"
                    "/* ; */ delete from t\r\n"),
            (std::vector<std::string>{"select 'a;b' from dual",
                                      "update t set x = \"c;d\" where y in (select z from w where v = ';')",
                                      "delete from t"}));
  EXPECT_TRUE(ParseScript(" ; \r\n// nothing\r\n;").empty());
}

TEST(ScriptParserTest, DirectivesEndWhereTheirGrammarSays) {
  // "#each" takes the one statement after it; "#call" ends at its parenthesis.
  EXPECT_EQ(Sources("delete from d where k=:k;#each() dimensions as fld; insert into d values(:k,:fld.name) "
                    "#return(id);#call kuvsystem.x.evolve(:name,:universename)\r\nselect 1 from dual"),
            (std::vector<std::string>{"delete from d where k=:k", "#each() dimensions as fld;",
                                      "#call kuvsystem.x.evolve(:name,:universename)", "select 1 from dual"}));
  // A line break ends the header of "#each" as ";" does.
  EXPECT_EQ(Sources("#EACH() FIELDS\r\n  INSERT INTO t (A)\r\n  VALUES (:FIELDS.A)\r\n  #RETURN(K);"
                    "#each() v as x\n;select 1 from dual"),
            (std::vector<std::string>{"#EACH() FIELDS", "#each() v as x\n;"}));
  EXPECT_EQ(Sources("#CALL:MAC KUVSYSTEM.UTILS.GetMacAddressServer(); describe table VENDA; describe objects"),
            (std::vector<std::string>{"#CALL:MAC KUVSYSTEM.UTILS.GetMacAddressServer()", "describe table VENDA",
                                      "describe objects"}));
  // A method table as compiled queries prepare it: "#set(" ends at its ")", marks lead the statement they mark.
  EXPECT_EQ(Sources("#private() #set(W,${#createtable(A INTEGER)})\r\n#call:_CALL_W m.x(P=:V.P);\r\n"
                    "#each() _CALL_W AS CALL_W;\r\n #rpl(no) insert into t(A) values(:CALL_W.A);\r\n"
                    "#noerror() create index idx_#replace(W) on #replace(W)(A);"),
            (std::vector<std::string>{"#set(W,${#createtable(A INTEGER)})", "#call:_CALL_W m.x(P=:V.P)",
                                      "#each() _CALL_W AS CALL_W;",
                                      "#noerror() create index idx_#replace(W) on #replace(W)(A)"}));
}

TEST(ScriptParserTest, ScriptsThatBreakTheGrammarFailBeforeRunning) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"select #foo(1) from dual", "Diretiva desconhecida: #foo"},
      {"select #if(a, b) from dual", "A diretiva #if recebeu 2 argumentos"},
      {"select #now from dual", "A diretiva #now precisa de"},
      {"select #null_to_z(x from dual", "Parêntese não fechado"},
      {"select 'aberto from dual", "Texto não terminado na posição 7"},
      {"select 1 from dual /* sem fim", "Comentário não terminado"},
      {"describe table \"VENDA\"", "Nome de tabela inválido: \"VENDA\""},
      {"describe table X-Y", "Comando describe inválido"},
      {"describe table VENDA$\xC7", "Nome de tabela inválido"},
      {"describe tables", "Comando describe inválido"},
      {"#each() vendas", "Esperado \";\""},
      {"#each() vendas;", "#each sem comando a repetir"},
      {"#each() vendas\r\n", "#each sem comando a repetir"},
      {"#call (a)", "Esperado o nome do método"},
      {"#call a.b(x + 1)", "Argumento inválido em #call"},
      {"#call a.b(P=:X, 1.2.3)", "Número inválido: 1.2.3"},
      {"#noerror(x) select 1 from dual", "#noerror() não recebe argumentos"},
      {"#noerror()", "#noerror() sem comando"},
      {"#private() ;", "Esperado um comando depois da marca"},
      {"#set(a,{#view(select 1 from dual)}", "Parêntese não fechado"},
  };
  for (const auto& [script, message] : cases) {
    try {
      ParseScript(script);
      ADD_FAILURE() << script;
    } catch (const EScriptError& e) {
      EXPECT_NE(e.Message().find(Utf8ToCp1252(message)), std::string::npos) << script << " -> " << e.Message();
    }
  }
}

}  // namespace
}  // namespace kuv
