// The select of one level over the sales universe.
#include "dimmod/md_level_select.h"

#include <gtest/gtest.h>

#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::MDModel {
namespace {

class LevelSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    query_.SetUniverse(&universe_);
    query_.SetName("MAIN");
  }
  std::string Select(const std::string& text) {
    query_.SetQueryText(text);
    return LevelSelect(query_);
  }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

TEST_F(LevelSelectTest, WorkedExample) {
  EXPECT_EQ(Select("select Venda.Situacao, sum(Venda.Valor)"),
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "#null_to_z(sum(VENDA_VENDA_VENDA.VALOR)) as SUM_VENDA_VALOR_\r\n"
            " from VENDA VENDA_VENDA_VENDA\r\n"
            " group by VENDA_VENDA_VENDA.SITUACAO");
  EXPECT_EQ(Select("select Venda.Situacao"),
            "select:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO\r\n from VENDA VENDA_VENDA_VENDA");
  EXPECT_EQ(Select("select distinct Venda.Situacao"),
            "select:MAIN  DISTINCT VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO\r\n from VENDA VENDA_VENDA_VENDA");
  query_.NoFilter = true;
  EXPECT_EQ(Select("select Venda.Situacao, Venda.Data"),
            "#nofilter()\r\nselect:MAIN VENDA_VENDA_VENDA.SITUACAO as VENDA_SITUACAO,\r\n"
            "VENDA_VENDA_VENDA.DATA as VENDA_DATA\r\n from VENDA VENDA_VENDA_VENDA");
}

}  // namespace
}  // namespace kuv::MDModel
