// The dashboard header item: opened before the other items, which then run
// with its record as context; stepping through its records re-opens them;
// its page buttons; its element inside the dashboard's; and the header
// band that answers for it.
#include "reports/dashboards/items/dash_header.h"

#include <gtest/gtest.h>

#include "client/ui/nav_buttons.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/graphics/recording_dc.h"
#include "reports/dashboards/items/dash_actions.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/model/md_xml_helpers.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TTestHeader : public Testing::TRunnerOf<TMDODashHeader> {
 public:
  using TRunnerOf::TRunnerOf;
  using TMDODashHeader::MouseDown;
  using TMDODashHeader::MouseMove;
  using TMDODashHeader::MouseUp;
};

// A dashboard whose header answers with fixed rows.
class THeaderDashboard : public TMDODashboard {
 public:
  TTestHeader* Header = nullptr;

 protected:
  TControl* CreateHeaderItem() override {
    Header = Own(std::make_unique<TTestHeader>(this));
    return Header;
  }
};
#pragma GCC diagnostic pop

class HeaderTest : public Testing::DataViewTest {
 protected:
  HeaderTest() {
    headed.SetUniverse(&universe);
    headed.AutoRefresh = false;
    headed.AddHeader();
    header = headed.Header;
    auto& uf = static_cast<TMDColumnFlowLayoutItem&>(*header->Flow().Items().AddNew());
    uf.SetExpression("carteira.uf");
    uf.SetExprType(MDModel::mtDim);
    uf.SetGroup(header->Flow().Groups().AddNew());
    header->Rows = {{{"carteira.uf", Variant("RJ")}}, {{"carteira.uf", Variant("SP")}}, {{"carteira.uf", Variant("MG")}}};
    item = headed.Own(std::make_unique<Testing::TRunnerView>(&headed));
    item->SetName("B");
    item->SetParent(&headed);
    AddItem(*item, "carteira.nome", MDModel::mtDim);
    headed.SetBounds(0, 0, 600, 400);  // lays the band out with the header
  }
  void Click(TPoint point) {
    header->MouseDown(TMouseButton::mbLeft, 0, point.X, point.Y);
    header->MouseUp(TMouseButton::mbLeft, 0, point.X, point.Y);
  }
  TPoint OnNext() const { return {header->Width() - 5, 10}; }
  TPoint OnPrior() const { return {5, 10}; }

  THeaderDashboard headed;
  TTestHeader* header = nullptr;
  Testing::TRunnerView* item = nullptr;
};

TEST_F(HeaderTest, OpenFillsTheHeaderFirstThenRunsTheItemsOnceWithItsRecord) {
  headed.Open();
  EXPECT_EQ(header->Runs, 1);
  EXPECT_EQ(header->Flow().Recordset(), header->QueryView().GetResultRecordset());
  EXPECT_TRUE(header->IsReady());
  EXPECT_EQ(item->Runs, 1) << "the header's answer opened the items: Open does not run them again";
  EXPECT_EQ(item->Seen.Conditions, "(carteira.uf = 'RJ')");
  EXPECT_EQ(header->PriorButtonState(), nbsDisabled);
  EXPECT_EQ(header->NextButtonState(), nbsNormal);
}

TEST_F(HeaderTest, SteppingReopensTheItemsWithTheNewRecordUpToTheLast) {
  headed.Open();
  Click(OnNext());
  EXPECT_EQ(item->Runs, 2);
  EXPECT_EQ(item->Seen.Conditions, "(carteira.uf = 'SP')");
  EXPECT_NE(header->PriorButtonState(), nbsDisabled);
  Click(OnNext());
  EXPECT_EQ(item->Seen.Conditions, "(carteira.uf = 'MG')");
  EXPECT_EQ(header->NextButtonState(), nbsDisabled);
  Click(OnNext());  // disabled: nothing happens
  EXPECT_EQ(item->Runs, 3);
  Click(OnPrior());
  EXPECT_EQ(item->Seen.Conditions, "(carteira.uf = 'SP')");
  Click({300, 10});  // between the buttons: no step
  EXPECT_EQ(item->Runs, 4);
  EXPECT_EQ(header->Runs, 1) << "stepping never re-runs the header itself";
}

TEST_F(HeaderTest, OneRecordDisablesBothButtons) {
  header->Rows.resize(1);
  headed.Open();
  EXPECT_EQ(header->PriorButtonState(), nbsDisabled);
  EXPECT_EQ(header->NextButtonState(), nbsDisabled);
  Click(OnNext());
  Click(OnPrior());
  EXPECT_EQ(item->Runs, 1);
}

TEST_F(HeaderTest, AHeaderWithoutRecordsOpensOnlyTheHeaders) {
  header->Rows.clear();
  headed.Open();
  EXPECT_EQ(header->Runs, 1);
  EXPECT_FALSE(header->IsReady());
  EXPECT_EQ(item->Runs, 0);
  EXPECT_TRUE(headed.IsOpened());
}

TEST_F(HeaderTest, TheHeaderNeverTakesItsOwnRecordAsContext) {
  headed.Open();
  headed.Open();  // the dashboard's context is now the header's record
  EXPECT_EQ(header->Runs, 2);
  EXPECT_EQ(header->Seen.Conditions, "");
  EXPECT_FALSE(header->AcceptsContextFrom(&headed));
  EXPECT_TRUE(header->AcceptsContextFrom(item));
}

TEST_F(HeaderTest, ButtonStatesFollowThePointerAndThePress) {
  headed.Open();
  Click(OnNext());  // the middle record: both buttons enabled
  header->MouseMove(0, 300, 10);
  EXPECT_EQ(header->PriorButtonState(), nbsHot);
  header->MouseDown(TMouseButton::mbLeft, 0, OnPrior().X, OnPrior().Y);
  EXPECT_EQ(header->PriorButtonState(), nbsPressed);
  EXPECT_EQ(header->NextButtonState(), nbsHot);
  header->MouseUp(TMouseButton::mbRight, 0, 300, 10);
  EXPECT_FALSE(header->MouseIsDown());
  EXPECT_EQ(header->PriorButtonState(), nbsHot);
  // The painter asks through the header's IMDNavButtons.
  const IntfPtr<IMDNavButtons> buttons = ComponentAs<IMDNavButtons>(header);
  ASSERT_TRUE(buttons);
  TRect next;
  buttons->NextButtonRect(next);
  EXPECT_EQ(next, (TRect{580, 0, 600, header->Height()}));
  EXPECT_EQ(buttons->NextButtonState(), nbsHot);
}

// The painter draws the page and then the two buttons, each by its state.
TEST_F(HeaderTest, TheBackgroundShowsThePageAndBothButtonsByTheirStates) {
  headed.Open();  // the first record: prior disabled, next enabled
  TRecordingDC dc;
  header->RenderBackground(dc, header->Width(), header->Height());
  std::vector<std::string> arrows;
  for (const std::string& call : dc.Calls())
    if (call.rfind("Polygon ", 0) == 0) arrows.push_back(call);
  ASSERT_EQ(arrows.size(), 2u) << ::testing::PrintToString(dc.Calls());
  ASSERT_FALSE(dc.Calls().empty());
  EXPECT_EQ(dc.Calls().front().rfind("FillRect 0,0," + std::to_string(header->Width()), 0), 0u) << dc.Calls().front();
  EXPECT_EQ(arrows[0].rfind("Polygon 6,", 0), 0u) << arrows[0];
  EXPECT_EQ(arrows[1].rfind("Polygon " + std::to_string(header->Width() - 6) + ",", 0), 0u) << arrows[1];
  const auto brush = [](const std::string& call) { return call.substr(call.find(" brush=")); };
  EXPECT_NE(brush(arrows[0]), brush(arrows[1])) << "disabled and enabled look apart";
}

TEST_F(HeaderTest, ClosingDetachesTheRecordAndPreparingFollowsTheLiveMode) {
  headed.Open();
  header->Close();
  EXPECT_EQ(header->Flow().Recordset(), nullptr);
  EXPECT_EQ(header->PriorButtonState(), nbsDisabled);
  headed.SetLiveMode(false);
  EXPECT_FALSE(header->Flow().GetViewMode());
  headed.SetLiveMode(true);
  EXPECT_TRUE(header->Flow().GetViewMode());
}

// The header band: the band's own interfaces first, then its children in
// their order, and nothing when none answers.
TEST_F(HeaderTest, TheHeaderBandAnswersForItsChildrenInOrder) {
  TMDODashHeaderPanel& band = headed.HeaderPanel();
  EXPECT_EQ(ComponentAs<IMDDashHeaderItem>(&band).get(), static_cast<IMDDashHeaderItem*>(header));
  // The prompt frame comes first among the children and offers no viewlet.
  EXPECT_EQ(ComponentAs<IMDDashViewlet>(&band).get(), static_cast<IMDDashViewlet*>(header));
  EXPECT_EQ(ComponentAs<IPanelStyle>(&band).get(), static_cast<IPanelStyle*>(&band));
  void* none = &band;
  EXPECT_EQ(band.QueryInterface(IMDDrillContext::IID, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

// Written by hand: the header inside the dashboard's "headers" element,
// with the flow's content under "dash.card" > "header" and the two
// children that are read but never written.
constexpr const char* kHeaderElement =
    R"(<header><dash.card labelposition="left">)"
    R"(<header><groups><group name="Cliente"/></groups><items><item expression="carteira.uf" group="Cliente"/>)"
    R"(<item expression="carteira.nome" group="Cliente"/></items></header>)"
    R"(<actions><action caption="Ver" actiontype="link" actionText="http://127.0.0.1/" IsDefault="'T'"/></actions>)"
    R"(</dash.card></header>)";

TEST_F(HeaderTest, ReadsItsCardElementAndWritesOnlyTheFlow) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(kHeaderElement);
  header->SetQueryText("select carteira.uf");
  header->LoadFromXML(xml.DocumentElement());
  ASSERT_EQ(header->Flow().FlowItems().Count(), 2);
  EXPECT_EQ(header->Flow().FlowItems().FlowItem(1)->GetExpression(), "carteira.nome");
  EXPECT_FALSE(header->Flow().CaptionAbove()) << "labelposition=left";
  EXPECT_EQ(header->Actions().Count(), 1);

  const std::string written = SaveToXMLText(*header, "header");
  EXPECT_EQ(written.find("labelposition"), std::string::npos);
  EXPECT_EQ(written.find("actions"), std::string::npos);
  EXPECT_EQ(written.find("query"), std::string::npos) << "the data view's content is not written";
  const std::string flowOnly = SaveToXMLText(header->Flow(), "header");
  const std::string flowBody = flowOnly.substr(flowOnly.find("<header"));
  EXPECT_NE(written.find("<header><dash.card>" + flowBody.substr(0, flowBody.size() - 1) + "</dash.card></header>"),
            std::string::npos)
      << written;
}

TEST_F(HeaderTest, ARepeatedCardElementIsRefused) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory("<header><dash.card/><dash.card/></header>");
  EXPECT_NE(Testing::ErrorOf([&] { header->LoadFromXML(xml.DocumentElement()); }).find("Found more than one node with name:"),
            std::string::npos);
}

// Captions placed left are read but not written, so the sample keeps them above.
TEST_F(HeaderTest, ADashboardSavedLoadedAndSavedGivesTheSameBytes) {
  std::string element = kHeaderElement;
  element.erase(element.find(R"( labelposition="left")"), 21);
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(element);
  header->LoadFromXML(xml.DocumentElement());
  const std::string first = SaveToXMLText(headed, "mdo.dashboard");
  ASSERT_NE(first.find("<headers><header><dash.card><header "), std::string::npos) << first;
  TMDODashboard plain;  // its header is a real one, made by the dashboard itself
  // Item boxes are written: the same width and universe lay them out alike.
  plain.SetUniverse(&universe);
  plain.SetBounds(0, 0, 600, 400);
  MDModel::TxpObjModelEx copy;
  copy.LoadMemory(first);
  plain.LoadFromXML(copy.DocumentElement());
  ASSERT_TRUE(dynamic_cast<TMDODashHeader*>(plain.Header()));
  EXPECT_EQ(SaveToXMLText(plain, "mdo.dashboard"), first);
}

}  // namespace
}  // namespace kuv::Reports
