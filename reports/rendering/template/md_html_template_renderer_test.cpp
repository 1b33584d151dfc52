// The template renderer's query: a column per distinct macro expression (a
// measure member for an aggregate, a dimension member otherwise) and one
// for the receiver, rebuilt from the current text each time.
#include "reports/rendering/template/md_html_template_renderer.h"

#include <gtest/gtest.h>

#include "dimmod/md_query_member.h"
#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::Reports {
namespace {

// "D:expression" or "F:expression" per member, in order.
std::vector<std::string> Members(TMDOHtmlRenderer& renderer) {
  std::vector<std::string> members;
  for (MDModel::TMDQueryMember* member : renderer.QueryView().MDQuery()->Members)
    members.push_back((member->IsFact() ? "F:" : "D:") + member->RawExpression);
  return members;
}

TEST(HtmlTemplateRendererTest, TheQueryHasAColumnPerDistinctMacroAndTheReceiver) {
  MDModel::TSalesUniverse universe;
  universe.FileName = "mdmeta/vendas.mdu";
  TMDHtmlLayout layout;
  layout.SetUniverse(&universe);
  layout.SetText("{$Cliente.Nome}: {$sum(Venda.Valor)} {$Cliente.Nome} {$Cliente.UF}");
  layout.ReceiverExpression = "Cliente.Cidade";
  MDModel::TMDCondition& condition = layout.Conditions().AddCondition();
  condition.SetAttribute("Cliente.UF");
  condition.SetValue("'SP'");
  TMDOHtmlRenderer renderer(layout);
  EXPECT_EQ(renderer.GetFormatName(), "html");
  renderer.BuildQuery();
  EXPECT_EQ(Members(renderer), (std::vector<std::string>{"D:Cliente.Nome", "F:sum(Venda.Valor)", "D:Cliente.UF",
                                                         "D:Cliente.Cidade"}));
  EXPECT_EQ(renderer.QueryView().MDQuery()->Conditions.Count(), 1);
  EXPECT_EQ(renderer.QueryView().MDQuery()->Universe, &universe);

  // A text set again keeps only its own macros.
  layout.SetText("{$Cliente.UF}");
  layout.ReceiverExpression.clear();
  renderer.BuildQuery();
  EXPECT_EQ(Members(renderer), std::vector<std::string>{"D:Cliente.UF"});
}

}  // namespace
}  // namespace kuv::Reports
