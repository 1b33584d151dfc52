/*
 * Runs whole scripts that define work tables and views, in the shapes the query compiler writes,
 * and compares their rows with hand-written SQL. Much of the rest is about lifetime: the tests
 * list the database's objects before and after a run, or read Firebird's catalogue during it, to
 * show when a work table exists and that none remains. Others cover undoing a failed statement,
 * rolling back a failed run, and refusing malformed definitions before anything runs.
 */
#include "host/script/work_tables.h"

#include <gtest/gtest.h>

#include "host/script/script_test_fixture.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

class WorkTablesTest : public ScriptInterpreterTest {
 protected:
  // The database's objects as comparable text. Taken before and after a run, two equal lists show
  // that the run left no table or index behind.
  std::vector<std::string> Objects() { return RowSet("describe objects"); }
};

// The section of a measure level as the query compiler writes it: the work
// table "query_1", its index, the level's insert, then the main select
// reading "#replace(query_1)".
constexpr const char* kMeasureLevelScript =
    "//QUERY query_1\r\n"
    "#set(query_1,${#createtable(VENDA_CLIENTE INTEGER,SUM_VENDA_VALOR_ DOUBLE PRECISION)});\r\n"
    "#noerror() create index idx_#replace(query_1) on #replace(query_1)(VENDA_CLIENTE);\r\n"
    "#private() //MAIN \r\n"
    "insert into #replace(query_1) (VENDA_CLIENTE,SUM_VENDA_VALOR_)\r\n"
    "select:query_1 VENDA_VENDA_VENDA.CLIENTE as VENDA_CLIENTE,\r\n"
    "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
    " from VENDA VENDA_VENDA_VENDA\r\n"
    " group by VENDA_VENDA_VENDA.CLIENTE;\r\n\r\n\r\n\r\n"
    "//MAIN \r\n"
    "select:MAIN CLIENTE_CLIENTE_CLIENTE.UF as CLIENTE_UF,\r\n"
    "#null_to_z(max(QUERY_1.SUM_VENDA_VALOR_)) as MAX_SUM_VENDA_VALOR_\r\n"
    " from CLIENTE CLIENTE_CLIENTE_CLIENTE join #replace(query_1) QUERY_1"
    " on QUERY_1.VENDA_CLIENTE = CLIENTE_CLIENTE_CLIENTE.CLIENTE\r\n"
    " group by CLIENTE_CLIENTE_CLIENTE.UF;\r\n\r\n";

TEST_F(WorkTablesTest, TheWorkedExampleRunsAsWrittenAndGivesTheHandWrittenRows) {
  const std::string select =
      "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
      "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
      " from VENDA VENDA_VENDA_VENDA\r\n"
      " group by VENDA_VENDA_VENDA.SITUACAO;\r\n\r\n";
  auto expected = RowSet("select SITUACAO, coalesce(sum(VALOR), 0) from VENDA group by SITUACAO");
  // Makes sure the comparisons below are not between empty results.
  ASSERT_EQ(expected.size(), 3u);
  // A leading comment and the "#nofilter()" mark, alone or together, must change neither the field
  // names nor the rows.
  for (std::string prefix : {"", "//MAIN \r\n", "#nofilter()\r\n", "//MAIN \r\n#nofilter()\r\n"}) {
    TScriptRows rows = Run(prefix + select);
    EXPECT_EQ(FieldNames(rows), (std::vector<std::string>{"VENDA_SITUACAO", "SUM_VENDA_VALOR_"})) << prefix;
    EXPECT_EQ(RowSet(prefix + select), expected) << prefix;
  }
  std::vector<std::string> before = Objects();
  // The inner select does the work table's part: it sums the sales of each client, and the outer
  // one takes the largest sum per UF. The clause "#null_to_z" needs no counterpart as long as the
  // sums are not null.
  EXPECT_EQ(RowSet(kMeasureLevelScript),
            RowSet("select c.UF, max(t.S) from CLIENTE c join (select CLIENTE, sum(VALOR) as S from VENDA "
                   "group by CLIENTE) t on t.CLIENTE = c.CLIENTE group by c.UF"));
  EXPECT_EQ(Objects(), before);  // the work table went with the run
}

TEST_F(WorkTablesTest, AWorkTableIsAPrivateTemporaryTableWithAShortUniqueNameAndItsIndex) {
  // Read inside the run: the table, its kind and the index named after it.
  auto rows = Rows(
      "#set(t1,${#createtable(K INTEGER)});\r\n"
      "#set(t2,${#createtable(K INTEGER)});\r\n"
      "#noerror() create index idx_#replace(t1) on #replace(t1)(K);\r\n"
      "insert into #replace(t1) (K) values (1);\r\n"
      "select trim(r.rdb$relation_name), r.rdb$relation_type, (select count(*) from rdb$indices i where "
      "i.rdb$relation_name = r.rdb$relation_name and i.rdb$index_name = 'IDX_' || r.rdb$relation_name) as INDICES, "
      "(select count(*) from #replace(t1)) as LINHAS from rdb$relations r where r.rdb$relation_name starting with 'WT_' "
      "order by r.rdb$relation_id");
  // One row per work table, in order of creation through the relation's id: row 0 is t1, with an
  // index and one inserted row, and row 1 is t2, with neither.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0][0].ToString(), rows[1][0].ToString());
  for (const auto& row : rows) {
    // The 4 added bytes are the "idx_" put before the name; the whole must fit Firebird's 31-byte
    // identifiers.
    EXPECT_LE(row[0].ToString().size() + 4, 31u) << row[0].ToString();
    EXPECT_EQ(row[1].ToInt(), 5);  // a global temporary table whose rows go with the transaction
    // The subquery counts t1's rows whichever table the outer row describes, so both rows show 1.
    // It also proves that the run sees its own insert.
    EXPECT_EQ(row[3].ToInt(), 1);
  }
  // The index was found as 'IDX_' plus the table's physical name, so "#replace" was also expanded
  // in the middle of an identifier.
  EXPECT_EQ(rows[0][2].ToInt(), 1);
  // A new run, after the first one's transaction ended, finds neither table in the catalogue.
  EXPECT_EQ(Rows("select count(*) from rdb$relations where rdb$relation_name starting with 'WT_'")[0][0].ToInt(), 0);
  EXPECT_NE(NewWorkTableName(), NewWorkTableName());
}

TEST_F(WorkTablesTest, AFailedRunLeavesNoWorkTableAndNoChangedRow) {
  Run("create table S_WT_FAIL (K integer)");
  std::vector<std::string> before = Objects();
  // Only the last statement fails, after rows were written to an ordinary table, a work table was
  // created and filled, and a view over it was read. The failure therefore has all of these to
  // undo.
  std::string error = ErrorOf(
      "insert into S_WT_FAIL values (1);\r\n"
      "#set(query_1,${#createtable(K INTEGER)});\r\n"
      "insert into #replace(query_1) (K) select K from S_WT_FAIL;\r\n"
      "#private() #set(v,{#view(select:v K from #replace(query_1))});\r\n"
      "insert into S_WT_FAIL select K + 1 from #replace(v) x;\r\n"
      "insert into S_NO_SUCH_TABLE values (1);");
  EXPECT_NE(error.find("S_NO_SUCH_TABLE"), std::string::npos) << error;
  EXPECT_EQ(Objects(), before);
  // Before the failure the table held 1, inserted directly, and 2, which is K + 1 read through the
  // view. Both went with the rollback.
  EXPECT_EQ(Count("S_WT_FAIL"), 0);
  EXPECT_FALSE(db_.InTransaction());
  // Bad definitions fail as errors and leave nothing behind either.
  EXPECT_NE(ErrorOf("#set(t,${#createtable(K NO_SUCH_TYPE)})").find("NO_SUCH_TYPE"), std::string::npos);
  // Each view is well formed alone. Writing v for the last select requires w, which requires v
  // again while v is still being written; without that check the expansion would never end.
  EXPECT_NE(ErrorOf("#set(v,{#view(select * from #replace(w))}); #set(w,{#view(select * from #replace(v))});\r\n"
                    "select count(*) from #replace(v) x")
                .find("Visão definida sobre si mesma: "_w),
            std::string::npos);
  EXPECT_EQ(Objects(), before);
}

// A script run by a "#call" shares its caller's transaction: its work tables
// last until that transaction ends.
TEST_F(WorkTablesTest, TheWorkTablesOfACalledScriptGoWhenTheCallersTransactionEnds) {
  std::vector<std::string> before = Objects();
  // The answer to the call is itself a script, run while the caller's run is still open, so it
  // joins the caller's transaction.
  calls_.Answer = [&](const TCall&) {
    return Run("#set(t,${#createtable(K INTEGER)}); insert into #replace(t) (K) values (7); "
               "select:MAIN K from #replace(t)");
  };
  auto rows = Rows("#call:R m.faz(); select count(*) from rdb$relations where rdb$relation_name starting with 'WT_'");
  // The called script has already finished, yet its table is still in the catalogue because the
  // caller's transaction is open. The next check shows it gone once the caller ends.
  EXPECT_EQ(rows[0][0].ToInt(), 1);
  EXPECT_EQ(Objects(), before);
}

TEST_F(WorkTablesTest, AViewIsItsSelectWithItsValuesBound) {
  env_.Params.Set("MINIMO", 100.0);
  // The view holds a reference, not a value: ":MINIMO" is bound when the main select writes the
  // view in place of "#replace(caras)".
  EXPECT_EQ(RowSet("#private() #set(caras,{#view(select:caras SITUACAO, VALOR from VENDA where VALOR > :MINIMO)});\r\n"
                   "select:MAIN x.SITUACAO, count(*) from #replace(caras) x group by x.SITUACAO;"),
            RowSet("select SITUACAO, count(*) from VENDA where VALOR > 100 group by SITUACAO"));
}

TEST_F(WorkTablesTest, NoErrorUndoesTheFailedStatementAndGoesOn) {
  Run("create table S_NOERR (K integer)");
  // The first two texts convert to integers and the third does not, so the loop fails on its last
  // pass, after two inserts succeeded.
  inputs_.Values["LINHAS"] = RowsValue(MakeTable({"K"}, {{"1"}, {"2"}, {"não é número"_w}}));
  // Two statements fail under "#noerror()": the loop, and the index on a table that does not
  // exist. Neither may stop the run or undo the 10 inserted before them.
  auto rows = Rows(
      "insert into S_NOERR values (10);\r\n"
      "#noerror() #each() LINHAS as l; insert into S_NOERR values (:l.K);\r\n"
      "#noerror() create index IDX_S_NOERR on S_NO_SUCH_TABLE (K);\r\n"
      "select K from S_NOERR order by K");
  ASSERT_EQ(rows.size(), 1u);  // the rows of the loop's first passes are undone with it
  EXPECT_EQ(rows[0][0].ToInt(), 10);
  // Read again after the run: the 10 was committed although two statements had failed.
  EXPECT_EQ(Count("S_NOERR"), 1);
}

// A method table as the query compiler prepares it: the "_VALS" line first,
// then the work table filled from the call's rows.
TEST_F(WorkTablesTest, AMethodTableIsFilledFromTheCallsRowsAndReadAsATable) {
  inputs_.Values["ANO"] = 2025;
  // Stands in for the method: whatever is called, it answers two rows with the work table's
  // columns.
  calls_.Answer = [](const TCall&) {
    return MakeTable({"CLIENTE", "TOTAL"}, {{1, 10.5}, {2, 20.25}}, {kuvftInteger, kuvftFloat});
  };
  // The data goes through four steps: the "_VALS" row supplies SITUACAO to the call, the call's
  // rows are kept under its label, "#each()" inserts them one at a time into the work table, and
  // the main select reads that table. The order matters, as each step reads what an earlier one
  // named.
  auto rows = Rows(
      "select:MTD_vendas_lista_MAIN_VALS 'Faturada' as SITUACAO FROM DUAL;\r\n"
      "#private() #set(MTD_vendas_lista_MAIN,${#createtable(CLIENTE INTEGER,TOTAL DOUBLE PRECISION)})\r\n"
      "#call:_CALL_MTD_vendas_lista_MAIN vendas.lista(SITUACAO=:MTD_vendas_lista_MAIN_VALS.SITUACAO,ANO=:ANO);\r\n"
      "#each() _CALL_MTD_vendas_lista_MAIN AS CALL_MTD_vendas_lista_MAIN;\r\n"
      " #rpl(no) insert into #replace(MTD_vendas_lista_MAIN)(CLIENTE,TOTAL) "
      "values(:CALL_MTD_vendas_lista_MAIN.CLIENTE,:CALL_MTD_vendas_lista_MAIN.TOTAL);\r\n\r\n"
      "#nofilter()\r\n"
      "select:MAIN M.CLIENTE, M.TOTAL from #replace(MTD_vendas_lista_MAIN) M order by M.CLIENTE;\r\n\r\n");
  // The call runs once, although the loop over its answer makes two passes.
  ASSERT_EQ(calls_.Made.size(), 1u);
  EXPECT_EQ(calls_.Made[0].Method, "vendas.lista");
  ASSERT_EQ(calls_.Made[0].Arguments.size(), 2u);
  // Arguments arrive in the order the script writes them, one read from the "_VALS" row and the
  // other from the inputs.
  EXPECT_EQ(calls_.Made[0].Arguments[0].Name, "SITUACAO");
  EXPECT_EQ(calls_.Made[0].Arguments[0].Value.ToString(), "Faturada");
  EXPECT_EQ(calls_.Made[0].Arguments[1].Value.ToInt(), 2025);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].ToInt(), 2);
  EXPECT_DOUBLE_EQ(rows[1][1].ToDouble(), 20.25);
}

TEST_F(WorkTablesTest, MalformedSetIsAnErrorBeforeTheRun) {
  // A view is defined in "{...}" and a table in "${...}", and the first two scripts swap these
  // forms. The others lack a definition, lack columns, or have a blank in the name.
  for (const char* script : {"#set(t,${#view(select 1 from dual)})", "#set(t,{#createtable(K INTEGER)})",
                             "#set(t)", "#set(t,${#createtable()})", "#set(a b,{#view(select 1 from dual)})"}) {
    calls_.Made.clear();
    EXPECT_FALSE(ErrorOf(std::string("#call conta();\r\n") + script).empty()) << script;
    EXPECT_TRUE(calls_.Made.empty()) << script;
  }
}

}  // namespace
}  // namespace kuv
