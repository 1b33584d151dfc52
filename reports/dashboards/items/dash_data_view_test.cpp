// The data view over the sample universe, with a runner in place of the
// server: the query it builds (members, hidden action members, context and
// own conditions, sort list), how it runs (route, mode, cache tags), linked
// items following the selected row, the refresh date and the automatic
// refresh, and its XML.
#include "reports/dashboards/items/dash_data_view.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_query_member.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_actions.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_data_item.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::DataViewTest;
using Testing::TRunnerView;

// Opening is allowed without a query, but it neither runs the view nor leaves members in its
// query.
TEST_F(DataViewTest, WithoutQueryTextOrItemsNothingRuns) {
  TRunnerView& view = NewView("A");
  view.Open();
  EXPECT_EQ(view.Runs, 0);
  EXPECT_EQ(view.Query().GetMemberCount(), 0);
}

// Three rules meet here: a hidden item is still queried as a hidden member, a hidden item with
// AutoQuery off is left out, and a name used by an action is added as a hidden member behind the
// items. So carteira.codigo drops out of third place and comes back last.
TEST_F(DataViewTest, MembersFollowVisibilityAutoqueryAndActions) {
  TRunnerView& view = NewView("A");
  AddItem(view, "carteira.uf", MDModel::mtDim);
  TMDCustomDataItem& hiddenQueried = AddItem(view, "carteira.nome", MDModel::mtDim);
  hiddenQueried.Visible = false;
  TMDCustomDataItem& left = AddItem(view, "carteira.codigo", MDModel::mtDim);
  left.Visible = false;
  left.AutoQuery = false;
  AddItem(view, "faturamento", MDModel::mtFact);
  TxpObjModelEx xml;
  // The placeholder names the very item that was left out above, so only the action can bring it
  // into the query.
  xml.LoadMemory(R"(<actions><action caption="Abrir" actiontype="link" actionText="cliente?c=${carteira.codigo}"/></actions>)");
  view.Actions().LoadFromXML(xml.DocumentElement());
  view.Open();
  EXPECT_EQ(Members(view), (std::vector<std::string>{"carteira.uf", "carteira.nome (hidden)", "faturamento",
                                                     "carteira.codigo (hidden)"}));
  // Building the query also writes each result column's name back into its data item, which is how
  // an item later finds its value in the answer.
  EXPECT_EQ(view.Items().Item(0)->GetResultFieldName(), view.Query().GetMember(0).ColumnName);
}

// The runner records in Seen what it was asked to run. The item's name serves as the cache tag,
// the cache type comes from the dashboard, and the mode follows AsyncQueries.
TEST_F(DataViewTest, OpenRunsThroughTheQueryRouteWithTheDashboardsCacheSettings) {
  TRunnerView& view = NewView("Vendas");
  AddItem(view, "carteira.uf", MDModel::mtDim);
  dashboard.CacheType = TCacheType::ctUseCache;
  view.Open();
  EXPECT_EQ(view.Runs, 1);
  EXPECT_FALSE(view.Seen.ClientScript);  // the server-side route, not the pass-through
  EXPECT_EQ(view.Seen.Cache, TCacheType::ctUseCache);
  EXPECT_EQ(view.Seen.Tag, "Vendas");
  EXPECT_EQ(view.Seen.Mode, 1);
  // Opening again after the switch causes a new run, now with mode 0 instead of 1, and the view is
  // ready as soon as Open returns.
  dashboard.AsyncQueries = false;
  view.Open();
  EXPECT_EQ(view.Seen.Mode, 0);
  EXPECT_TRUE(view.IsReady());
}

// B is opened once, before its source has a row, and then left alone. The later runs come from A
// alone: the first when its data arrives, the second when its row changes.
TEST_F(DataViewTest, ALinkedItemQueriesWithTheSourcesRowAndFollowsIt) {
  TRunnerView& a = NewView("A");
  AddItem(a, "carteira.uf", MDModel::mtDim);
  // Canned answer of two rows, so that Next has somewhere to go and the condition changes from RJ
  // to SP.
  a.Rows = {{{"carteira.uf", Variant("RJ")}}, {{"carteira.uf", Variant("SP")}}};
  TRunnerView& b = NewView("B");
  AddItem(b, "carteira.nome", MDModel::mtDim);
  AddItem(b, "faturamento", MDModel::mtFact);
  b.ContextLinks().push_back({"A", {"carteira.uf"}});
  b.Open();  // A has no data yet: no query
  EXPECT_EQ(b.Runs, 0);
  a.Open();
  EXPECT_EQ(b.Runs, 1);
  EXPECT_EQ(b.Seen.Conditions, "(carteira.uf = 'RJ')");
  a.QueryView().Next();
  // The new row's condition replaces the old one instead of being added to it.
  EXPECT_EQ(b.Seen.Conditions, "(carteira.uf = 'SP')");
  EXPECT_EQ(b.Runs, 2);
}

// Items keep their order in the sort list, a descending one gets " desc", an ascending one stays
// bare, and one without an order is skipped. Four items therefore give three entries, with no gap
// for carteira.codigo.
TEST_F(DataViewTest, SortListFollowsTheItemsOrders) {
  TRunnerView& view = NewView("A");
  AddItem(view, "carteira.uf", MDModel::mtDim).SetOrder(otDescending);
  AddItem(view, "carteira.nome", MDModel::mtDim).SetOrder(otAscending);
  AddItem(view, "carteira.codigo", MDModel::mtDim);
  AddItem(view, "faturamento", MDModel::mtFact).SetOrder(otDescending);
  // Prepare is enough to fill the sort list; no run is needed.
  view.Prepare();
  const auto column = [&](int i) { return view.Items().Item(i)->GetResultFieldName(); };
  EXPECT_EQ(view.QueryView().SortFields,
            (std::vector<std::string>{column(0) + " desc", column(1), column(3) + " desc"}));
}

// The refused texts are a date without time, a month of 13, other separators, an empty text,
// letters in the digits' places, and a stamp one digit too long. All give 0 instead of an
// exception.
TEST(RefreshDateTest, OnlyTheFullStampReads) {
  EXPECT_EQ(ParseRefreshDate("2024-03-05-14-07-09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  for (const char* bad : {"2024-03-05", "2024-13-05-14-07-09", "2024-03-05 14:07:09", "", "abcd-ef-gh-ij-kl-mn",
                          "2024-03-05-14-07-091"})
    EXPECT_EQ(ParseRefreshDate(bad), 0) << bad;
}

// With 60 minutes and data 10 minutes old, 50 minutes remain, or 3000000 ms. Data 70 minutes old
// would give a negative wait, and an interval of 0 or a refresh date of 0 leaves nothing to wait
// for either, so these end at the floor of 60000.
TEST(AutoRefreshTest, IntervalLessTheDataAgeAtLeastAMinute) {
  const double now = EncodeDate(2024, 3, 5) + EncodeTime(12, 0, 0, 0);
  // Date values count in days, so a minute is 1/1440.
  const double minute = 1.0 / 1440;
  struct Case {
    int32_t minutes;
    double refreshDate;
    uint32_t ms;
  };
  const Case cases[] = {{60, now - 70 * minute, 60000}, {60, now - 10 * minute, 50 * 60000},
                        {0, now, 60000},                {60, 0, 60000},
                        {60, now, 60 * 60000}};
  for (const Case& c : cases) EXPECT_EQ(AutoRefreshInterval(c.minutes, now, c.refreshDate), c.ms) << c.minutes;
}

// Written by hand: actions, measures and the query, then the panel's content.
constexpr const char* kViewXml =
    "<?xml version=\"1.0\"?>\n"
    R"(<dash><actions><action caption="Abrir" actiontype="link" actionText="x=${carteira.uf}" IsDefault="'T'"/>)"
    R"(</actions><measures><measure name="media" expression="faturamento/2" caption="Média" displayformat="0.00"/>)"
    R"(</measures><query>select carteira.uf, faturamento</query>)"
    R"(<contextlinks/></dash>)"
    "\n";

// The second save is compared with the first, not with the handwritten text, so the writer may
// arrange the XML its own way as long as reading and writing again changes nothing.
TEST_F(DataViewTest, SaveLoadSaveKeepsTheBytesAndTheQuery) {
  TRunnerView& first = NewView("A");
  TxpObjModelEx xml;
  xml.LoadMemory(kViewXml);
  first.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(first.QueryText(), "select carteira.uf, faturamento");
  ASSERT_EQ(first.Actions().Count(), 1);
  EXPECT_TRUE(first.Actions().Items(0).Default);
  const std::string saved = SaveToXMLText(first, "dash");
  // The single quotes belong to the attribute's value and have to survive the trip.
  EXPECT_NE(saved.find(R"(IsDefault="'T'")"), std::string::npos);
  EXPECT_NE(saved.find("<query>select carteira.uf, faturamento</query>"), std::string::npos);
  TRunnerView& second = NewView("B");
  TxpObjModelEx again;
  again.LoadMemory(saved);
  second.LoadFromXML(again.DocumentElement());
  EXPECT_EQ(SaveToXMLText(second, "dash"), saved);
}

// With two query elements neither is chosen, not even the first, and the text of a new view stays
// empty.
TEST_F(DataViewTest, TwoQueryElementsLeaveTheQueryText) {
  TRunnerView& view = NewView("A");
  TxpObjModelEx xml;
  xml.LoadMemory("<dash><query>a</query><query>b</query></dash>");
  view.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(view.QueryText(), "");
}

TEST_F(DataViewTest, ItemMeasuresJoinTheUniverseBeforeTheQuery) {
  TRunnerView& view = NewView("A");
  TxpObjModelEx xml;
  xml.LoadMemory(kViewXml);
  view.LoadFromXML(xml.DocumentElement());
  view.Open();
  // ASSERT stops the test here when the measure is absent, since the next line dereferences the
  // result.
  ASSERT_NE(universe.Measures->FindMeasure("media"), nullptr);
  EXPECT_EQ(universe.Measures->FindMeasure("media")->Expression, "faturamento/2");
  EXPECT_EQ(view.Runs, 1);
}

// Damaged item elements end in a message, and what was read stays writable.
TEST_F(DataViewTest, DamagedItemElementsEndInAMessage) {
  // One item with every kind of child element, so that damage can strike each reader. The measures
  // line uses the delimiter x because its text contains a parenthesis followed by a quote, which
  // would end a plain raw string.
  const std::string item =
      R"(<dash caption="Vendas" name="F"><information>i</information><bounds left="1" top="2" right="30" bottom="40"/>)"
      R"(<margins left="1" top="1" right="1" bottom="1"/><contextlinks><contextlink source="A"><fieldslink>)"
      R"(<fieldlink expression="carteira.uf"/></fieldslink></contextlink></contextlinks>)"
      R"(<drills><drill name="D" caption="Det"><bodytable><tr height="30"><td width="100"/></tr></bodytable></drill></drills>)"
      R"(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="'SP'"/></conditions>)"
      R"(<actions><action caption="a" actiontype="link" actionText="x=${carteira.uf}"/></actions>)"
      R"x(<measures><measure name="m" expression="sum(venda.valor)" caption="M" displayformat="0"/></measures>)x"
      R"(<query>select carteira.uf</query></dash>)";
  // A fixed seed repeats the same 300 damaged texts on each run, so a failure can be reproduced.
  std::mt19937 random(20261215);
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    // Each round gets its own dashboard and view, so a half-read item cannot influence the next
    // one.
    TMDODashboard board;
    board.SetUniverse(&universe);
    TRunnerView& view = *board.Own(std::make_unique<TRunnerView>(&board));
    view.SetParent(&board);
    try {
      TxpObjModelEx xml;
      xml.LoadMemory(test::MutateBytes(item, random));
      view.LoadFromXML(xml.DocumentElement());
    } catch (const Exception&) {
      ++failures;
    }
    // Outside the try block on purpose: saving also runs after a failed load, and an exception
    // here fails the test.
    SaveToXMLText(view, "dash");
  }
  // Guards against a test that proves nothing: at least one damaged text must really have been
  // refused.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kuv::Reports
