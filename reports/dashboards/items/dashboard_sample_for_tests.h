#pragma once
// Tests and benchmarks only: the dashboard item factories started once per
// program, and stored dashboards of any number of items: a register, page
// conditions with a nested period, a drill with an item of its own, and a
// body table of five items a row, document items (a link with a
// placeholder and context links) and references by guid in turn.
#include <mutex>
#include <string>

#include "reports/dashboards/items/dash_items_start.h"

namespace kuv::Reports::Testing {

inline void StartDashboardItemsOnce() {
  static std::once_flag once;
  std::call_once(once, [] { StartDashboardItems(); });
}

inline std::string SampleDashboardItem(int index) {
  const std::string name = "I" + std::to_string(index);
  if (index % 2)
    return R"(<dash.reference caption="Ref )" + name + R"(" name=")" + name +
           R"("><reference guid="{0A1B2C3D-0000-4000-8000-0000000000)" + std::to_string(10 + index % 90) +
           R"(}"/></dash.reference>)";
  return R"(<dash.document caption="Ficha )" + name + R"(" name=")" + name + R"("><information>Ficha )" + name +
         R"(</information><bounds left="1" top="2" right="30" bottom="40"/><contextlinks><contextlink source="I0">)"
         R"(<fieldslink><fieldlink expression="carteira.uf"/></fieldslink></contextlink></contextlinks>)"
         R"(<navigate link="cliente.ficha&amp;UF=${carteira.uf}&amp;N=)" + name + R"("/></dash.document>)";
}

inline std::string SampleDashboardXml(int items) {
  constexpr int kPerRow = 5;
  std::string xml =
      R"x(<?xml version="1.0"?><mdo.dashboard caption="Vendas"><register guid="{0A1B2C3D-0000-4000-8000-00000000000F}" )x"
      R"x(description="Painel" path="/comercial"/><conditions><condition leftmember="carteira.uf" compop="=" )x"
      R"x(rightmember="prompt(':uf')"/><condition logiop="AND"><conditions><condition leftmember="venda.data" )x"
      R"x(compop="between" rightmember="period(3)"/></conditions></condition></conditions><drills><drill name="Det" )x"
      R"x(caption="Detalhe"><bodytable><tr height="7"><td width="60" datacols="1">)x" +
      SampleDashboardItem(0) + R"(</td></tr></bodytable></drill></drills><bodytable>)";
  for (int row = 0; row * kPerRow < items; ++row) {
    xml += R"(<tr height="120">)";
    for (int i = row * kPerRow; i < items && i < (row + 1) * kPerRow; ++i)
      xml += R"(<td width="20" datacols="1">)" + SampleDashboardItem(i) + "</td>";
    xml += "</tr>";
  }
  return xml + "</bodytable></mdo.dashboard>";
}

}  // namespace kuv::Reports::Testing
