// Damaged dashboard XML: the dashboard reads its element or raises the XML
// model's or its own errors; never a crash, an out-of-bounds read or a
// large allocation (the program is linked with the allocation ceiling of
// the fuzz loops).
#include <gtest/gtest.h>

#include <random>

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/dashboard.h"

namespace kuv::Reports {
namespace {

constexpr int kMutations = 800;

// Every part of the element: register, conditions, drills with a body
// table, and a document item with its link and context links.
constexpr const char* kDashboard =
    R"x(<?xml version="1.0"?><mdo.dashboard caption="Vendas"><register guid="{0A1B2C3D-0000-4000-8000-00000000000F}" )x"
    R"x(description="Painel" path="/c"/><conditions><condition leftmember="carteira.uf" compop="=" )x"
    R"x(rightmember="prompt(':uf')"/><condition logiop="AND"><conditions><condition leftmember="venda.data" )x"
    R"x(compop="between" rightmember="period(3)"/></conditions></condition></conditions><drills><drill name="Det" )x"
    R"x(caption="Detalhe"><bodytable><tr height="7"><td width="60" datacols="1"/></tr></bodytable></drill></drills>)x"
    R"x(<bodytable><tr height="0"><td width="100" datacols="1"><dash.document caption="Ficha" name="A">)x"
    R"x(<information>dica</information><bounds left="1" top="2" right="30" bottom="40"/>)x"
    R"x(<contextlinks><contextlink source="B"><fieldslink><fieldlink expression="carteira.uf"/></fieldslink>)x"
    R"x(</contextlink></contextlinks><navigate link="cliente.ficha&amp;UF=${carteira.uf}"/></dash.document>)x"
    R"x(</td></tr></bodytable></mdo.dashboard>)x";

class DashboardXmlFuzz : public Testing::DataViewTest {
 protected:
  DashboardXmlFuzz() { Testing::StartDashboardItemsOnce(); }
};

TEST_F(DashboardXmlFuzz, AnyElementReadsOrRaises) {
  std::mt19937 random(20261216);
  MDModel::TxpObjModelEx xml;
  int read = 0;
  for (int i = 0; i < kMutations; ++i) {
    TMDODashboard target;
    target.SetUniverse(&universe);
    try {
      xml.LoadMemory(test::MutateBytes(kDashboard, random));
      target.LoadFromXML(xml.DocumentElement());
      ++read;
    } catch (const Exception&) {
    }
    ASSERT_FALSE(target.AlignDisabled());
  }
  EXPECT_GT(read, 0);  // some damages leave a readable element
}

}  // namespace
}  // namespace kuv::Reports
