/*
 * Runs scripts that use the directives of compiled queries and compares the rows they give with
 * those of plain SQL asking the same question, so the check is on results and not on the rendered
 * text. A second group feeds scripts with unknown names or malformed directives and checks the
 * error's words, and also that a call placed ahead of the bad statement was not made. Parameters,
 * inputs, the database and the record of calls come from the shared fixture.
 */
#include "host/script/sql_template.h"

#include <gtest/gtest.h>

#include "host/script/script_test_fixture.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv {
namespace {

class QueryDirectivesTest : public ScriptInterpreterTest {};

// Each directive of compiled queries alone, against the hand-written SQL of
// the same question.
TEST_F(QueryDirectivesTest, EachDirectiveGivesTheRowsOfItsHandWrittenSql) {
  env_.Params.Set("P", "Aberta");
  env_.Params.Set("LISTA", Variant::ArrayOf({1, 3, 5}));
  // An upper bound one below the lower one gives an array with no items. The list is then written
  // as "(?)" bound to null, which "in" never matches, so the statement stays valid SQL and selects
  // no row.
  env_.Params.Set("VAZIA", Variant::CreateArray(0, -1));
  // A list prompt's values as they travel: rows of one field.
  env_.Params.Set("LINHAS", RowsValue(MakeTable({"VALUE"}, {{1}, {3}, {5}}, {kuvftInteger})));
  env_.Params.Set("SEM_LINHAS", RowsValue(MakeTable({"VALUE"}, {}, {kuvftInteger})));
  env_.Params.Set("MINIMO", 50);
  // These two are inputs and not parameters, and the script reads them as ":D_start" and ":D_end",
  // so finding them has to ignore case.
  inputs_.Values["D_START"] = Variant::FromDate(EncodeDate(2024, 3, 1));
  inputs_.Values["D_END"] = Variant::FromDate(EncodeDate(2024, 3, 31));
  // Each branch supplies both bounds of the "between", including the "and" that joins them. Branch
  // 0 adds 23:59:59 to the end date, so that sales made during the last day still count.
  const std::string interval =
      "select count(*) from VENDA where cast(DATA as timestamp) between #select(D_interval,"
      "0:{cast(:D_start as DATE) and cast(cast(:D_end as varchar(50)) || cast(\" 23:59:59\" as varchar(10)) "
      "AS TIMESTAMP)},"
      "1:{\"01/01/2024\" and \"01/31/2024 23:59:59\"})";
  // Interval is null unless a case sets it, which is what the case "select null key is 0" rests
  // on; scripts without "#select" ignore it.
  struct Case {
    const char* Name;
    std::string Script;
    std::string Sql;
    Variant Interval = Variant::Null();
    bool Nothing = false;  // the hand-written SQL selects no row
  } cases[] = {
      {"replacet name", "select count(*) from VENDA where SITUACAO = #replacet(P)",
       "select count(*) from VENDA where SITUACAO = 'Aberta'"},
      {"replacet :name", "select count(*) from VENDA where SITUACAO = cast(#replacet(:P) as varchar(20))",
       "select count(*) from VENDA where SITUACAO = 'Aberta'"},
      {"replace list", "select PRODUTO from PRODUTO where PRODUTO in #replace(LISTA)",
       "select PRODUTO from PRODUTO where PRODUTO in (1, 3, 5)"},
      {"replace empty list", "select PRODUTO from PRODUTO where PRODUTO in #replace(VAZIA)",
       "select PRODUTO from PRODUTO where 1 = 0", Variant::Null(), true},
      {"replace rowset", "select PRODUTO from PRODUTO where PRODUTO in #replace(LINHAS)",
       "select PRODUTO from PRODUTO where PRODUTO in (1, 3, 5)"},
      {"replace empty rowset", "select PRODUTO from PRODUTO where PRODUTO in #replace(SEM_LINHAS)",
       "select PRODUTO from PRODUTO where 1 = 0", Variant::Null(), true},
      {"replace value", "select count(*) from VENDA where VALOR > #replace(MINIMO)",
       "select count(*) from VENDA where VALOR > 50"},
      {"select null key is 0", interval,
       "select count(*) from VENDA where DATA between '2024-03-01' and '2024-03-31'"},
      {"select key 0", interval,
       "select count(*) from VENDA where DATA between '2024-03-01' and '2024-03-31'", 0},
      {"select key 1", interval, "select count(*) from VENDA where DATA between '2024-01-01' and '2024-01-31'", 1},
      {"lpad", "select #lpad(cast(PRODUTO as varchar(11)),11,'0') from PRODUTO where PRODUTO < 3",
       "select '0000000000' || PRODUTO from PRODUTO where PRODUTO < 3"},
      {"view and viewname",
       "select #viewname().SITUACAO, count(*) from #view(\r\nselect:a SITUACAO from VENDA\r\n union all \r\n"
       "select:b SITUACAO from VENDA) v group by #viewname().SITUACAO",
       "select SITUACAO, 2 * count(*) from VENDA group by SITUACAO"},
      {"marks", "#private() #rpl(no) #nofilter()\r\nselect:MAIN #nofilter() count(*) from #rpl(no) VENDA",
       "select count(*) from VENDA"},
  };
  for (const Case& c : cases) {
    env_.Params.Set("D_interval", c.Interval);
    std::vector<std::string> expected = RowSet(c.Sql);
    // Two empty results would agree without proving anything, so the hand-written SQL must find
    // something unless the case says otherwise. A count with no match still gives one row, "0|",
    // and is taken as nothing too.
    EXPECT_EQ(expected.empty() || expected[0] == "0|", c.Nothing) << c.Name;
    EXPECT_EQ(RowSet(c.Script), expected) << c.Name;
  }
}

TEST_F(QueryDirectivesTest, ALabelInsideAStatementIsDropped) {
  Run("create table S_LABEL (K integer)");
  // The mark and the label stand between the insert's column list and its select, and a second
  // label follows "union all". Both must vanish from the SQL, or Firebird could not parse it.
  Run("insert into S_LABEL (K)\r\n#nofilter()\r\nselect:MAIN PRODUTO from PRODUTO where PRODUTO <= 2\r\n"
      " union all \r\nselect:MAIN_2 PRODUTO from PRODUTO where PRODUTO = 3");
  // PRODUTO up to 2 comes from the first select and PRODUTO 3 from the second, so 3 rows show that
  // both halves were inserted.
  EXPECT_EQ(Count("S_LABEL"), 3);
}

// Nothing runs when a directive names what is neither the script's own nor a
// parameter, or a directive is malformed: the call before it is never made.
TEST_F(QueryDirectivesTest, UnknownNamesAndMalformedDirectivesFailBeforeTheRun) {
  // K is a known parameter, so the cases that use it fail for the form of the directive and not
  // for an unknown name.
  env_.Params.Set("K", 1);
  struct Case {
    std::string Script;
    std::string Error;
  } cases[] = {
      {"select * from #replace(query_9)", "desconhecido: query_9"},
      {"select #replacet(:NADA) from dual", "desconhecido: NADA"},
      {"select #select(NADA, 0:{1}) from dual", "desconhecido: NADA"},
      {"#set(v,{#view(select * from #replace(outra))})", "desconhecido: outra"},
      {"#noerror() insert into #replace(query_9) values (1)", "desconhecido: query_9"},
      {"#frobnicate() select 1 from dual", "Diretiva desconhecida: #frobnicate"},
      {"select #viewname().X from dual", "#viewname() sem #view"},
      {"select #select(K, 1) from dual", "#select espera"},
      {"select #select(K) from dual", "#select espera"},
      {"select #replace(K + 1) from dual", "#replace espera um nome"},
      {"select #lpad(1) from dual", "#lpad recebeu 1"},
  };
  for (const Case& c : cases) {
    // Made keeps the calls of earlier passes, so it is emptied to make the check below speak of
    // this script alone.
    calls_.Made.clear();
    // The call comes first in the script. If statements were checked only as each one's turn came,
    // it would already have been recorded when the error was raised.
    std::string error = ErrorOf("#call conta();\r\n" + c.Script);
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Script << ": " << error;
    EXPECT_TRUE(calls_.Made.empty()) << c.Script;
  }
  // This directive is well formed and its name is known; it fails only because K's value, 1,
  // matches neither key 0 nor key 2. That depends on a value, so nothing is claimed here about
  // calls made earlier.
  EXPECT_NE(ErrorOf("select #select(K, 0:{1}, 2:{2}) from dual").find("nenhuma opção para o valor 1"_w),
            std::string::npos);
}

}  // namespace
}  // namespace kuv
