/*
 * Runs scripts on a Firebird connection through the fixture and checks the answered rows, the
 * stored data and the error messages. Parameters bound on the command go into env_.Params, the
 * call's own inputs into inputs_, and calls_ both answers "#call" and records what was asked of
 * it. These settings last for the whole test, so a later script sees what an earlier step set, and
 * the order of the steps matters. Tests that need tables of their own create them under names
 * beginning with S_.
 */
#include "host/script/script_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "host/script/returned_key.h"
#include "host/script/script_errors.h"
#include "host/script/script_test_fixture.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/defs/field_type.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {
namespace {

TEST_F(ScriptInterpreterTest, ValuesAreBoundSoQuotesAndSqlInThemAreStoredVerbatim) {
  Run("create table S_TEXT (ID integer, T varchar(200))");
  // Holds a quote, a statement, a comment mark and a directive: pasted into the SQL, it would
  // break the insert or be expanded.
  std::string tricky = std::string("x'); delete from S_TEXT; -- \"#if(:ID,1,2)\" ação "_w);
  // Set as "id" and "T" but read as ":Id" and ":t", since names ignore case.
  env_.Params.Set("id", 1);
  env_.Params.Set("T", tricky);
  inputs_.Values["ID2"] = 2;  // not bound on the command: the call's input of the same name
  inputs_.Values["T2"] = tricky + "2";
  // :NOT_GIVEN is neither bound nor an input and is stored as null. The check made before a run
  // concerns names that directives read, not plain references like this one.
  Run("insert into S_TEXT values (:Id, :t); insert into S_TEXT values (:id2, :T2); "
      "insert into S_TEXT values (:NOT_GIVEN, 'sem chave')");
  // "nulls last" fixes the row without a key in third place, so the indexes below hold.
  auto rows = Rows("select ID, T from S_TEXT order by ID nulls last");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1].ToString(), tricky);
  EXPECT_EQ(rows[1][0].ToInt(), 2);
  EXPECT_EQ(rows[1][1].ToString(), tricky + "2");
  EXPECT_TRUE(rows[2][0].IsEmpty());  // a null field of a recordset
  // The second row's text ends in an extra 2, so the bound value finds just the first.
  EXPECT_EQ(Rows("select T from S_TEXT where T = :T").size(), 1u);
}

TEST_F(ScriptInterpreterTest, AFailingScriptRollsBackAndNamesTheStatementThatFailed) {
  Run("create table S_FAIL (K integer)");
  // Two inserts succeed before the third fails. The blanks before the third statement and before
  // its semicolon are there to show that the message quotes it trimmed.
  std::string error = ErrorOf("insert into S_FAIL values (1);\r\n insert into S_FAIL values (2);\r\n"
                              "  insert into S_NO_SUCH_TABLE values (3) ;");
  EXPECT_NE(error.find("Table unknown"), std::string::npos) << error;
  EXPECT_TRUE(error.ends_with("\r\ninsert into S_NO_SUCH_TABLE values (3)")) << error;
  // The rows of the two good inserts are gone too, and no transaction stays open on the
  // connection.
  EXPECT_EQ(Count("S_FAIL"), 0);
  EXPECT_FALSE(db_.InTransaction());
}

TEST_F(ScriptInterpreterTest, ACallOnTheSameConnectionSharesTheTransactionAndItsFailureStaysInside) {
  Run("create table S_NEST (K integer)");
  // The script inserts 1, "falha" inserts 99 and then fails, and "conta" counts. The inner runs
  // use a save point of the outer transaction; in a transaction of their own they could not see
  // the uncommitted row.
  calls_.Answer = [&](const TCall& call) -> TScriptRows {
    if (call.Method == "conta") return Run("select count(*) as N from S_NEST");
    try {
      // The first insert must succeed before the second fails, so that there is inner work to
      // undo.
      Run("insert into S_NEST values (99); insert into S_NO_SUCH_TABLE values (1)");
    } catch (const EScriptError&) {
      // a method that handles its failure: its work is undone, the caller's kept
    }
    return nullptr;
  };
  auto rows = Rows("insert into S_NEST values (1); #call falha(); #call conta()");
  EXPECT_EQ(rows[0][0].ToInt(), 1);  // the caller's uncommitted row is seen; the failed one is gone
  EXPECT_EQ(Count("S_NEST"), 1);
}

TEST_F(ScriptInterpreterTest, DescribeReadsTheSystemTables) {
  Run("create table S_DESC (ID integer not null, NOME varchar(40), PRECO numeric(15,2), FOTO blob sub_type binary, "
      "OBS blob sub_type text, QUANDO timestamp, DIA date, ATIVO boolean, QTD bigint, CODIGO char(3))");
  Run(std::string("comment on column S_DESC.NOME is 'Nome do cliente, com ação'"_w));
  // The name is given in lower case and still finds S_DESC.
  TScriptRows described = Run("describe table s_desc");
  EXPECT_EQ(FieldNames(described), (std::vector<std::string>{"NAME", "TYPE", "SIZE", "DESCRIPTION", "VISIBLE", "DECIMALS"}));
  auto table = AllRows(described);
  // Name, type and size. A size is expected for the character columns alone; the numeric and the
  // bigint both come as floating numbers.
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"ID", kuvftInteger, 0},    {"NOME", kuvftString, 40},     {"PRECO", kuvftFloat, 0}, {"FOTO", kuvftBlob, 0},
      {"OBS", kuvftMemo, 0},      {"QUANDO", kuvftDateTime, 0}, {"DIA", kuvftDate, 0},     {"ATIVO", kuvftBoolean, 0},
      {"QTD", kuvftFloat, 0},     {"CODIGO", kuvftString, 3}};
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table[i][0].ToString(), std::get<0>(expected[i]));
    EXPECT_EQ(table[i][1].ToInt(), std::get<1>(expected[i])) << std::get<0>(expected[i]);
    EXPECT_EQ(table[i][2].ToInt(), std::get<2>(expected[i])) << std::get<0>(expected[i]);
    EXPECT_TRUE(table[i][4].ToBool());
    // Only the exact number has a scale.
    EXPECT_EQ(table[i][5].ToInt(), std::get<0>(expected[i]) == "PRECO" ? 2 : 0) << std::get<0>(expected[i]);
  }
  EXPECT_EQ(table[1][3].ToString(), std::string("Nome do cliente, com ação"_w));
  // ID has no comment in the database, so its description is empty.
  EXPECT_TRUE(table[0][3].IsEmpty());

  // The list holds DUAL and the tables created here but leaves out the system tables.
  std::vector<std::string> objects;
  for (const auto& row : Rows("describe objects")) objects.push_back(row[0].ToString());
  EXPECT_NE(std::find(objects.begin(), objects.end(), "DUAL"), objects.end());
  EXPECT_NE(std::find(objects.begin(), objects.end(), "S_DESC"), objects.end());
  EXPECT_EQ(std::find(objects.begin(), objects.end(), "RDB$RELATIONS"), objects.end());
  // A subquery used as a value fails when it gives more than one row, so this also shows that DUAL
  // does not hold several.
  EXPECT_EQ(Rows("select min((select dual from dual)) from dual")[0][0].ToInt(), 1);
  EXPECT_NE(ErrorOf("describe table S_NADA").find("Tabela não encontrada: S_NADA"_w), std::string::npos);
}

// Firebird names both columns COUNT; the rows number the second as a join does.
TEST_F(ScriptInterpreterTest, ColumnsOfOneNameAreNumbered) {
  TScriptRows result = Run("select count(DUAL), count(*), max(DUAL) as COUNT_1 from DUAL");
  ASSERT_TRUE(result);
  // The second COUNT becomes COUNT_1. That name is then taken when the third column asks for it,
  // so it becomes COUNT_1_1.
  EXPECT_EQ(FieldNames(result), (std::vector<std::string>{"COUNT", "COUNT_1", "COUNT_1_1"}));
  EXPECT_EQ(AllRows(result)[0][1].ToInt(), 1);
}

// An exact number keeps its scale as its decimals, through sums and nested
// rows alike; floating numbers keep the default, integers none.
TEST_F(ScriptInterpreterTest, ExactNumbersKeepTheirScaleAsDecimals) {
  // 7 is the default of floating numbers. A bigint travels as one and takes it too, while count(*)
  // keeps no decimals.
  const struct {
    const char* Column;
    char Letter;
    int Decimals;
  } cases[] = {{"sum(VALOR)", 'N', 2},
               {"max(PRECO)", 'N', 2},
               {"cast(1.5 as numeric(9,3))", 'N', 3},
               {"cast(1 as numeric(18,4))", 'N', 4},
               {"cast(VALOR as double precision)", 'N', 7},
               {"avg(cast(VALOR as double precision))", 'N', 7},
               {"cast(1 as bigint)", 'N', 7},
               {"count(*)", 'N', 0},
               {"sum(QUANTIDADE)", 'N', 7}};
  for (const auto& c : cases) {
    // Each expression runs in a plain select and again beside a nested rowset, because both ways
    // of making rows must define the first field alike.
    for (const std::string& script :
         {std::string("select ") + c.Column + " as X from VENDA v join PRODUTO p on p.PRODUTO = v.PRODUTO rows 1",
          std::string("select:outer ") + c.Column +
              " as X, #rowset({select:inner DUAL from dual}) from VENDA v join PRODUTO p on p.PRODUTO = v.PRODUTO rows 1"}) {
      TScriptRows rows = Run(script);
      ASSERT_TRUE(rows) << script;
      const TKUVSymbolDef& def = rows->Recordset().FieldDef(0);
      EXPECT_EQ(def.DataType(), c.Letter) << script;
      EXPECT_EQ(def.Decimals(), c.Decimals) << script;
    }
  }
}

TEST_F(ScriptInterpreterTest, LabelledStatementsAreNamedResultSetsThatReferencesRead) {
  Run("create table S_REF (ID integer generated by default as identity primary key, NOME varchar(20))");
  // The inserts return the keys 1 and 2. The select reads row 1 by the first key, and the update
  // writes "primeira!" into row 2 by the second, so each statement depends on sets labelled before
  // it.
  TScriptRows result = Run(
      "insert:nova into S_REF (NOME) values ('primeira') #return(ID);\r\n"
      "insert:outra into S_REF (NOME) values ('segunda') #RETURN(ID);\r\n"
      "select:MAIN ID, NOME from S_REF where ID = :nova.id;\r\n"
      "update S_REF set NOME = :main.NOME || '!' where ID = :OUTRA.ID");
  ASSERT_TRUE(result);
  EXPECT_EQ(FieldNames(result)[1], "NOME");  // the last statement with rows: the select
  EXPECT_EQ(AllRows(result)[0][1].ToString(), "primeira");
  // The highest key comes first: row 2, which held "segunda" until the update.
  EXPECT_EQ(Rows("select NOME from S_REF order by ID desc")[0][0].ToString(), "primeira!");
  TScriptRows returned = Run("insert:x into S_REF (NOME) values ('terceira') #return(ID, NOME)");
  // 64-bit integers, wider than the rowsets' 32-bit integer fields, come as floating numbers.
  auto wide = Rows("select cast(1099511627776 as bigint) as B, count(*) as N from S_REF");
  // The value is 2 to the power 40, too large for 32 bits; it must come back exact.
  EXPECT_EQ(wide[0][0].ToInt64(), int64_t{1} << 40);
  EXPECT_EQ(wide[0][1].ToInt(), 3);
  EXPECT_EQ(returned->FieldType(0), kuvftInteger);
  EXPECT_EQ(AllRows(returned)[0][1].ToString(), "terceira");
  // A set without the field and a label that does not exist are both errors. A set that exists but
  // is empty is none: it reads as null, and a comparison with null selects nothing.
  EXPECT_NE(ErrorOf("select:m ID from S_REF; select ID from S_REF where ID = :m.NADA")
                .find("Campo NADA não encontrado em m"_w),
            std::string::npos);
  EXPECT_NE(ErrorOf("select ID from S_REF where ID = :fantasma.ID").find("Conjunto de registros não encontrado"_w),
            std::string::npos);
  EXPECT_EQ(Rows("select:vazio ID from S_REF where ID < 0; select NOME from S_REF where ID = :vazio.ID").size(), 0u);  // a set without rows reads as null
  // The set labelled MAIN answers, whatever yields rows after it.
  TScriptRows main = Run("insert:MAIN into S_REF (NOME) values ('quarta') #return(ID);\r\n"
                         "insert:det into S_REF (NOME) values ('quinta') #return(NOME)");
  ASSERT_TRUE(main);
  // The second insert also returns rows, with the field NOME, so the single field ID shows which
  // set answered.
  EXPECT_EQ(FieldNames(main), std::vector<std::string>{"ID"});
}

TEST_F(ScriptInterpreterTest, InlineDirectivesBecomeFirebirdSql) {
  Run("create table S_DIR (ID integer generated by default as identity, N integer, S varchar(10), "
      "QUANDO timestamp, QUEM varchar(31), GRUPO varchar(31))");
  // The second row is all nulls, so that each null directive has something to replace.
  Run("insert into S_DIR (N, S) values (5, 'cinco'); insert into S_DIR (N, S) values (null, null)");
  auto rows = Rows("select #if(N > 1, \"grande\", \"pequeno\") as TAM, #null_to_z(N) as NZ, #NULL_TO_N(N,-1) as NN, "
                   "#null_to_s(S, \".\") as SS, #if(S is null, \"it's\", S) as Q from S_DIR order by ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].ToString(), "grande");
  // With N null the condition N > 1 is unknown, which takes the second branch just as false does.
  EXPECT_EQ(rows[1][0].ToString(), "pequeno");
  EXPECT_EQ(rows[1][1].ToInt(), 0);
  EXPECT_EQ(rows[1][2].ToInt(), -1);
  EXPECT_EQ(rows[1][3].ToString(), ".");
  EXPECT_EQ(rows[0][4].ToString(), "cinco");
  // The apostrophe inside a double-quoted text must survive the change into a Firebird text.
  EXPECT_EQ(rows[1][4].ToString(), "it's");
  TDateTime before = Now();
  auto stamped =
      Rows("insert into S_DIR (QUANDO, QUEM, GRUPO) values (#now(), #USER(), #group()) #return(QUANDO, QUEM, GRUPO)")[0];
  // Dates count in days, so 1.0 / 1440 allows a difference of one minute.
  EXPECT_NEAR(stamped[0].ToDate(), before, 1.0 / 1440);
  // The user and the group are not set in this test; they come from the fixture's environment.
  EXPECT_EQ(stamped[1].ToString(), "maria");
  EXPECT_EQ(stamped[2].ToString(), "VENDAS");
}

TEST_F(ScriptInterpreterTest, EachRepeatsTheNextStatementForEveryRow) {
  Run("create table S_EACH (ID integer generated by default as identity, NOME varchar(40), TIPO integer)");
  env_.Params.Set("dimensions", RowsValue(MakeTable({"NAME", "TYPE"}, {{"ano", 3}, {"mes", 3}, {"uf", 1}}, {kuvftString, kuvftInteger})));
  // The insert runs three times, once per row of the set. The answer is still the select's, as the
  // last statement with rows and with no set labelled MAIN.
  TScriptRows inserted = Run(
      "delete from S_EACH;#each() dimensions as fld; insert into S_EACH (NOME, TIPO) values(:fld.name, :fld.type) "
      "#return(ID);select 1 as UM from dual");
  EXPECT_EQ(FieldNames(inserted)[0], "UM");
  TScriptRows ids = Run("#each() dimensions as fld; insert into S_EACH (NOME) values(:fld.name) #return(ID)");
  EXPECT_EQ(ids->RowCount(), 3);  // the rows of every pass
  // Three rows from the first script and three from the second.
  EXPECT_EQ(Count("S_EACH"), 6);

  inputs_.Values["USERS"] = RowsValue(MakeTable({"NAME"}, {{"ana"}, {"bia"}}));
  // Without "as", the fields are read by the set's own name.
  Run("#EACH() USERS;\r\n  INSERT INTO S_EACH (NOME, TIPO) VALUES (:USERS.NAME, 7)");
  TScriptRows from = MakeTable({"NAME", "EMAIL"}, {{"Ana", "ana@exemplo.com"}, {"Bia", "bia@exemplo.com"}});
  // The walked set is a field of another set's row. Inside the loop the outer row stays readable,
  // so :MAIL.ID gives 40 on both passes.
  env_.Params.Set("MAIL", RowsValue(MakeTable({"ID", "FROM"}, {{40, RowsValue(from)}}, {kuvftInteger, kNestedRowsType})));
  Run("#EACH() MAIL.FROM AS USER; INSERT INTO S_EACH (NOME, TIPO) VALUES (:USER.EMAIL, :MAIL.ID)");
  auto rows = Rows("select NOME, TIPO from S_EACH where TIPO in (7, 40) order by NOME");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0].ToString(), "ana");
  EXPECT_EQ(rows[1][0].ToString(), "ana@exemplo.com");
  EXPECT_EQ(rows[1][1].ToInt(), 40);

  // A result set of the same script can be walked too: it holds ana and bia, whose two rows change
  // from 7 to 8.
  Run("select:v distinct NOME from S_EACH where TIPO = 7; #each() v; update S_EACH set TIPO = 8 where NOME = :v.NOME");
  EXPECT_EQ(Rows("select count(*) from S_EACH where TIPO = 8")[0][0].ToInt(), 2);
  EXPECT_NE(ErrorOf("#each() nada; select 1 from dual").find("Conjunto de registros não encontrado: nada"_w),
            std::string::npos);
}

TEST_F(ScriptInterpreterTest, CallRunsTheHandlerWithItsArgumentsAndNamesItsRows) {
  // One method gives rows and the others give null, which covers both kinds of answer in a single
  // script.
  calls_.Answer = [](const TCall& call) -> TScriptRows {
    if (call.Method == "KUVSYSTEM.UTILS.GetMacAddressServer") return MakeTable({"MAC_ADDRESS"}, {{"00-1A-2B"}});
    return nullptr;
  };
  env_.Params.Set("universename", "vendas");
  env_.Params.Set("tblflds", RowsValue(MakeTable({"NAME"}, {{"A"}})));
  // The label MAC makes the first call's rows a set, read by the select and then passed on as an
  // argument of the second call. The last call mixes a parameter with each kind of literal.
  TScriptRows result = Run(
      "#CALL:MAC KUVSYSTEM.UTILS.GetMacAddressServer();\r\n"
      "select cast(:MAC.MAC_ADDRESS as varchar(20)) as M from dual;\r\n"
      "#call kuvsystem.dbmeta.addoraltertable(datasource=:universename,name=:MAC.MAC_ADDRESS,fields=:tblflds);\r\n"
      "#CALL: QUILLOMAR!MAIL.EMAIL.TOEMAIL(:x, \"quillomar\", 12, -3, 1.5, TRUE, null)");
  EXPECT_EQ(AllRows(result)[0][0].ToString(), "00-1A-2B");  // calls that return nothing leave the result
  ASSERT_EQ(calls_.Made.size(), 3u);
  const auto& alter = calls_.Made[1];
  EXPECT_EQ(alter.Method, "kuvsystem.dbmeta.addoraltertable");
  // Named arguments arrive in the order written, each with its name, and the rowset arrives whole.
  ASSERT_EQ(alter.Arguments.size(), 3u);
  EXPECT_EQ(alter.Arguments[0].Name, "datasource");
  EXPECT_EQ(alter.Arguments[0].Value.ToString(), "vendas");
  EXPECT_EQ(alter.Arguments[1].Value.ToString(), "00-1A-2B");
  EXPECT_EQ(AllRows(RowsOf(alter.Arguments[2].Value))[0][0].ToString(), "A");
  const auto& positional = calls_.Made[2];
  EXPECT_EQ(positional.Method, "QUILLOMAR!MAIL.EMAIL.TOEMAIL");
  ASSERT_EQ(positional.Arguments.size(), 7u);
  EXPECT_TRUE(positional.Arguments[0].Name.empty());
  // :x is not bound anywhere and arrives as null, in its place, so the later arguments keep their
  // positions.
  EXPECT_TRUE(positional.Arguments[0].Value.IsNull());
  EXPECT_EQ(positional.Arguments[1].Value.ToString(), "quillomar");
  EXPECT_EQ(positional.Arguments[2].Value.ToInt(), 12);
  EXPECT_EQ(positional.Arguments[3].Value.ToInt(), -3);
  EXPECT_DOUBLE_EQ(positional.Arguments[4].Value.ToDouble(), 1.5);
  EXPECT_TRUE(positional.Arguments[5].Value.ToBool());
  EXPECT_TRUE(positional.Arguments[6].Value.IsNull());

  // Without a handler the statement fails, and the message names the method that was asked for.
  env_.Calls = nullptr;
  EXPECT_NE(ErrorOf("#call a.b()").find("Chamada de métodos indisponível para a.b"_w), std::string::npos);
}

TEST_F(ScriptInterpreterTest, ACancelledCallStopsAndLeavesTheDatabaseUnchanged) {
  Run("create table S_CANCEL (K integer)");
  TCancelToken token;
  env_.Cancel = &token;
  const std::string cancelled = std::string("Execução cancelada"_w);

  // between the passes of a loop
  int passes = 0;
  calls_.Answer = [&](const TCall&) -> TScriptRows {
    // The token is set during the third of five passes. That pass ends, and the fourth never
    // starts.
    if (++passes == 3) token.Cancel();
    return nullptr;
  };
  env_.Params.Set("LINHAS", RowsValue(MakeTable({"N"}, {{1}, {2}, {3}, {4}, {5}}, {kuvftInteger})));
  EXPECT_EQ(ErrorOf("insert into S_CANCEL values (1); #each() LINHAS; #call passo(:LINHAS.N)"), cancelled);
  EXPECT_EQ(passes, 3);
  // The token stays set, so a new script on the same environment fails as well.
  EXPECT_EQ(ErrorOf("select 1 from dual"), cancelled);  // a cancelled call runs nothing more

  // inside a long database operation, from another thread
  TCancelToken running;
  // A fresh token is needed because the first one remains cancelled.
  env_.Cancel = &running;
  // The pause lets the script reach its long query. The cross join of four copies of a system
  // table is there to still be running when the token is set after 100 milliseconds.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running.Cancel();
  });
  EXPECT_EQ(ErrorOf("insert into S_CANCEL values (2); "
                    "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"),
            cancelled);
  // The thread refers to the local token, so it must end before the token does.
  canceller.join();
  // Taken away so that the count below does not run under a cancelled token.
  env_.Cancel = nullptr;
  // Both inserts that came before a cancellation were rolled back.
  EXPECT_EQ(Count("S_CANCEL"), 0);
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

TEST_F(ScriptInterpreterTest, CheckStopsWithItsMessageWhenTheConditionHoldsForARow) {
  Run("create table S_CHECK (NOME varchar(20))");
  // On the first run the count is 0, so "N>0" fails and the insert follows. On the second the
  // count is 1 and the check stops the script.
  const std::string script = "#check(\"select count(*) as N from S_CHECK where NOME=:nome\",\"N>0\",\"Já existe.\");"
                             "insert into S_CHECK values (:nome) #return(NOME)";
  env_.Params.Set("nome", "a");
  TScriptRows first = Run(script);
  EXPECT_EQ(FieldNames(first), std::vector<std::string>{"NOME"});  // the check yields no rows
  // An exact match: the message stands alone, without the statement that a database failure
  // carries after it.
  EXPECT_EQ(ErrorOf(script), "Já existe.");
  EXPECT_EQ(Count("S_CHECK"), 1);
  // Two arguments instead of three are refused, and below a condition on a column the select does
  // not give is reported by that column's name.
  EXPECT_NE(ErrorOf("#check(\"select 1 from dual\", \"1=1\")").find("#check espera"), std::string::npos);
  EXPECT_NE(ErrorOf("#check(\"select 1 as N from dual\", \"NADA>0\", \"x\")").find("NADA"), std::string::npos);
}

TEST_F(ScriptInterpreterTest, RowsetNestsAnInnerSelectPerOuterRow) {
  Run("create table S_GRP (ID integer, NOME varchar(20))");
  Run("create table S_DIM (GRP integer, NOME varchar(20))");
  // In group 1, b is stored before a, so the expected order shows that the inner "order by" is
  // kept.
  Run("insert into S_GRP values (1, 'g1'); insert into S_GRP values (2, 'g2'); "
      "insert into S_DIM values (1, 'b'); insert into S_DIM values (1, 'a'); insert into S_DIM values (2, 'c')");
  // The nested rows are those of the recordset's current row, so the position must be set before
  // the field is read.
  auto nested = [](const TScriptRows& rows, int32_t row, const std::string& field) {
    rows->Recordset().GoTo(row);
    std::vector<std::string> names;
    for (const auto& values : AllRows(RowsOfData(rows->NestedRowset(field).get())))
      names.push_back(values[0].ToString());
    return names;
  };
  // The expected names show that a nested field is called after the label of its select and stands
  // where "#rowset" was written.
  struct Case {
    std::string select;
    std::vector<std::string> fields;
  } cases[] = {
      // With a comma before it, between two, or none at all (the KPI group list writes it so).
      {"select:main ID,NOME,#rowset({select:dims NOME from S_DIM where GRP=:main.ID order by NOME}) from S_GRP "
       "order by ID",
       {"ID", "NOME", "dims"}},
      {"select:main ID,#rowset({select:dims NOME from S_DIM where GRP=:main.ID order by NOME}),#rowset({select:n "
       "count(*) from S_DIM where GRP=:main.ID}) from S_GRP order by ID",
       {"ID", "dims", "n"}},
      {"select:main ID,NOME#rowset({select:dims NOME from S_DIM where GRP=:main.ID order by NOME}) from S_GRP "
       "order by ID",
       {"ID", "NOME", "dims"}},
      // A compiled query's whole script: its sections, then the main select that names the rows.
      {"select:main ID,#rowset({//QUERY q\r\n#set(q,${#createtable(NOME VARCHAR(20))});\r\n"
       "#private() insert into #replace(q) (NOME)\r\nselect:q NOME from S_DIM where GRP=:main.ID;\r\n\r\n"
       "//MAIN \r\nselect:dims NOME from #replace(q) order by NOME;\r\n\r\n}) from S_GRP order by ID",
       {"ID", "dims"}},
  };
  for (const Case& c : cases) {
    TScriptRows rows = Run(c.select);
    EXPECT_EQ(FieldNames(rows), c.fields) << c.select;
    EXPECT_EQ(nested(rows, 0, "dims"), (std::vector<std::string>{"a", "b"})) << c.select;
    // In the last case the inner script fills a work table for each outer row. Rows left from
    // group 1 would appear here as a and b beside c.
    EXPECT_EQ(nested(rows, 1, "dims"), std::vector<std::string>{"c"}) << c.select;
  }
  // The inner script must stand in braces.
  EXPECT_NE(ErrorOf("select #rowset(select NOME from S_DIM) from S_GRP").find("#rowset espera"), std::string::npos);
}

TEST_F(ScriptInterpreterTest, ARowsetSentAsItsSavedTextReadsAsThatRowset) {
  Run("create table S_SAVED (NOME varchar(20))");
  // The input is the rowset's text, not a rowset value, so it has to be read back before it can be
  // walked.
  inputs_.Values["USERS"] = Variant(MakeTable({"NAME"}, {{"ana"}, {"bia"}})->AsText());
  Run("#each() USERS as u; insert into S_SAVED values (:u.NAME)");
  EXPECT_EQ(Count("S_SAVED"), 2);
  // Outside a loop a reference reads the first row of the set, here "ana".
  EXPECT_EQ(Rows("select NOME from S_SAVED where NOME = :USERS.NAME").size(), 1u);  // the first row
  // A line break ends the header as ";" does.
  Run("#EACH() USERS\r\n  insert into S_SAVED\r\n  values (:USERS.NAME);");
  EXPECT_EQ(Count("S_SAVED"), 4);
  // A text that is no saved rowset is reported as an unknown set.
  inputs_.Values["TEXTO"] = "abc";
  EXPECT_NE(ErrorOf("#each() TEXTO; select 1 from dual").find("Conjunto de registros não encontrado"_w),
            std::string::npos);
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

TEST_F(ScriptInterpreterTest, MakeListBindsAFieldOfEveryRowOfASet) {
  Run("create table S_MAKELIST (K integer)");
  Run("insert into S_MAKELIST values (1); insert into S_MAKELIST values (2); insert into S_MAKELIST values (3)");
  env_.Params.Set("IDS", RowsValue(MakeTable({"ID"}, {{Variant(1)}, {Variant(3)}}, {kuvftInteger})));
  EXPECT_EQ(RowSet("select K from S_MAKELIST where K in #makelist(IDS, ID)"), (std::vector<std::string>{"1|", "3|"}));
  // An empty set must still give valid SQL that matches nothing.
  env_.Params.Set("IDS", RowsValue(MakeTable({"ID"}, {}, {kuvftInteger})));
  EXPECT_TRUE(Rows("select K from S_MAKELIST where K in #makelist(IDS,ID)").empty());
  // A result set of the script, by its label.
  EXPECT_EQ(RowSet("select:LOW K from S_MAKELIST where K < 3; update S_MAKELIST set K = K * 10 where K in "
                   "#MAKELIST(LOW,K); select K from S_MAKELIST"),
            (std::vector<std::string>{"10|", "20|", "3|"}));
  // The field is checked even though the set is empty at this point.
  EXPECT_NE(ErrorOf("select K from S_MAKELIST where K in #makelist(IDS,NADA)").find("NADA"), std::string::npos);
}

TEST_F(ScriptInterpreterTest, AnOptionalClauseStaysOnlyWhenItsParametersHaveValues) {
  Run("create table S_OPTIONAL (K integer, T varchar(10))");
  Run("insert into S_OPTIONAL values (1, 'a'); insert into S_OPTIONAL values (2, 'b')");
  // A clause in brackets stays when all the parameters inside it have values. The second one names
  // MAX and T, so T alone does not bring it in.
  const std::string query = "select K from S_OPTIONAL where K > :MIN [and T = :T] [and K < :MAX and T <> :T]";
  env_.Params.Set("MIN", 0);
  EXPECT_EQ(Rows(query).size(), 2u);  // T and MAX absent
  env_.Params.Set("T", std::string());
  EXPECT_EQ(Rows(query).size(), 2u);  // an empty text is no value
  env_.Params.Set("T", "b");
  EXPECT_EQ(RowSet(query), (std::vector<std::string>{"2|"}));
  // With both clauses kept, T = :T and T <> :T contradict each other. An empty result therefore
  // proves that the second clause joined.
  env_.Params.Set("MAX", 5);
  EXPECT_TRUE(Rows(query).empty());  // both clauses now
  // A bracket that is never closed is an error, not plain text.
  EXPECT_NE(ErrorOf("select K from S_OPTIONAL where K > 0 [and T = :T").find("["), std::string::npos);
}

TEST_F(ScriptInterpreterTest, TranslateGivesTheTextOfEachListedCode) {
  Run("create table S_LIST (K integer, C varchar(5))");
  Run("insert into S_LIST values (1, 'a'); insert into S_LIST values (2, 'b'); insert into S_LIST values (3, 'c')");
  // Codes and texts are bound; a quote stays a quote, an unlisted code gives null.
  EXPECT_EQ(RowSet("select K, CAST(#TRANSLATE(K, '1':'Um', \"2\" : 'D''agua') AS VARCHAR(100)) from S_LIST"),
            (std::vector<std::string>{"1|Um|", "2|D'agua|", "3||"}));
  // K is here both a column and a parameter, and the codes are compared with an expression instead
  // of a plain column.
  env_.Params.Set("K", 2);
  EXPECT_EQ(RowSet(std::string("select #translate(upper(C), 'B':'Bê', 'C':'Cê') from S_LIST where K >= :K"_w)),
            (std::vector<std::string>{std::string("Bê|"_w), std::string("Cê|"_w)}));
  // In turn: no branch at all, no colon, no code, no text, and an "else" that is not the last
  // branch.
  for (const char* wrong : {"select #translate(K) from S_LIST", "select #translate(K, '1' 'Um') from S_LIST",
                            "select #translate(K, : 'Um') from S_LIST", "select #translate(K, 1: ) from S_LIST",
                            "select #translate(K, else: 'x', 1: 'Um') from S_LIST"})
    EXPECT_NE(ErrorOf(wrong).find("#translate espera"), std::string::npos) << wrong;
}

TEST_F(ScriptInterpreterTest, TranslateWithUnquotedBranchesIsACaseOverTheScriptText) {
  Run("create table S_DUE (K integer, F integer, T timestamp)");
  // The last row has a null K, which equals no key and so goes to the "else" branch.
  Run("insert into S_DUE values (1, 30, '2024-01-01 10:00:00'); insert into S_DUE values (2, 3, '2024-01-01 10:00:00');"
      "insert into S_DUE values (7, 2, '2024-01-01 10:00:00'); insert into S_DUE values (null, 1, '2024-01-01 10:00')");
  // Keys and values are script text ("else:T" too: the colon of a reference
  // splits the branch); a parameter after a blank and a quoted text stay bound.
  env_.Params.Set("DIAS", 5);
  // Row 1 adds 30 minutes and gives 10:30. Row 2 adds 3/24 of a day and gives 13:00; 1e0 avoids
  // the integer division that would make 1/24 zero. Row 7 matches the key 3 + 4 and adds the bound
  // 5 days. The null row adds F as one day.
  EXPECT_EQ(RowSet("select K, cast(#translate(K, 2: T + (1e0/24 * F), 1: dateadd(F minute to T), 3 + 4: dateadd(:DIAS day to T),"
                   " else:T+F) as varchar(24)) from S_DUE order by K nulls last"),
            (std::vector<std::string>{"1|2024-01-01 10:30:00.0000|", "2|2024-01-01 13:00:00.0000|",
                                      "7|2024-01-06 10:00:00.0000|", "|2024-01-02 10:00:00.0000|"}));
  EXPECT_EQ(RowSet("select #translate(K, 1: 'um', else: 'x''y') from S_DUE where K = 7"),
            (std::vector<std::string>{"x'y|"}));
  // Reads like a condition on purpose. Bound as a value it equals itself for the one row where K
  // is 1; pasted into the SQL it would change the query.
  env_.Params.Set("X", "1 or 1=1");
  EXPECT_EQ(RowSet("select count(*) from S_DUE where #translate(K, 1: :X, else: 'n') = '1 or 1=1'"),
            (std::vector<std::string>{"1|"}));
}

TEST_F(ScriptInterpreterTest, AnInsertThatLeavesItsReturnedKeyOutTakesItFromASequence) {
  Run("create table S_SEQ (ID integer, NOME varchar(20))");
  Run("create table S_SEQ_OUTRA (ID bigint, NOME varchar(20))");
  Run("create table S_SEQ_IDENT (ID integer generated by default as identity, NOME varchar(20))");
  Run("insert into S_SEQ values (5, 'antiga')");
  // The sequence starts past the table's largest key and goes on across runs.
  EXPECT_EQ(Rows("insert:N into S_SEQ (NOME) values ('a') #return(ID)")[0][0].ToInt(), 6);
  // The comma and brackets are in the bound value, so they must not disturb the search for the
  // ends of the lists. The insert below also leaves out the blanks around its brackets.
  env_.Params.Set("X", "b, (c)");
  EXPECT_EQ(RowSet("INSERT:N INTO S_SEQ(NOME)VALUES(:X) #RETURN(id, NOME)"), (std::vector<std::string>{"7|b, (c)|"}));
  // A key the insert sets is kept; another table has a sequence of its own.
  EXPECT_EQ(Rows("insert into S_SEQ (ID, NOME) values (40, 'c') #return(ID)")[0][0].ToInt(), 40);
  // The bracket is inside a quoted text here and must not end the value list. The table is empty,
  // so its keys begin at 1.
  EXPECT_EQ(Rows("insert into S_SEQ_OUTRA (NOME) values (')') #return(ID)")[0][0].ToInt(), 1);
  // An identity fills its own column; a text column is no key to count.
  EXPECT_EQ(Rows("insert into S_SEQ_IDENT (NOME) values ('d') #return(ID)")[0][0].ToInt(), 1);
  // NOME is returned but not set; as a text column it gets no sequence and stays null.
  EXPECT_TRUE(Rows("insert into S_SEQ (ID) values (41) #return(NOME)")[0][0].IsEmpty());
  // No sequence may be left behind for a column that numbers itself.
  EXPECT_TRUE(Rows("select 1 from rdb$generators where rdb$generator_name = '" +
                   KeySequenceName("S_SEQ_IDENT", "ID") + "'").empty());
  // The expected rows stand in text order, which puts 40 before 5.
  EXPECT_EQ(RowSet("select ID from S_SEQ"), (std::vector<std::string>{"40|", "41|", "5|", "6|", "7|"}));
}

// The catalog is asked once per table and column; a change of the table's
// definition makes the host ask again.
TEST_F(ScriptInterpreterTest, ReturnedKeyColumnsAreAskedOfTheCatalogOncePerTableDefinition) {
  Run("create table S_SEQ_CACHE (ID integer, NOME varchar(20))");
  // Gives how far one script moves the counter. The counter belongs to the process, so the
  // difference is what counts, not its value.
  const auto asked = [&](const std::string& script) {
    const int64_t before = KeyCatalogQueries();
    Run(script);
    return KeyCatalogQueries() - before;
  };
  const std::string insert = "insert into S_SEQ_CACHE (NOME) values ('a') #return(ID)";
  // Reading the table's largest key is not counted, as it does not go through HasRow.
  EXPECT_EQ(asked(insert), 2);  // the column's kind, the sequence's existence
  EXPECT_EQ(asked(insert), 0);
  EXPECT_EQ(asked("insert into S_SEQ_CACHE (ID) values (50) #return(NOME)"), 1);  // a text column: no sequence
  // A negative answer is remembered as well.
  EXPECT_EQ(asked("insert into S_SEQ_CACHE (ID) values (51) #return(NOME)"), 0);
  EXPECT_EQ(asked("alter table S_SEQ_CACHE add OUTRO integer"), 0);
  // The changed definition dropped the answer for ID, so both questions come again; this time the
  // sequence is found and not created.
  EXPECT_EQ(asked(insert), 2);
  // Recreated with an identity key, the table fills its own key: no sequence value.
  Run("drop table S_SEQ_CACHE");
  Run("create table S_SEQ_CACHE (ID integer generated by default as identity, NOME varchar(20))");
  // The first question already rules the column out, so the sequence is not asked about.
  EXPECT_EQ(asked(insert), 1);
  // The identity gave 1 to the insert just above and gives 2 here.
  EXPECT_EQ(Rows("insert into S_SEQ_CACHE (NOME) values ('b') #return(ID)")[0][0].ToInt(), 2);
  // Another statement that only names a table keeps the answers.
  EXPECT_EQ(asked("select count(*) from S_SEQ_CACHE"), 0);
  EXPECT_EQ(asked(insert), 0);
}

}  // namespace
}  // namespace kuv
