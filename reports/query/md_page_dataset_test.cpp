// The page dataset over pages read from report definitions, with a
// counting runner in place of the server: each query's rows are grouped by
// hand from a few sales, so names, merges, derivations, totals and sorting
// are checked against known values, and the runner's calls show which
// queries ran.
#include "reports/query/md_page_dataset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>

#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_string_sets.h"
#include "platform/core/stream.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_result_defs.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_locate.h"

namespace kuv::Reports {
namespace {

using namespace Testing;

// The rows of a recordset as texts of the named fields, joined by "|", sorted.
std::multiset<std::string> RowsOf(TkuvRecordset& rows, const std::vector<std::string>& fields) {
  std::multiset<std::string> lines;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    std::string line;
    for (const std::string& field : fields) line += rows.GetValue(field).ToString() + "|";
    lines.insert(line);
  }
  return lines;
}

class PageDataSetTest : public ::testing::Test, private TProgramBesideHost {
 protected:
  void SetUp() override { Testing::StartReportUnits(); }

  TMDPageDataSet& Load(const std::string& definition) {
    document_.SetUniverse(&universe_);
    TMemoryStream stream(definition);
    document_.LoadFromStream(stream);
    dataSet_.SetPage(&document_.MasterPage());
    dataSet_.Runner = [this](TMDPageSubDataSet& sub) {
      ++calls_[sub.Name];
      AnswerQuery(sub);
    };
    return dataSet_;
  }
  // The page's items (tables, flows) in body order.
  IMDDataArea& Area(int32_t index) {
    return *Supports<IMDDataArea>(document_.MasterPage().GetItem(index).get());
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (TMDPageSubDataSet* sub : dataSet_.SubDataSets) names.push_back(sub->Name);
    return names;
  }
  std::string Field(TMDPageSubDataSet& sub, const char* expression) {
    return MDModel::FindQueryMember(*sub.MDQuery(), expression)->ColumnName;
  }
  const TPostOpenAction* ActionOf(TPostOpenKind kind, TMDPageSubDataSet* on) {
    for (const auto& action : dataSet_.Actions)
      if (action->Kind == kind && action->DataSet == on) return action.get();
    return nullptr;
  }

  MDModel::TSampleUniverse universe_;
  TMDPagesLayout document_;
  TMDPageDataSet dataSet_;
  std::map<std::string, int> calls_;
};

// The root is "ROOT" (no number); item sub-datasets are numbered under it,
// and the items learn the sub-dataset that serves them.
TEST_F(PageDataSetTest, PlanningNamesTheRootAndTheItemSubDataSets) {
  struct TCase {
    const char* What;
    std::vector<std::string> Cells;
    std::string Headers;
    std::vector<std::string> Names;
    std::vector<std::string> Paths;
    bool Merges;
  };
  const std::string table = Table(Dim("carteira.nome"), kFaturamento);
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + kFaturamento + "</items></flow>";
  const TCase cases[] = {
      {"a lone table is built into the root", {table}, "", {"ROOT"}, {"ROOT"}, false},
      {"a lone table under a plain header too", {table}, Header(Dim("carteira.uf")), {"ROOT"}, {"ROOT"}, false},
      {"two items each get one", {table, table}, "", {"ROOT", "ROOTXSUBRS_0", "ROOTXSUBRS_1"},
       {"ROOTXSUBRS_0", "ROOTXSUBRS_1"}, true},
      {"a lone flow under a header is merged", {flow}, Header(Dim("carteira.uf")), {"ROOT", "ROOTXSUBRS_0"},
       {"ROOTXSUBRS_0"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMDPageDataSet& ds = Load(Report(c.Cells, c.Headers));
    ds.Prepare();
    EXPECT_EQ(Names(), c.Names);
    for (size_t i = 0; i < c.Paths.size(); ++i) EXPECT_EQ(Area(static_cast<int32_t>(i)).GetDataSetPath(), c.Paths[i]);
    EXPECT_EQ(ActionOf(pkMerge, ds.SubDataSets[0]) != nullptr, c.Merges);
    ds.Unprepare();
  }
}

// Two items with one query: the earlier is derived from the later, which
// alone runs; an item with conditions of its own neither derives nor is
// derived from.
TEST_F(PageDataSetTest, SameQueriesRunOnceUnlessAnItemHasItsOwnConditions) {
  const std::string table = Table(Dim("carteira.nome"), kFaturamento);
  const std::string own = Table(Dim("carteira.nome"), kFaturamento, "", "", kOnlySP);
  struct TCase {
    const char* What;
    std::string Second;
    std::map<std::string, int> Calls;
  };
  const TCase cases[] = {
      {"same query", table, {{"ROOTXSUBRS_1", 1}}},
      {"own conditions", own, {{"ROOTXSUBRS_0", 1}, {"ROOTXSUBRS_1", 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    calls_.clear();
    TMDPageDataSet& ds = Load(Report({table, c.Second}));
    ds.Open();
    EXPECT_EQ(calls_, c.Calls);
    EXPECT_EQ(ds.ErrorText, "");
    TMDPageSubDataSet& first = *ds.FindSubDataSet("ROOTXSUBRS_0");
    EXPECT_EQ(RowsOf(*first.GetResultRecordset(), {Field(first, "carteira.nome"), Field(first, "faturamento")}),
              (std::multiset<std::string>{"Ana|15|", "Bia|7|", "Caio|20|"}));
    EXPECT_TRUE(first.Active());
    ds.Close();
  }
}

// A table with a break totals each break value and the whole; without
// keys and breaks only the grand total is made.
TEST_F(PageDataSetTest, TablesGetTotalsPerBreakLevelAndAGrandTotal) {
  TMDPageDataSet& ds = Load(Report({Table(Dim("carteira.nome"), kFaturamento, Break(Dim("carteira.uf")))}));
  ds.Open();
  ASSERT_EQ(ds.ErrorText, "");
  TMDPageSubDataSet& root = *ds.SubDataSets[0];
  const std::string uf = Field(root, "carteira.uf"), valor = Field(root, "faturamento");
  ASSERT_EQ(root.GetTotalCount(), 2);
  TMDPageTotalDataSet& byUf = *root.GetTotal(0);
  EXPECT_FALSE(byUf.GrandTotal);
  EXPECT_EQ(byUf.KeyNames, std::vector<std::string>{uf});
  EXPECT_EQ(RowsOf(*byUf.GetResultRecordset(), {uf, valor}), (std::multiset<std::string>{"RJ|20|", "SP|22|"}));
  TMDPageTotalDataSet& grand = *root.GetTotal(1);
  EXPECT_TRUE(grand.GrandTotal);
  EXPECT_EQ(RowsOf(*grand.GetResultRecordset(), {valor}), std::multiset<std::string>{"42|"});
  // The break's key items name the sub-dataset's column.
  auto& table = dynamic_cast<TMDTableLayout&>(*Area(0).GetObject());
  EXPECT_EQ(table.GetBreak(0).QueryItems().Item(0)->ResultFieldName, uf);
  ds.Close();

  TMDPageDataSet& plain = Load(Report({Table(Dim("carteira.nome"), kFaturamento)}));
  plain.Open();
  ASSERT_EQ(plain.SubDataSets[0]->GetTotalCount(), 1);
  EXPECT_TRUE(plain.SubDataSets[0]->GetTotal(0)->GrandTotal);
}

// A header that aggregates nothing gives the merge keys; each item's rows
// are nested in the root's row of their key.
TEST_F(PageDataSetTest, ItemsMergeIntoTheRootByTheHeaderKeys) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + kFaturamento + "</items></flow>";
  TMDPageDataSet& ds = Load(Report({flow, Table(Dim("carteira.nome"), kFaturamento)}, Header(Dim("carteira.uf"))));
  ds.Open();
  ASSERT_EQ(ds.ErrorText, "");
  TkuvRecordset& root = *ds.GetResultRecordset();
  TMDPageSubDataSet& item = *ds.FindSubDataSet("ROOTXSUBRS_1");
  const std::string uf = Field(item, "carteira.uf");
  EXPECT_EQ(RowsOf(root, {uf}), (std::multiset<std::string>{"RJ|", "SP|"}));
  ASSERT_GE(root.FieldIndex("ROOTXSUBRS_0"), 0);
  ASSERT_GE(root.FieldIndex("ROOTXSUBRS_1"), 0);
  // Only the later item ran; the flow was derived from it.
  EXPECT_EQ(calls_, (std::map<std::string, int>{{"ROOTXSUBRS_1", 1}}));
  ASSERT_TRUE(Locate(root, {uf}, {Variant(std::string("SP"))}));
  std::unique_ptr<TkuvRecordset> nested = root.GetNestedRecordset("ROOTXSUBRS_1");
  EXPECT_EQ(RowsOf(*nested, {Field(item, "carteira.nome"), Field(item, "faturamento")}),
            (std::multiset<std::string>{"Ana|15|", "Bia|7|"}));
}

// A header that aggregates has a query of its own (here regrouped from the
// table's finer rows, so only the table runs); the items' rows are joined
// to its rows by the header's level keys.
TEST_F(PageDataSetTest, AnAggregatingHeaderIsJoinedWithItsItemsRows) {
  TMDPageDataSet& ds = Load(Report({Table(Dim("carteira.nome"), kFaturamento)}, Header(Dim("carteira.uf") + kFaturamento)));
  ds.Open();
  ASSERT_EQ(ds.ErrorText, "");
  TMDPageSubDataSet& root = *ds.SubDataSets[0];
  EXPECT_TRUE(root.ActiveQuery);
  EXPECT_EQ(calls_, (std::map<std::string, int>{{"ROOTXSUBRS_0", 1}}));
  TkuvRecordset& rows = *ds.GetResultRecordset();
  const std::string uf = Field(root, "carteira.uf"), valor = Field(root, "faturamento");
  EXPECT_EQ(RowsOf(rows, {uf, valor}), (std::multiset<std::string>{"RJ|20|", "SP|22|"}));
  ASSERT_GE(rows.FieldIndex("ROOTXSUBRS_0"), 0);
  ASSERT_TRUE(Locate(rows, {uf}, {Variant(std::string("RJ"))}));
  TMDPageSubDataSet& item = *ds.FindSubDataSet("ROOTXSUBRS_0");
  EXPECT_EQ(RowsOf(*rows.GetNestedRecordset("ROOTXSUBRS_0"), {Field(item, "carteira.nome")}),
            std::multiset<std::string>{"Caio|"});
}

// Cross tables group their values across the columns; progress items get
// their minimum and maximum; a sub-page is a nested page dataset whose
// root takes its name.
TEST_F(PageDataSetTest, CrossTablesProgressItemsAndSubPagesOpen) {
  struct TCase {
    const char* What;
    std::string Cell;
    TPostOpenKind Kind;
    const char* Entry;  // in the action's first list
  };
  const TCase cases[] = {
      {"cross table", Table(Dim("carteira.nome"), kFaturamento, "", Dim("carteira.uf")), pkCrossGroup,
       "sum"},
      {"progress item", Table(Dim("carteira.nome"), Item("faturamento", 1, "classname=\"progress\"")), pkMinMax,
       "max("},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    calls_.clear();
    TMDPageDataSet& ds = Load(Report({c.Cell}));
    ds.Open();
    EXPECT_EQ(ds.ErrorText, "");
    const TPostOpenAction* action = ActionOf(c.Kind, ds.SubDataSets[0]);
    ASSERT_NE(action, nullptr);
    const std::vector<std::string>& first = action->Lists.at(0);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const std::string& e) { return e.find(c.Entry) == 0; }))
        << first.size();
    ds.Close();
  }
  const std::string table = Table(Dim("carteira.nome"), kFaturamento);
  const std::string subPage = "<page><headers/><bodytable><tr height=\"50\"><td width=\"100\">" + table +
                              "</td></tr></bodytable></page>";
  TMDPageDataSet& ds = Load(Report({subPage, table}));
  ds.Open();
  ASSERT_EQ(ds.ErrorText, "");
  auto* nested = dynamic_cast<TMDPageDataSet*>(ds.FindSubDataSet("ROOTXSUBRS_0"));
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->SubDataSets.size(), 1u);
  EXPECT_EQ(nested->SubDataSets[0]->Name, "ROOTXSUBRS_0");
  EXPECT_EQ(nested->GetResultRecordset()->RecordCount(), 3);
}

// Sort lists keep each item's own direction.
TEST_F(PageDataSetTest, SortListsKeepEachItemsDirection) {
  TMDPageDataSet& ds = Load(Report(
      {Table(Dim("carteira.uf", "order=\"2\"") + Dim("carteira.nome", "order=\"1\""), kFaturamento)}));
  ds.Open();
  TMDPageSubDataSet& root = *ds.SubDataSets[0];
  TkuvRecordset& rows = *root.GetResultRecordset();
  std::vector<std::string> order;
  for (rows.First(); !rows.Eof(); rows.Next()) order.push_back(rows.GetValue(Field(root, "carteira.nome")).ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"Ana", "Bia", "Caio"}));
}

// A failure while finishing (here rows without the columns asked for)
// leaves the error and no rows, not a half-finished page; a failing query
// fails the open itself.
TEST_F(PageDataSetTest, AFailureLeavesTheErrorAndNoHalfFinishedRows) {
  TMDPageDataSet& ds = Load(Report({Table(Dim("carteira.nome"), kFaturamento, Break(Dim("carteira.uf")))}));
  ds.Runner = [](TMDPageSubDataSet& sub) {
    std::unique_ptr<TkuvRecordset> other = test::Table({{"OUTRO", 'A', 10}}, {{Variant(std::string("x"))}});
    sub.GetResultRecordset()->Get(*other);
  };
  ds.Open();
  EXPECT_NE(ds.ErrorText, "");
  EXPECT_TRUE(ds.GetHasError());
  EXPECT_EQ(ds.SubDataSets[0]->GetTotalCount(), 0);
  EXPECT_EQ(ds.GetResultRecordset()->RecordCount(), 0);
  ds.Close();

  ds.Runner = [](TMDPageSubDataSet&) { throw Exception("consulta falhou"); };
  try {
    ds.Open();
    ADD_FAILURE() << "opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "consulta falhou");
  }
  EXPECT_FALSE(ds.Active());
}

// Filters go to the queries that use their objects; every used object can
// be collected as an empty filter.
TEST_F(PageDataSetTest, FiltersReachTheQueriesThatUseTheirObjects) {
  TMDPageDataSet& ds = Load(Report({Table(Dim("carteira.nome"), kFaturamento)}));
  ds.Prepare();
  MDModel::TMDSimpleFilterList collected;
  ds.CollectFilterObjects(collected);
  ASSERT_GE(collected.IndexOfVariable("carteira"), 0);
  EXPECT_TRUE(collected.Item(collected.IndexOfVariable("carteira")).Values.empty());
  MDModel::TMDSimpleFilterList filters;
  MDModel::TMDSimpleFilter& used = filters.AddFilter();
  used.Variable = "carteira.uf";
  used.Values = {"SP"};
  MDModel::TMDSimpleFilter& other = filters.AddFilter();
  other.Variable = "produto.nome";
  other.Values = {"x"};
  filters.AddFilter().Variable = "carteira.nome";  // no values: left out
  ds.ApplyFilters(filters);
  const MDModel::TMDSimpleFilterList& own = ds.SubDataSets[0]->MDQuery()->SimpleFilters;
  ASSERT_EQ(own.Count(), 1);
  EXPECT_EQ(own.Item(0).Variable, "carteira.uf");
}

}  // namespace
}  // namespace kuv::Reports
