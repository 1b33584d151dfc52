// The card item: one record at a time, paging with page buttons when the
// answer has more than one record, its label position setting and its
// element.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/ui/nav_buttons.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_card_view.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/model/md_xml_helpers.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
// Using-declarations make the protected mouse handlers callable from tests, so a press and a
// release can be sent separately at chosen points.
class TTestCard : public Testing::TRunnerOf<TMDODashCardView> {
 public:
  using TRunnerOf::TRunnerOf;
  using TMDODashCardView::MouseDown;
  using TMDODashCardView::MouseUp;
};
#pragma GCC diagnostic pop

// Holds one card on the fixture's dashboard, with a single dimension item in its flow. The
// dashboard owns the card, so the raw pointer is never deleted here.
class CardTest : public Testing::DataViewTest {
 protected:
  // The alignment is taken off before the bounds are set, so the 400 by 200 stands instead of a
  // size dictated by the parent. The height may still change later, because a paging card follows
  // its flow.
  CardTest() {
    card = dashboard.Own(std::make_unique<TTestCard>(&dashboard));
    card->SetName("C");
    card->SetParent(&dashboard);
    card->SetAlign(TAlign::alNone);
    card->SetBounds(0, 0, 400, 200);
    auto& uf = *card->Flow().FlowItems().AddNew();
    uf.SetExpression("carteira.uf");
    uf.SetExprType(MDModel::mtDim);
  }
  // Replaces the rows and opens the card again, so a test can call it twice and see the card go
  // from one answer to the next. Without the clear, the records of the earlier answer would add to
  // the count and keep the card paging.
  void Answer(std::initializer_list<const char*> ufs) {
    card->Rows.clear();
    for (const char* uf : ufs) card->Rows.push_back({{"carteira.uf", Variant(std::string(uf))}});
    card->Open();
  }
  // Presses and releases at one point. The button strips run the full height, so y = 10 hits them
  // whatever the card's height is; at a width of 400, x = 5 falls in the prior strip (0 to 20) and
  // x = 395 in the next strip (380 to 400).
  void Click(int32_t x) {
    card->MouseDown(TMouseButton::mbLeft, 0, x, 10);
    card->MouseUp(TMouseButton::mbLeft, 0, x, 10);
  }
  // Zero-based position of the shown record. Call it only after Answer, since the flow's recordset
  // is dereferenced unchecked.
  int32_t Current() { return card->Flow().Recordset()->Current(); }

  TTestCard* card = nullptr;
};

// With a single record both buttons must report disabled, not just stay undrawn, as the painter
// asks for their states.
TEST_F(CardTest, OneRecordShowsNoButtonsAndTheFlowFillsTheCard) {
  Answer({"SP"});
  EXPECT_TRUE(card->IsReady());
  EXPECT_FALSE(card->Paging());
  EXPECT_EQ(card->Flow().BoundsRect(), card->ClientRect());
  EXPECT_EQ(card->PriorButtonState(), nbsDisabled);
  EXPECT_EQ(card->NextButtonState(), nbsDisabled);
}

TEST_F(CardTest, ThreeRecordsPageBetweenButtonsThatStopAtEitherEnd) {
  Answer({"RJ", "SP", "MG"});
  ASSERT_TRUE(card->Paging());
  const TRect flow = card->Flow().BoundsRect();
  EXPECT_EQ(flow.Left, 30);
  // 30 pixels go on each side: a card 400 wide leaves the flow 340.
  EXPECT_EQ(flow.Width(), card->Width() - 60);
  EXPECT_EQ(card->Height(), card->Flow().Height() + 20) << "the card follows its flow";
  EXPECT_EQ(card->PriorButtonState(), nbsDisabled);
  EXPECT_NE(card->NextButtonState(), nbsDisabled);
  Click(5);  // prior, disabled: nothing
  EXPECT_EQ(Current(), 0);
  Click(card->Width() - 5);
  EXPECT_EQ(Current(), 1);
  EXPECT_NE(card->PriorButtonState(), nbsDisabled);
  Click(card->Width() - 5);
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(card->NextButtonState(), nbsDisabled);
  Click(card->Width() - 5);
  EXPECT_EQ(Current(), 2) << "nothing past the last record";
  Click(5);
  EXPECT_EQ(Current(), 1);
  // The next arrival with one record leaves paging again.
  Answer({"AM"});
  // Leaving paging must also undo the inset, which shows in the flow being aligned to the whole
  // client area again.
  EXPECT_FALSE(card->Paging());
  EXPECT_EQ(card->Flow().Align(), TAlign::alClient);
}

// Reads the buttons through the interface instead of the class, which also proves that the card
// answers the interface query.
TEST_F(CardTest, ThePainterSeesTheCardsButtons) {
  Answer({"RJ", "SP"});
  const IntfPtr<IMDNavButtons> buttons = ComponentAs<IMDNavButtons>(card);
  ASSERT_TRUE(buttons);
  TRect prior, next;
  buttons->PriorButtonRect(prior);
  buttons->NextButtonRect(next);
  EXPECT_EQ(prior, (TRect{0, 0, 20, card->Height()}));
  EXPECT_EQ(next, (TRect{card->Width() - 20, 0, card->Width(), card->Height()}));
  EXPECT_EQ(buttons->PriorButtonState(), nbsDisabled);
  // A press without its release keeps the button down; Click would let it go before the state
  // could be read.
  card->MouseDown(TMouseButton::mbLeft, 0, card->Width() - 5, 10);
  EXPECT_EQ(buttons->NextButtonState(), nbsPressed);
}

TEST_F(CardTest, TheLabelPositionIsAListSettingOfTopOrLeft) {
  TItemSettings settings;
  card->DefineSettings(settings);
  const auto field = std::find_if(settings.Fields.begin(), settings.Fields.end(),
                                  [](const TItemSettingField& f) { return f.Name == "LABEL_POSITION"; });
  ASSERT_NE(field, settings.Fields.end());
  EXPECT_TRUE(field->List);
  EXPECT_EQ(field->Entries, (TSettingEntries{{"top", "Acima"}, {"left", std::string("À esquerda"_w)}}));
  card->LoadSettings(settings);
  EXPECT_EQ(settings.Values["LABEL_POSITION"].ToString(), "top");
  // The order counts: the card starts with captions above, so "left" has to switch them off and
  // the closing "top" has to switch them on again.
  const struct {
    const char* value;
    bool above;
  } cases[] = {{"left", false}, {"qualquer", false}, {"top", true}};
  for (const auto& c : cases) {
    settings.Values["LABEL_POSITION"] = Variant(std::string(c.value));
    card->ApplySettings(settings);
    EXPECT_EQ(card->Flow().CaptionAbove(), c.above) << c.value;
  }
  for (const char* name : {"CAPTION", "LABEL_POSITION", "DIMENSIONS"}) {
    // Reset on each pass, because the call changes the flag by reference and a hidden setting
    // would otherwise carry over to the next name.
    bool visible = true;
    card->IsSettingVisible(name, visible);
    EXPECT_EQ(visible, std::string(name) != "DIMENSIONS") << name;
  }
}

TEST_F(CardTest, TheElementKeepsTheFlowAndDistinctValuesReadsOnWhenMissing) {
  TxpObjModelEx xml;
  // DistinctValues and labelposition are left out on purpose, so the checks after loading see what
  // a missing attribute reads as.
  xml.LoadMemory(R"(<dash.card caption="Ficha" name="F" breakafter="1"><items><item expression="carteira.nome"/></items>)"
                 R"(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="'SP'"/></conditions></dash.card>)");
  card->LoadFromXML(xml.DocumentElement());
  EXPECT_TRUE(card->Flow().GetDistinctValues());
  EXPECT_TRUE(card->Flow().BreakAfter());
  EXPECT_TRUE(card->Flow().CaptionAbove());
  ASSERT_EQ(card->Flow().FlowItems().Count(), 1);
  EXPECT_EQ(card->Flow().GetConditions()->Count(), 1) << "the panel's conditions are read into the flow too";
  EXPECT_EQ(card->Conditions().Count(), 1);
  // Both values are now the opposite of what a missing attribute gives, so the copy can only match
  // if they are written and read back.
  card->Flow().SetCaptionAbove(false);
  card->Flow().SetDistinctValues(false);
  const std::string saved = SaveToXMLText(*card, "dash.card");
  EXPECT_NE(saved.find(R"(DistinctValues="0" labelposition="left")"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<template>"), std::string::npos);
  card->SetName("Antiga");  // the copy takes the name written
  TTestCard& copy = *dashboard.Own(std::make_unique<TTestCard>(&dashboard));
  copy.SetParent(&dashboard);
  copy.SetAlign(TAlign::alNone);  // placed by its element's bounds, as the original
  xml.LoadMemory(saved);
  copy.LoadFromXML(xml.DocumentElement());
  EXPECT_FALSE(copy.Flow().CaptionAbove());
  EXPECT_FALSE(copy.Flow().GetDistinctValues());
  // Comparing the whole text catches a value that is written but not read, as long as it differs
  // from the copy's default.
  EXPECT_EQ(SaveToXMLText(copy, "dash.card"), saved);
}

}  // namespace
}  // namespace kuv::Reports
