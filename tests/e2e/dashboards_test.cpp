// Dashboard items against the host over loopback, as a client logged in
// as ana (outside the pass-through group) opens them: linked items query
// with the selected row of their source, and the host's request cache
// answers per caller.
#include <gtest/gtest.h>

#include "client/framecontrols/control_label.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "dimmod/kuv_md_universe.h"
#include "host/host.h"
#include "platform/controls/input_events.h"
#include "platform/controls/popup_menu.h"
#include "platform/os/threads.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dash_frame.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_data_item.h"
#include "reports/query/md_query_view.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/defs/symbol_def.h"
#include "tests/e2e/dashboard_fixture_for_tests.h"

namespace kuv {
namespace {

using Reports::TMDODashboard;
using Reports::TMDODashDataView;

using test::Admin;
using test::Ana;
using test::RowsOf;

// Opens dashboard items as the logged-in user and judges them by the rows they show, by the links
// their labels open and by the error text of a refusal. Where the cache matters, the evidence is
// the number of query calls that the host's journal records as run. The journal and the cache
// outlast a single open, so runs are counted from a starting value and the cached views get fresh
// names. The steps of the cache test build on each other, and their order must be kept.
const std::string kMdQuery = "kuvsystem.mdquery.execute";

class Dashboards : public test::TDashboardFixture {
 protected:
  // The calls of method that ran (not answered from the cache), by the task log.
  static size_t Runs(const std::string& method) {
    // The method name is compared again on each entry, ignoring case, and failed calls are not
    // counted.
    size_t count = 0;
    for (const THostJournalEntry& e : host_.Host().Tasks().Journal(method))
      count += AnsiSameText(e.Task.Method, method) && e.Result == "OK";
    return count;
  }
  // Reads the first field of the row the recordset stands on, so its answer changes when the view
  // moves to another row.
  static std::string CurrentState(TMDODashDataView& view) {
    return view.QueryView().GetRecordset()->GetValueByIndex(0).ToString();
  }
  // A name no earlier run used: the cache's entries outlive the test.
  static std::string Unique(const std::string& name) {
    // The process id separates runs of the program and the tick count separates moments within
    // one, as in "V_4321_98765".
    return name + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64());
  }
};

TEST_F(Dashboards, ALinkedItemQueriesWithTheSelectedStateAndFollowsIt) {
  TMDODashDataView& a = NewView("A");
  Add(a, "carteira.uf", MDModel::mtDim);
  TMDODashDataView& b = NewView("B");
  Add(b, "produto.categoria", MDModel::mtDim);
  Add(b, "sum(venda.valor)", MDModel::mtFact);
  b.ContextLinks().push_back({"A", {"carteira.uf"}});
  // Only A is opened by the test; B opens through its link, with the state of A's first row.
  a.Open();
  ASSERT_FALSE(a.QueryView().GetHasError()) << a.QueryView().GetErrorText();
  ASSERT_GT(a.QueryView().RecordCount(), 1);
  ASSERT_TRUE(b.IsOpened());
  ASSERT_FALSE(b.QueryView().GetHasError()) << b.QueryView().GetErrorText();
  const std::string first = CurrentState(a);
  EXPECT_EQ(RowsOf(*b.QueryView().GetRecordset(), 2), SoldByCategoryIn(first));
  // Moving the cursor is enough: B has to query again by itself for the state of the new row.
  a.QueryView().Next();
  const std::string second = CurrentState(a);
  // With equal states the last comparison would hold even if B had not followed.
  ASSERT_NE(first, second);
  EXPECT_EQ(RowsOf(*b.QueryView().GetRecordset(), 2), SoldByCategoryIn(second));
}

// The customer link of a dashboard frame over a row of generator fields
// (sample CLIENTE_GERADOR: generator 1 generated 2 and 4, generator 2
// generated 5, generator 3 none).
TEST_F(Dashboards, AGeneratorsCustomerLinkOpensTheCustomerItGenerated) {
  // One row of generator fields and the customer its link must open. When the generator's own
  // generator is filled it decides: 1 alone leads to customer 2, while 1 with 2 above it leads to
  // customer 5.
  struct Case {
    Variant generator, generatorOfGenerator;
    std::string client;
  } const cases[] = {
      {Variant(1), Variant(), "2"},
      {Variant(1), Variant(2), "5"},
  };
  for (const Case& c : cases) {
    test::TFrameOnViewForm<TkuvMethodView, Reports::TMDODashFrame> on;
    std::vector<std::string> opened;
    // Only the CLIENTE key offers a link, so the generator's label can open one only by being
    // treated as a customer field.
    on.Frame.LinkHost.LinksOf = [](const std::string& key) {
      if (key != "CLIENTE") return std::vector<TProcessLink>{};
      return std::vector<TProcessLink>{{"docs\\Clientes.dmd", Reports::ClientEditLink("data.CLIENTE"), "", "CLIENTE", 3, 0}};
    };
    // Records the link's text instead of opening it, in the order of the clicks.
    on.Frame.LinkHost.Open = [&](const std::string& text, const std::string&) { opened.push_back(text); };
    auto rows = test::Table({{"CLIENTE", 'N', 10}, {"CLIENTE_GERADOR", 'N', 10}, {"CLIENTE_GERADOR_GERADOR", 'N', 10}},
                            {{Variant(7), c.generator, c.generatorOfGenerator}});
    for (int i = 0; i < 3; ++i) rows->FieldDef(i).Flags = kSymbolVisible;
    on.Bind(std::move(rows));
    // The customer's own label and its generator's: both offer the customer link.
    TPopupChooser previous = SetPopupChooser([](TPopupMenu&, TPoint) { return 0; });
    // The replaced chooser picks the first menu entry without waiting for a user, so a click leads
    // straight to the link.
    for (int field : {0, 1}) {
      TControlLabel* label = on.Frame.FieldLabel(field);
      ASSERT_NE(label, nullptr);
      // The point lies just inside the label; it goes through screen coordinates because the click
      // is given in those of the form.
      MouseClick(on.Form, on.Form.ScreenToClient(label->ClientToScreen({2, 2})));
    }
    // The chooser is shared beyond this form, so the previous one is put back.
    SetPopupChooser(previous);
    const std::string link =
        "blank,standard.TCli_Edit&METHOD=\"QUILLOMAR.CLIENTES.Alterar\";CLIENTE=" + c.client + ",Option=\"CloseOnSubmit\"";
    // Two equal links, one per label: the customer's own label must not open customer 7, the row's
    // CLIENTE.
    EXPECT_EQ(opened, (std::vector<std::string>{link, link}))
        << c.generator.ToString() << " " << c.generatorOfGenerator.ToString();
  }
  // Generator 1 has the customers 2 and 4, and the first is taken.
  EXPECT_EQ(Reports::FirstClientOfGenerator("1"), "2");
  EXPECT_EQ(Reports::FirstClientOfGenerator("3"), "") << "a generator without customers";
}

TEST_F(Dashboards, AnOrdinaryUsersRawPassThroughIsRefused) {
  std::string error;
  try {
    KuvCall("kuvsystem.direct.passthrough", std::vector<std::string>{"DATASOURCE", "SCRIPT"},
            std::vector<Variant>{Variant("QUILLOMAR"), Variant("select 1 from RDB$DATABASE")});
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A call that went through would leave the text empty and fail here, so no separate check for
  // the exception is needed.
  EXPECT_EQ(error, "Acesso negado: DIRECT.PassThrough exige o grupo ADMIN");
}

TEST_F(Dashboards, TheCacheAnswersTheSameCallerOnly) {
  TMDODashDataView& view = NewView(Unique("V"));
  Add(view, "carteira.uf", MDModel::mtDim);
  Add(view, "count(venda.venda)", MDModel::mtFact);
  dashboard_.CacheType = TCacheType::ctUseCache;
  const size_t before = Runs(kMdQuery);
  view.Open();
  ASSERT_FALSE(view.QueryView().GetHasError()) << view.QueryView().GetErrorText();
  const std::vector<std::string> rows = RowsOf(*view.QueryView().GetRecordset(), 2);
  view.Open();
  // Two opens, one run. The counts that follow add one for each change made, all measured from the
  // same start.
  EXPECT_EQ(Runs(kMdQuery), before + 1);  // the second open was answered from the cache
  EXPECT_NE(view.GetRefreshDate(), 0);
  EXPECT_EQ(RowsOf(*view.QueryView().GetRecordset(), 2), rows);

  dashboard_.CacheType = TCacheType::ctInvalidade;
  view.Open();
  EXPECT_EQ(Runs(kMdQuery), before + 2);  // type 1 runs again

  dashboard_.CacheType = TCacheType::ctUseCache;
  // The filter excludes no row; it differs only as text, which is enough to make it another
  // request.
  view.QueryView().ServerFilter = "1=1";
  view.Open();
  EXPECT_EQ(Runs(kMdQuery), before + 3);  // another data filter misses

  // Cleared again so that the user is the one thing that differs from the request already cached.
  view.QueryView().ServerFilter.clear();
  test::LogClientInAs(Admin());
  view.Open();
  EXPECT_EQ(Runs(kMdQuery), before + 4);  // ana's answer is not admin's
}

TEST_F(Dashboards, AnAdministratorsLiteralQueryIsNotAnsweredToAnOrdinaryUser) {
  TMDODashDataView& view = NewView(Unique("L"));
  view.SetQueryText("select carteira.uf, count(venda.venda) as VENDAS where carteira.uf = literal(\"upper('sp')\")");
  dashboard_.CacheType = TCacheType::ctUseCache;
  // The administrator goes first, so that an answer to this very query exists when ana asks for
  // it.
  test::LogClientInAs(Admin());
  view.Open();
  ASSERT_FALSE(view.QueryView().GetHasError()) << view.QueryView().GetErrorText();
  test::LogClientInAs(Ana());
  std::string error;
  try {
    view.Open();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The refusal may arrive as an exception or as the query's stored error, and either is accepted.
  // An answer from the cache would leave the text empty and fail the comparison.
  if (error.empty() && view.QueryView().GetHasError()) error = view.QueryView().GetErrorText();
  EXPECT_EQ(error, "Acesso negado: literal() exige o grupo ADMIN");
}

}  // namespace
}  // namespace kuv
