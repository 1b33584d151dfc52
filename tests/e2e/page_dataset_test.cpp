// Report pages as the desktop client opens them over `kuvhost serve` on
// loopback, logged in as an ordinary user: the sample reports' master pages
// planned into sub-datasets, each query sent to the host, the results
// merged, totalled and derived on the client. Every sub-dataset, total and
// merged root equals hand-written SQL run by an administrator; rows are
// compared as sets, numbers to ten significant digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_query_member.h"
#include "platform/os/files.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/form.h"
#include "platform/core/stream.h"
#include "reports/items/report_items_start.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/model_start.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_result_defs.h"
#include "server/common/objects/main_thread.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/in_process_host_for_tests.h"
#include "tests/e2e/universe_host_for_tests.h"

namespace kuv {
namespace {

using Reports::TMDPageDataSet;
using Reports::TMDPageSubDataSet;
using Reports::TMDPageTotalDataSet;
using TRows = std::multiset<std::string>;

const test::TTestUser& Ana() { return test::kTestUsers[0]; }
const test::TTestUser& Admin() { return test::kTestUsers[2]; }

// A value as the comparison sees it: numbers to ten significant digits.
std::string Text(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return "";
  if (!value.IsNumeric()) return value.ToString();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value.ToDouble());
  return buffer;
}

// The rows of the fields, each row its texts joined by "|".
TRows RowsOf(TkuvRecordset& rows, const std::vector<std::string>& fields) {
  TRows lines;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    std::string line;
    for (const std::string& field : fields) line += Text(rows.GetValue(field)) + "|";
    lines.insert(line);
  }
  return lines;
}
TRows RowsOf(TkuvRecordset& rows) {
  std::vector<std::string> fields;
  for (int32_t f = 0; f < rows.FieldCount(); ++f) fields.push_back(rows.FieldDef(f).Name());
  return RowsOf(rows, fields);
}

// The sums of a field per value of another, as rows "key|sum|".
TRows SumsBy(TkuvRecordset& rows, const std::string& key, const std::string& value) {
  std::map<std::string, double> sums;
  for (rows.First(); !rows.Eof(); rows.Next()) sums[Text(rows.GetValue(key))] += rows.GetValue(value).ToDouble();
  TRows lines;
  for (const auto& [k, sum] : sums) lines.insert(k + "|" + Text(Variant(sum)) + "|");
  return lines;
}

// Sales that count: cancelled ones are outside the universe.
const std::string kSold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";
const std::string kSoldProducts =
    " from VENDA v join PRODUTO p on p.PRODUTO = v.PRODUTO where v.SITUACAO <> 'Cancelada'";

class PageDataSets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Reports::StartDocumentModel();
    Reports::StartReportItems();
    host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH);
  }
  static void TearDownTestSuite() { host_.Stop(); }
  void SetUp() override { test::LogClientInAs(Ana()); }

  // The rows of hand-written SQL, run by an administrator.
  static TRows Sql(const std::string& sql) {
    test::LogClientInAs(Admin());
    auto rows = KuvCall("kuvsystem.direct.passthrough", std::vector<std::string>{"DATASOURCE", "SCRIPT"},
                        std::vector<Variant>{Variant("QUILLOMAR"), Variant(sql)});
    test::LogClientInAs(Ana());
    return RowsOf(*rows);
  }
  // The sample report's master page, planned over the server's universe.
  TMDPageDataSet& Planned(const std::string& sample) {
    return PlannedText(ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/reports/" + sample + ".xml"));
  }
  TMDPageDataSet& PlannedText(const std::string& text) {
    universe_.LoadFromFile("quillomar.mdu");
    document_->SetUniverse(&universe_);
    TMemoryStream definition(text);
    document_->LoadFromStream(definition);
    dataSet_.SetPage(&document_->MasterPage());
    dataSet_.Prepare();
    return dataSet_;
  }
  static void Open(TMDPageDataSet& dataSet) {
    dataSet.Open();
    ASSERT_FALSE(dataSet.GetHasError()) << dataSet.ErrorText;
  }
  // What opening the page fails with, raised or kept.
  static std::string OpenError(TMDPageDataSet& dataSet) {
    try {
      dataSet.Open();
      return dataSet.ErrorText;
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  TMDPageSubDataSet& Sub(const std::string& name) {
    TMDPageSubDataSet* sub = dataSet_.FindSubDataSet(name);
    EXPECT_NE(sub, nullptr) << name;
    return *sub;
  }
  // The columns of the sub-dataset's members of those expressions.
  static std::vector<std::string> Fields(TMDPageSubDataSet& sub, const std::vector<std::string>& expressions) {
    std::vector<std::string> fields;
    for (const std::string& expression : expressions)
      fields.push_back(MDModel::FindQueryMember(*sub.MDQuery(), expression)->ColumnName);
    return fields;
  }
  static TRows Rows(TMDPageSubDataSet& sub, const std::vector<std::string>& expressions) {
    return RowsOf(*sub.GetResultRecordset(), Fields(sub, expressions));
  }

  static inline test::TUniverseHost host_;
  MDModel::TkuvMDUniverse universe_;
  TForm form_;
  Reports::TMDPagesLayout* document_ = [this] {
    auto* document = form_.Own(std::make_unique<Reports::TMDPagesLayout>());
    document->SetParent(&form_);
    return document;
  }();
  TMDPageDataSet dataSet_;
};

// A header of states with the prompt's state, over a flow of clients: the
// flow's rows, and the root holding them per state.
TEST_F(PageDataSets, AHeaderMergesItsFlowByStateWithThePromptApplied) {
  TMDPageDataSet& ds = Planned("amostra_cabecalho");
  ds.SetParam("uf", Variant("SP"));
  Open(ds);
  TMDPageSubDataSet& flow = Sub("ROOTXSUBRS_0");
  const std::string perClient = "select c.UF, c.NOME, c.CIDADE, sum(v.VALOR)" + kSold +
                                " and c.UF = 'SP' group by c.UF, c.CLIENTE, c.NOME, c.CIDADE";
  EXPECT_EQ(Rows(flow, {"cliente.uf", "cliente.nome", "cliente.cidade", "faturamento"}), Sql(perClient));
  TkuvRecordset& root = *ds.GetResultRecordset();
  const std::string uf = Fields(flow, {"cliente.uf"})[0];
  EXPECT_EQ(RowsOf(root, {uf}), Sql("select distinct c.UF" + kSold + " and c.UF = 'SP'"));
  root.First();
  std::unique_ptr<TkuvRecordset> nested = root.GetNestedRecordset("ROOTXSUBRS_0");
  EXPECT_EQ(RowsOf(*nested, Fields(flow, {"cliente.nome", "faturamento"})),
            Sql("select c.NOME, sum(v.VALOR)" + kSold + " and c.UF = 'SP' group by c.CLIENTE, c.NOME"));
}

// The tables sample: a list table with a break by state and its totals, a
// cross table, and a chart that is derived from the list table's rows.
TEST_F(PageDataSets, TablesTotalsAndADerivedChartEqualTheirSql) {
  TMDPageDataSet& ds = Planned("amostra_tabelas");
  Open(ds);
  TMDPageSubDataSet& list = Sub("ROOTXSUBRS_0");
  EXPECT_EQ(Rows(list, {"cliente.uf", "cliente.nome", "vendas", "faturamento"}),
            Sql("select c.UF, c.NOME, count(v.VENDA), sum(v.VALOR)" + kSold + " group by c.UF, c.CLIENTE, c.NOME"));
  ASSERT_EQ(list.GetTotalCount(), 2);
  const std::vector<std::string> perState = Fields(list, {"cliente.uf", "vendas", "faturamento"});
  EXPECT_EQ(RowsOf(*list.GetTotal(0)->GetResultRecordset(), perState),
            Sql("select c.UF, count(v.VENDA), sum(v.VALOR)" + kSold + " group by c.UF"));
  EXPECT_EQ(RowsOf(*list.GetTotal(1)->GetResultRecordset(), {perState[1], perState[2]}),
            Sql("select count(v.VENDA), sum(v.VALOR)" + kSold));
  // The chart's rows may be per client while the state is no level of its
  // own: summed per state.
  TMDPageSubDataSet& chart = Sub("ROOTXSUBRS_2");
  const std::vector<std::string> chartFields = Fields(chart, {"cliente.uf", "faturamento"});
  EXPECT_EQ(SumsBy(*chart.GetResultRecordset(), chartFields[0], chartFields[1]),
            Sql("select c.UF, sum(v.VALOR)" + kSold + " group by c.UF"));
  // The cross table: one row per year (the year is no key of the day's
  // level, so it does not split into days), the categories spread across it.
  TMDPageSubDataSet& cross = Sub("ROOTXSUBRS_1");
  EXPECT_EQ(Rows(cross, {"data.ano"}), Sql("select distinct extract(year from v.DATA)" + kSold));
  // The root holds each item's rows whole.
  TkuvRecordset& root = *ds.GetResultRecordset();
  ASSERT_EQ(root.RecordCount(), 1);
  for (const char* name : {"ROOTXSUBRS_0", "ROOTXSUBRS_1", "ROOTXSUBRS_2"}) EXPECT_GE(root.FieldIndex(name), 0) << name;
}

// A sub-page is a nested page dataset whose root is named after it.
TEST_F(PageDataSets, ASubPageHasItsOwnNestedDataSet) {
  TMDPageDataSet& ds = Planned("amostra_subpagina");
  Open(ds);
  // Per category (the rows may be per product while the category is no level of its own).
  TMDPageSubDataSet& categories = Sub("ROOTXSUBRS_0");
  const std::vector<std::string> fields = Fields(categories, {"produto.categoria", "faturamento"});
  EXPECT_EQ(SumsBy(*categories.GetResultRecordset(), fields[0], fields[1]),
            Sql("select p.CATEGORIA, sum(v.VALOR)" + kSoldProducts + " group by p.CATEGORIA"));
  auto* nested = dynamic_cast<TMDPageDataSet*>(&Sub("ROOTXSUBRS_1"));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(Rows(*nested->SubDataSets[0], {"produto.nome", "quantidade"}),
            Sql("select p.NOME, sum(v.QUANTIDADE)" + kSoldProducts + " group by p.PRODUTO, p.NOME"));
}

// A report of one table of clients and their sales, the value a progress
// item, with the report's conditions.
std::string ClientsReport(const std::string& conditions) {
  return "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><conditions>" + conditions +
         "</conditions><page><headers/><bodytable><tr height=\"100\"><td width=\"100\"><table><cols>"
         "<item expression=\"cliente.uf\" exprtype=\"0\"/><item expression=\"cliente.nome\" exprtype=\"0\"/>"
         "</cols><data><item expression=\"faturamento\" exprtype=\"1\" classname=\"progress\"/></data></table>"
         "</td></tr></bodytable></page></report></definition>";
}

// Simple filters with "in" and "between" narrow the queries that use their
// objects; a progress item's minimum and maximum are a total of their own.
TEST_F(PageDataSets, FiltersNarrowThePageAndProgressItemsGetTheirRange) {
  TMDPageDataSet& ds = PlannedText(ClientsReport(""));
  MDModel::TMDSimpleFilterList filters;
  MDModel::TMDSimpleFilter& states = filters.AddFilter();
  states.Variable = "cliente.uf";
  states.Values = {"SP", "RJ"};
  MDModel::TMDSimpleFilter& codes = filters.AddFilter();
  codes.Variable = "cliente.codigo";
  codes.Operator = MDModel::sfoBetween;
  codes.Values = {"1", "6"};
  ds.ApplyFilters(filters);
  Open(ds);
  TMDPageSubDataSet& table = *ds.SubDataSets[0];
  const std::string narrowed = kSold + " and c.UF in ('SP', 'RJ') and c.CLIENTE between 1 and 6";
  EXPECT_EQ(Rows(table, {"cliente.uf", "cliente.nome", "faturamento"}),
            Sql("select c.UF, c.NOME, sum(v.VALOR)" + narrowed + " group by c.UF, c.CLIENTE, c.NOME"));
  // The state's subtotals and the grand total, then the range.
  ASSERT_EQ(table.GetTotalCount(), 3);
  EXPECT_TRUE(table.GetTotal(1)->GrandTotal);
  Reports::TMDPageTotalDataSet& range = *table.GetTotal(2);
  const std::string value = Fields(table, {"faturamento"})[0];
  EXPECT_EQ(range.KeyNames,
            (std::vector<std::string>{"max(" + value + ") as max_" + value, "min(" + value + ") as min_" + value}));
  EXPECT_EQ(RowsOf(*range.GetResultRecordset(), {"max_" + value, "min_" + value}),
            Sql("select max(s), min(s) from (select sum(v.VALOR) s" + narrowed + " group by c.CLIENTE)"));
  // Sales values are NUMERIC(15,2): their sums keep 2 decimals, in the rows and in the totals.
  for (TkuvRecordset* rows : {table.GetResultRecordset(), table.GetTotal(0)->GetResultRecordset()}) {
    const TKUVSymbolDef& sum = rows->FieldDef(rows->FieldIndex(value));
    EXPECT_EQ(sum.DataType(), 'N');
    EXPECT_EQ(sum.Decimals(), 2);
  }
}

// A table by month under a break by year: the month and the year are
// ordinary attributes of the day's level, yet the table has one row per
// month with the average over the month's own sales, and its totals per
// year and of the page are the sums of the sales.
TEST_F(PageDataSets, ATableByMonthHasOneRowPerMonthWithTheMonthsOwnAverage) {
  TMDPageDataSet& ds = PlannedText(
      "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers/><bodytable><tr height=\"100\">"
      "<td width=\"100\"><table><breaks><break><items><item expression=\"data.ano\" exprtype=\"0\"/></items>"
      "</break></breaks><cols><item expression=\"data.mes\" exprtype=\"0\"/></cols><data>"
      "<item expression=\"avg(venda.valor)\" exprtype=\"1\"/><item expression=\"sum(venda.valor)\" exprtype=\"1\"/>"
      "</data></table></td></tr></bodytable></page></report></definition>");
  Open(ds);
  TMDPageSubDataSet& table = *ds.SubDataSets[0];
  const std::string year = "extract(year from v.DATA)", month = "extract(month from v.DATA)";
  const std::vector<std::string> fields = Fields(table, {"data.ano", "data.mes", "avg(venda.valor)", "sum(venda.valor)"});
  EXPECT_EQ(RowsOf(*table.GetResultRecordset(), fields),
            Sql("select " + year + ", " + month + ", avg(cast(v.VALOR as double precision)), sum(v.VALOR)" + kSold + " group by " + year + ", " +
                month))
      << table.CommandText;
  ASSERT_EQ(table.GetTotalCount(), 2);
  EXPECT_EQ(RowsOf(*table.GetTotal(0)->GetResultRecordset(), {fields[0], fields[3]}),
            Sql("select " + year + ", sum(v.VALOR)" + kSold + " group by " + year));
  EXPECT_EQ(RowsOf(*table.GetTotal(1)->GetResultRecordset(), {fields[3]}), Sql("select sum(v.VALOR)" + kSold));
}

// A header by month with the month's average over a table of categories:
// one header per month, and under each the month's sales per category.
TEST_F(PageDataSets, AHeaderByMonthHoldsTheMonthsOwnRows) {
  TMDPageDataSet& ds = PlannedText(
      "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers><header><items>"
      "<item expression=\"data.ano\" exprtype=\"0\"/><item expression=\"data.mes\" exprtype=\"0\"/>"
      "<item expression=\"avg(venda.valor)\" exprtype=\"1\"/></items></header></headers><bodytable>"
      "<tr height=\"100\"><td width=\"100\"><table><cols><item expression=\"produto.categoria\" exprtype=\"0\"/>"
      "</cols><data><item expression=\"sum(venda.valor)\" exprtype=\"1\"/></data></table></td></tr></bodytable>"
      "</page></report></definition>");
  Open(ds);
  const std::string year = "extract(year from v.DATA)", month = "extract(month from v.DATA)";
  TMDPageSubDataSet& header = *ds.SubDataSets[0];
  TMDPageSubDataSet& table = *ds.SubDataSets[1];
  const std::vector<std::string> months = Fields(header, {"data.ano", "data.mes"});
  TkuvRecordset& root = *ds.GetResultRecordset();
  EXPECT_EQ(RowsOf(root, {months[0], months[1], Fields(header, {"avg(venda.valor)"})[0]}),
            Sql("select " + year + ", " + month + ", avg(cast(v.VALOR as double precision))" + kSold + " group by " + year + ", " + month))
      << header.CommandText;
  // Each header's rows, after its year and month.
  const std::vector<std::string> categories = Fields(table, {"produto.categoria", "sum(venda.valor)"});
  TRows underMonths;
  for (root.First(); !root.Eof(); root.Next()) {
    const std::string header = Text(root.GetValue(months[0])) + "|" + Text(root.GetValue(months[1])) + "|";
    for (const std::string& line : RowsOf(*root.GetNestedRecordset(table.Name), categories))
      underMonths.insert(header + line);
  }
  EXPECT_EQ(underMonths, Sql("select " + year + ", " + month + ", p.CATEGORIA, sum(v.VALOR)" + kSoldProducts +
                             " group by " + year + ", " + month + ", p.CATEGORIA"))
      << table.CommandText;
}

// A list prompt's values, as a check list writes them, reach the server as
// several values; one value without parentheses is one value. So they do
// by both routes: the query to the server's compiler (as ana) and the
// client's script to the pass-through (as an administrator).
TEST_F(PageDataSets, AListPromptSendsEachOfItsValues) {
  const std::string report =
      ClientsReport("<condition leftmember=\"cliente.uf\" compop=\"in\" rightmember=\"prompt(':ufs')\"/>");
  const std::string perClient = "select c.UF, c.NOME, sum(v.VALOR)" + kSold + " and c.UF in (";
  for (const bool clientScript : {false, true})
    for (const auto& [value, states] : {std::pair{"('SP','RJ')", "'SP', 'RJ'"}, std::pair{"MG", "'MG'"}}) {
      TMDPageDataSet& ds = PlannedText(report);
      // Prepared again for the route before the page hands them its parameters.
      for (TMDPageSubDataSet* sub : ds.SubDataSets) {
        sub->SetClientScript(clientScript);
        sub->Prepare();
      }
      ds.SetParam("ufs", Variant(value));
      test::LogClientInAs(clientScript ? Admin() : Ana());
      Open(ds);
      EXPECT_EQ(Rows(*ds.SubDataSets[0], {"cliente.uf", "cliente.nome", "faturamento"}),
                Sql(perClient + states + ") group by c.UF, c.CLIENTE, c.NOME"))
          << value << (clientScript ? " by the client's script" : "");
      ds.Close();
    }
}

// Each state's total is computed in a step of its own and read back from a
// work table; it keeps the 2 decimals of the sale values as the plain sum does.
TEST_F(PageDataSets, MeasuresComputedInStepsKeepTheirDecimals) {
  TMDPageDataSet& ds = PlannedText(
      "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers/><bodytable><tr height=\"100\">"
      "<td width=\"100\"><table><cols><item expression=\"cliente.uf\" exprtype=\"0\"/>"
      "<item expression=\"cliente.nome\" exprtype=\"0\"/></cols><data>"
      "<item expression=\"faturamento\" exprtype=\"1\"/>"
      "<item expression=\"sum(venda.valor){l: _top}\" exprtype=\"1\"/></data></table></td></tr></bodytable>"
      "</page></report></definition>");
  Open(ds);
  TMDPageSubDataSet& table = *ds.SubDataSets[0];
  ASSERT_NE(table.CommandText.find("#createtable("), std::string::npos) << table.CommandText;
  EXPECT_EQ(Rows(table, {"cliente.uf", "cliente.nome", "faturamento", "sum(venda.valor){l: _top}"}),
            Sql("select c.UF, c.NOME, sum(v.VALOR), (select sum(VALOR) from VENDA where SITUACAO <> 'Cancelada')" +
                kSold + " group by c.UF, c.CLIENTE, c.NOME"));
  TkuvRecordset& rows = *table.GetResultRecordset();
  for (const std::string& field : Fields(table, {"faturamento", "sum(venda.valor){l: _top}"})) {
    const TKUVSymbolDef& def = rows.FieldDef(rows.FieldIndex(field));
    EXPECT_EQ(def.DataType(), 'N') << field;
    EXPECT_EQ(def.Decimals(), 2) << field;
  }
}

// A cross table of states by category: a state without sales in a
// category still gets its cell, and the cells that have sales equal the SQL.
TEST_F(PageDataSets, ACrossTableFillsItsMissingCombinations) {
  TMDPageDataSet& ds = PlannedText(
      "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers/><bodytable><tr height=\"100\">"
      "<td width=\"100\"><table><cols><item expression=\"cliente.uf\" exprtype=\"0\"/></cols>"
      "<rows><item expression=\"produto.categoria\" exprtype=\"0\"/></rows>"
      "<data><item expression=\"vendas\" exprtype=\"1\"/></data></table></td></tr></bodytable>"
      "</page></report></definition>");
  Open(ds);
  TMDPageSubDataSet& table = *ds.SubDataSets[0];
  const std::vector<std::string> fields = Fields(table, {"cliente.uf", "vendas", "produto.categoria"});
  // Every state's cells, one per category in order, 0 where it sold nothing.
  std::map<std::string, std::map<std::string, std::string>> counts;
  std::set<std::string> categories;
  for (const std::string& line : Sql("select c.UF, p.CATEGORIA, count(v.VENDA) from VENDA v join CLIENTE c on "
                                     "c.CLIENTE = v.CLIENTE join PRODUTO p on p.PRODUTO = v.PRODUTO where "
                                     "v.SITUACAO <> 'Cancelada' group by c.UF, p.CATEGORIA")) {
    const size_t a = line.find('|'), b = line.find('|', a + 1);
    categories.insert(line.substr(a + 1, b - a - 1));
    counts[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = line.substr(b + 1, line.size() - b - 2);
  }
  TRows expected;
  bool anyMissing = false;
  for (const auto& [uf, perCategory] : counts) {
    std::string cells, names;
    for (const std::string& category : categories) {
      const auto found = perCategory.find(category);
      anyMissing = anyMissing || found == perCategory.end();
      cells += "\"" + (found == perCategory.end() ? std::string("0") : found->second) + "\" ";
      names += "\"" + category + "\" ";
    }
    expected.insert(uf + "|" + cells + "|" + names + "|");
  }
  ASSERT_TRUE(anyMissing);  // the sample leaves some state without sales in some category
  EXPECT_EQ(RowsOf(*table.GetResultRecordset(), {fields[0], "ARRAY_" + fields[1], "ARRAY_" + fields[2]}), expected);
}

// Ranking columns are computed over the page's rows in their final order:
// a rank within each state, and a running sum down the sorted rows.
TEST_F(PageDataSets, RanksWithABreakAndRunningSumsFollowThePagesRows) {
  TMDPageDataSet& ds = PlannedText(
      "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers/><bodytable><tr height=\"100\">"
      "<td width=\"100\"><table><cols><item expression=\"cliente.uf\" exprtype=\"0\"/>"
      "<item expression=\"cliente.nome\" exprtype=\"0\"/></cols><data>"
      "<item expression=\"sum(venda.valor)\" exprtype=\"1\"/>"
      "<item expression=\"rank(sum(venda.valor)){b: cliente.uf}\" exprtype=\"1\"/>"
      "<item expression=\"rsum(sum(venda.valor))\" exprtype=\"1\"/></data></table></td></tr></bodytable>"
      "</page></report></definition>");
  Open(ds);
  TMDPageSubDataSet& table = *ds.SubDataSets[0];
  const std::vector<std::string> fields = Fields(
      table, {"cliente.uf", "sum(venda.valor)", "rank(sum(venda.valor)){b: cliente.uf}", "rsum(sum(venda.valor))"});
  TkuvRecordset& rows = *table.GetResultRecordset();
  ASSERT_GT(rows.RecordCount(), 1);
  std::map<std::string, std::vector<double>> perState;
  double running = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const double value = rows.GetValue(fields[1]).ToDouble();
    running += value;
    EXPECT_NEAR(rows.GetValue(fields[3]).ToDouble(), running, 1e-9 * running);
    perState[rows.GetValue(fields[0]).ToString()].push_back(value);
  }
  // A client's rank is one more than the clients of its state with more sales.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::vector<double>& state = perState[rows.GetValue(fields[0]).ToString()];
    const double value = rows.GetValue(fields[1]).ToDouble();
    EXPECT_EQ(rows.GetValue(fields[2]).ToInt64(),
              1 + std::count_if(state.begin(), state.end(), [&](double other) { return other > value; }));
  }
  EXPECT_NEAR(running, std::stod(*Sql("select sum(v.VALOR)" + kSold).begin()), 1e-6);
}

// A condition calling literal() is refused to an ordinary user, as the
// server refuses such a query; an administrator opens the same page.
TEST_F(PageDataSets, RawSqlInAReportConditionIsRefusedToUsers) {
  const std::string raw = ClientsReport(
      "<condition leftmember=\"cliente.uf\" compop=\"=\" rightmember=\"literal(&quot;upper('sp')&quot;)\"/>");
  TMDPageDataSet& ds = PlannedText(raw);
  EXPECT_EQ(OpenError(ds), "Acesso negado: literal() exige o grupo ADMIN");
  ds.Close();
  test::LogClientInAs(Admin());
  Open(ds);
  test::LogClientInAs(Ana());
  EXPECT_EQ(Rows(*ds.SubDataSets[0], {"cliente.uf"}).count("SP|"), ds.SubDataSets[0]->GetResultRecordset()->RecordCount());
}

// A report's own measure goes with the page's queries to the server, which
// knows it for that call alone: the page equals SQL for an ordinary user and
// for an administrator.
TEST_F(PageDataSets, AReportsOwnMeasureReachesTheServersCompiler) {
  const std::string perState = "select c.UF, sum(v.VALOR), 100 * sum(v.VALOR - v.QUANTIDADE) / cast(sum(v.VALOR) as "
                               "double precision)" + kSold + " group by c.UF";
  for (const test::TTestUser* user : {&Ana(), &Admin()}) {
    test::LogClientInAs(*user);
    TMDPageDataSet& ds = Planned("margem_por_uf");
    Open(ds);
    EXPECT_EQ(Rows(*ds.SubDataSets[0], {"cliente.uf", "faturamento", "margem"}), Sql(perState)) << user->Name;
    ds.Close();
  }
}

// A table's condition on a measure, written as the aggregate, as a measure of
// the universe or as the report's own measure, filters the table's grouped
// rows; a top-N on a named measure's rank keeps its first rows. Each equals
// hand-written SQL.
TEST_F(PageDataSets, ATablesConditionOnAMeasureFiltersItsGroupedRows) {
  const std::string perState = "select c.UF, sum(v.VALOR), 100 * sum(v.VALOR - v.QUANTIDADE) / cast(sum(v.VALOR) as "
                               "double precision)" + kSold + " group by c.UF having ";
  const std::string topThree = "select first 3 c.UF, sum(v.VALOR), 100 * sum(v.VALOR - v.QUANTIDADE) / "
                               "cast(sum(v.VALOR) as double precision)" + kSold + " group by c.UF order by 2 desc";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sum(venda.valor) &gt; 1000", perState + "sum(v.VALOR) > 1000"},
      {"faturamento &gt; 1000", perState + "sum(v.VALOR) > 1000"},
      {"margem &gt; 90", perState + "100 * sum(v.VALOR - v.QUANTIDADE) / cast(sum(v.VALOR) as double precision) > 90"},
      {"rank(faturamento) &lt;= 3", topThree},
  };
  const size_t states = Sql("select distinct c.UF" + kSold).size();
  const std::string sample = ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/reports/margem_por_uf.xml");
  for (const auto& [condition, sql] : cases) {
    const size_t op = condition.find(' '), value = condition.rfind(' ');
    std::string text = sample;
    text.replace(text.find("<conditions/>"), 13,
                 "<conditions><condition leftmember=\"" + condition.substr(0, op) + "\" compop=\"" +
                     condition.substr(op + 1, value - op - 1) + "\" rightmember=\"" + condition.substr(value + 1) +
                     "\"/></conditions>");
    TMDPageDataSet& ds = PlannedText(text);
    Open(ds);
    const TRows rows = Rows(*ds.SubDataSets[0], {"cliente.uf", "faturamento", "margem"});
    EXPECT_EQ(rows, Sql(sql)) << condition;
    EXPECT_GT(rows.size(), 0u) << condition;
    EXPECT_LT(rows.size(), states) << condition;
    ds.Close();
  }
}

// A report measure that calls literal() hands raw SQL to the database: the
// server refuses it to an ordinary user as it refuses such a query.
TEST_F(PageDataSets, RawSqlInAReportMeasureIsRefusedToUsers) {
  std::string text = ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/reports/margem_por_uf.xml");
  const std::string measure = "100 * sum(venda.liquido) / sum(venda.valor)";
  text.replace(text.find(measure), measure.size(), "sum(venda.valor) / literal(&quot;2&quot;)");
  TMDPageDataSet& ds = PlannedText(text);
  EXPECT_EQ(OpenError(ds), "Acesso negado: literal() exige o grupo ADMIN");
}

// The rows of the sub-datasets (nested pages' too) and of their totals.
void EachResult(TMDPageDataSet& ds, const std::function<void(TMDPageSubDataSet&, TkuvRecordset&)>& visit) {
  for (TMDPageSubDataSet* sub : ds.SubDataSets) {
    if (!sub) continue;
    if (auto* nested = dynamic_cast<TMDPageDataSet*>(sub)) EachResult(*nested, visit);
    if (TkuvRecordset* rows = sub->GetResultRecordset()) visit(*sub, *rows);
    for (TMDPageTotalDataSet* total : sub->Totals) visit(*sub, *total->GetResultRecordset());
  }
}

// A report's condition, fixed or asked by its prompt, holds for every query
// of the page: tables, a sparkline list, break totals and ranges, a cross
// table, a chart derived from another table's rows, and the root they merge
// into. No value outside it appears, and the merged root holds only its
// query's, merged and rowset columns.
TEST_F(PageDataSets, EveryQueryOfThePageKeepsTheReportsCondition) {
  const std::set<std::string> states = {"SP"};
  std::set<std::string> clients;
  for (const std::string& line : Sql("select distinct c.NOME from CLIENTE c where c.UF = 'SP'"))
    clients.insert(line.substr(0, line.size() - 1));
  const std::vector<std::pair<std::string, const std::set<std::string>*>> allowed = {{"cliente.uf", &states},
                                                                                     {"cliente.nome", &clients}};
  for (const char* sample : {"vendas_por_uf", "amostra_tabelas"})
    for (const char* value : {"'SP'", "prompt(':uf')"}) {
      std::string text = ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/reports/" + sample + ".xml");
      const size_t page = text.find("<page ");
      text.insert(page, std::string("<conditions><condition leftmember=\"cliente.uf\" compop=\"=\" rightmember=\"") +
                            value + "\"/></conditions>");
      TMDPageDataSet& ds = PlannedText(text);
      if (std::string(value) != "'SP'") ds.SetParam("uf", Variant("SP"));
      Open(ds);
      std::set<std::string> seen;
      EachResult(ds, [&](TMDPageSubDataSet& sub, TkuvRecordset& rows) {
        for (const auto& [expression, values] : allowed) {
          const MDModel::TMDQueryMember* member = MDModel::FindQueryMember(*sub.MDQuery(), expression);
          if (!member || rows.FieldIndex(member->ColumnName) < 0) continue;
          for (rows.First(); !rows.Eof(); rows.Next()) {
            const std::string shown = Text(rows.GetValue(member->ColumnName));
            EXPECT_TRUE(values->count(shown))
                << sample << " " << value << ": " << sub.Name << " " << shown;
            seen.insert(sub.Name);
          }
        }
      });
      // Rows of two queries at least were looked at (a table and its sparkline's points).
      EXPECT_GE(seen.size(), 2u) << sample << " " << value;
      // A query's rows hold the columns it asks for: the condition's
      // attribute is no column of the cross table by year and category.
      if (std::string(sample) == "amostra_tabelas") {
        TkuvRecordset& cross = *Sub("ROOTXSUBRS_1").GetResultRecordset();
        EXPECT_GT(cross.RecordCount(), 0) << value;
        EXPECT_LT(cross.FieldIndex("CLIENTE_UF"), 0) << value;
      }
      TkuvRecordset& root = *ds.GetResultRecordset();
      for (const char* parameter : {"UNIVERSE", "QUERY", "CONDITIONS", "FILTERS", "NOFILTER", "LEVELS", "MEASURES"})
        EXPECT_LT(root.FieldIndex(parameter), 0) << sample << " " << parameter;
      ds.Close();
    }
}

// In mode 1 the queries run in the background and the page finishes from
// the thread's queue with the same rows.
TEST_F(PageDataSets, InTheBackgroundThePageFinishesFromTheThreadsQueue) {
  TMDPageDataSet& ds = Planned("amostra_cabecalho");
  ds.SetParam("uf", Variant("SP"));
  ds.SetAsyncMode(1);
  ds.Open();
  // The results arrive through the main thread's queue; the finishing step
  // runs from this thread's message queue.
  for (int i = 0; i < 3000 && ds.GetResultRecordset()->FieldIndex("ROOTXSUBRS_0") < 0 && !ds.GetHasError(); ++i) {
    CheckSynchronize(10);
    ProcessMessages();
  }
  ASSERT_FALSE(ds.GetHasError()) << ds.ErrorText;
  EXPECT_EQ(Rows(Sub("ROOTXSUBRS_0"), {"cliente.uf", "cliente.nome", "faturamento"}),
            Sql("select c.UF, c.NOME, sum(v.VALOR)" + kSold + " and c.UF = 'SP' group by c.UF, c.CLIENTE, c.NOME"));
}

}  // namespace
}  // namespace kuv
