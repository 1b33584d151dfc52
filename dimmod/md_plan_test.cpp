// Planning and the whole script of a query over the sales universe: the
// main section alone, with comments and without filters, and measures
// computed in sub-levels.
#include "dimmod/md_plan.h"

#include <gtest/gtest.h>

#include "dimmod/md_object_list.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

class PlanTest : public ::testing::Test {
 protected:
  void SetUp() override { query_.SetUniverse(&universe_); }
  std::string Script(const std::string& text) {
    query_.SetQueryText(text);
    std::string script;
    query_.Prepare(script);
    return script;
  }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

const std::string kWorkedExample =
    "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
    "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
    " from VENDA VENDA_VENDA_VENDA\r\n"
    " group by VENDA_VENDA_VENDA.SITUACAO;\r\n\r\n";

TEST_F(PlanTest, WorkedExampleIsTheWholeScript) {
  EXPECT_EQ(Script("select Venda.Situacao, sum(Venda.Valor)"), kWorkedExample);
  query_.WithComments = true;
  EXPECT_EQ(Script("select Venda.Situacao, sum(Venda.Valor)"), "//MAIN \r\n" + kWorkedExample);
  query_.WithComments = false;
  query_.NoFilter = true;
  EXPECT_EQ(Script("select Venda.Situacao, sum(Venda.Valor)"), "#nofilter()\r\n" + kWorkedExample);
}

TEST_F(PlanTest, GrandTotalIsComputedInASubLevel) {
  const int objects = universe_.Objects->Count();
  const int relations = universe_.Relations->Count();
  query_.WithComments = true;
  const std::string script = Script("select Venda.Situacao, sum(Venda.Valor){l: _top}");
  EXPECT_EQ(script,
            "//QUERY query_1\r\n"
            "#set(query_1,${#createtable(SUM_VENDA_VALOR__L__TOP_ double precision)});\r\n"
            "#private() insert into #replace(query_1) (SUM_VENDA_VALOR__L__TOP_)\r\n"
            "select:query_1 #null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR__L__TOP_\r\n"
            " from VENDA VENDA_VENDA_VENDA;\r\n\r\n\r\n\r\n"
            "//MAIN \r\n"
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "#null_to_z(F_262559571.SUM_VENDA_VALOR__L__TOP_) as SUM_VENDA_VALOR__L__TOP_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n"
            " inner join #replace(query_1) F_262559571 on 1=1;\r\n\r\n");
  // The published level and its relations last only for the build.
  EXPECT_EQ(universe_.Objects->Count(), objects);
  EXPECT_EQ(universe_.Relations->Count(), relations);
}

}  // namespace
}  // namespace kuv::MDModel
