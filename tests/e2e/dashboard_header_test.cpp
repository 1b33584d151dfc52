// A dashboard with its header item against the host over loopback, as a
// client logged in as ana opens it: the header runs first, the other items
// run with the header's record as context and follow it when it steps;
// without a record in the header nothing else runs; live mode builds the
// prompt frame from the dashboard's tags; a dashboard with a header reads
// back what it wrote.
#include <gtest/gtest.h>

#include "client/ui/nav_buttons.h"
#include "dimmod/kuv_md_universe.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_header.h"
#include "reports/dashboards/items/dash_prompt.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_data_item.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "server/common/recordset/recordset.h"
#include "tests/e2e/dashboard_fixture_for_tests.h"

namespace kuv {
namespace {

using Reports::TMDODashboard;
using Reports::TMDODashDataView;
using Reports::TMDODashHeader;

using test::Ana;
using test::RowsOf;

class DashboardHeader : public test::TDashboardFixture {
 protected:
  void SetUp() override {
    TDashboardFixture::SetUp();
    dashboard_.SetBounds(0, 0, 800, 600);
    dashboard_.AddHeader();
    header_ = dynamic_cast<TMDODashHeader*>(dashboard_.Header());
    ASSERT_NE(header_, nullptr);
    auto& state = static_cast<Reports::TMDColumnFlowLayoutItem&>(*header_->Flow().Items().AddNew());
    state.SetExpression("carteira.uf");
    state.SetExprType(MDModel::mtDim);
    state.SetGroup(header_->Flow().Groups().AddNew());
    sales_ = dashboard_.Own(std::make_unique<TMDODashDataView>(&dashboard_));
    sales_->SetName("Vendas");
    sales_->SetParent(&dashboard_);
    Add(*sales_, "produto.categoria", MDModel::mtDim);
    Add(*sales_, "sum(venda.valor)", MDModel::mtFact);
  }

  // The state of the record the header shows.
  std::string HeaderState() const { return header_->Flow().Recordset()->GetValueByIndex(0).ToString(); }
  std::vector<std::string> SalesRows() const { return RowsOf(*sales_->QueryView().GetRecordset(), 2); }

  TMDODashHeader* header_ = nullptr;
  TMDODashDataView* sales_ = nullptr;
};

TEST_F(DashboardHeader, OpenFillsTheHeaderFirstAndSteppingReopensTheItemsWithItsRecord) {
  dashboard_.Open();
  ASSERT_FALSE(header_->QueryView().GetHasError()) << header_->QueryView().GetErrorText();
  ASSERT_TRUE(header_->IsReady());
  ASSERT_GT(header_->Flow().Recordset()->RecordCount(), 1);
  ASSERT_TRUE(sales_->IsOpened());
  ASSERT_FALSE(sales_->QueryView().GetHasError()) << sales_->QueryView().GetErrorText();
  const std::string first = HeaderState();
  EXPECT_EQ(SalesRows(), SoldByCategoryIn(first));
  EXPECT_EQ(header_->PriorButtonState(), nbsDisabled);

  header_->Step(1);
  const std::string second = HeaderState();
  ASSERT_NE(first, second);
  EXPECT_EQ(SalesRows(), SoldByCategoryIn(second));
  header_->Step(-1);
  EXPECT_EQ(SalesRows(), SoldByCategoryIn(first));
}

TEST_F(DashboardHeader, AHeaderWithoutARecordOpensOnlyTheHeaders) {
  std::string conditions =
      R"(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="'XX'"/></conditions>)";
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(conditions);
  Reports::ReadConditions(header_->Conditions(), xml.DocumentElement());
  dashboard_.Open();
  ASSERT_FALSE(header_->QueryView().GetHasError()) << header_->QueryView().GetErrorText();
  EXPECT_TRUE(header_->IsOpened());
  EXPECT_FALSE(header_->IsReady());
  EXPECT_FALSE(sales_->IsOpened());
  EXPECT_TRUE(dashboard_.IsOpened());
}

TEST_F(DashboardHeader, LiveModeBuildsThePromptsFromTheTags) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(R"x(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="prompt(':uf')"/></conditions>)x");
  Reports::ReadConditions(*dashboard_.GetConditions(), xml.DocumentElement());
  dashboard_.HandleNeeded();
  dashboard_.SetTag("uf", Variant("SP"));
  dashboard_.SetLiveMode(true);
  EXPECT_TRUE(dashboard_.Prompt().Visible());
  ASSERT_TRUE(dashboard_.HasValue("uf"));
  EXPECT_EQ(dashboard_.GetValue("uf").ToString(), "SP");
  EXPECT_TRUE(header_->Flow().GetViewMode()) << "the header's flow shows values in live mode";
  dashboard_.SetLiveMode(false);
  EXPECT_FALSE(dashboard_.Prompt().Visible());
  EXPECT_FALSE(header_->Flow().GetViewMode());
}

// The sample dashboard: a page condition and the header with its flow. Its
// items are checked against the universe when read, so the bytes compared
// are those of a dashboard read back.
TEST_F(DashboardHeader, ASampleDashboardLoadedAndSavedGivesTheSameBytes) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(R"x(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="prompt(':uf')"/></conditions>)x");
  Reports::ReadConditions(*dashboard_.GetConditions(), xml.DocumentElement());
  dashboard_.SetCaption("Vendas por estado");
  const auto reread = [this](const std::string& text) {
    auto copy = std::make_unique<TMDODashboard>();
    copy->SetUniverse(&universe_);
    copy->SetBounds(0, 0, 800, 600);
    MDModel::TxpObjModelEx read;
    read.LoadMemory(text);
    copy->LoadFromXML(read.DocumentElement());
    EXPECT_NE(dynamic_cast<TMDODashHeader*>(copy->Header()), nullptr);
    return Reports::SaveToXMLText(*copy, "mdo.dashboard");
  };
  const std::string first = reread(Reports::SaveToXMLText(dashboard_, "mdo.dashboard"));
  ASSERT_NE(first.find(R"(<headers><header><dash.card><header )"), std::string::npos) << first;
  ASSERT_NE(first.find(R"(<item expression="carteira.uf")"), std::string::npos) << first;
  EXPECT_EQ(reread(first), first);
}

}  // namespace
}  // namespace kuv
