// What a method frame places beside each field's control (hint marks,
// inline hints, lookup, close and add buttons), the hint window and the
// hot-tracked caption labels, the loading of lookup lists page by page,
// stretching and the border line.
#include <gtest/gtest.h>

#include "client/framecontrols/animated_buttons.h"
#include "client/framecontrols/control_label.h"
#include "client/framecontrols/frame_buttons.h"
#include "client/framecontrols/hint_label.h"
#include "client/methodframe/frame_client.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodviews/frame_messages.h"
#include "client/ui/pager.h"
#include "platform/controls/input_events.h"
#include "platform/controls/popup_menu.h"
#include "platform/data/field.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// A lookup control that counts the lists it was told to load, mark stale or refresh.
class TListCountingControl : public TWinControl, public TFrameListHolder {
 public:
  // Messages and the interface call are counted apart, so a test can tell which of the three ways
  // the frame used to reach this control.
  int Loads = 0;
  int Stale = 0;
  int Refreshes = 0;
  void RefreshLists() override { ++Refreshes; }

 protected:
  // Counts first and then hands the message on, so the control still behaves as a plain window
  // control for everything else.
  void WndProc(TMessage& message) override {
    if (message.Msg == MF_LOADLIST) ++Loads;
    if (message.Msg == MF_LISTSTALE) ++Stale;
    TWinControl::WndProc(message);
  }
};

// Binds a small record to a frame on a test form. Options and handlers that shape the controls are
// set before Bind, because binding is what builds them.
class MethodFrameControlsTest : public ::testing::Test {
 protected:
  // The factories must be registered before a record is bound. Plain window controls stand in for
  // the editors, so the tests see just what the frame adds around them.
  void SetUp() override {
    RegisterFrameControl("Edit", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
    // UF gets this control through its "list:" source and editor kind 6, which is why the tests
    // can cast FieldControl(2) to TListCountingControl.
    RegisterFrameControl("CheckListPopup",
                         [](const TFrameControlContext&) { return std::make_unique<TListCountingControl>(); });
  }

  // Visible fields: CODIGO A 10, NOME A 20 and UF A 2 over a "list:" shown
  // as a popup check list, each in the group given.
  void Bind(const char* nomeGroup = "", uint8_t nomeStyle = 0) {
    // One row is enough; its "1" in CODIGO comes back later as the expanded link parameter.
    auto rows = test::Table({{"CODIGO", 'A', 10}, {"NOME", 'A', 20}, {"UF", 'A', 2}},
                            {{Variant("1"), Variant("Maria"), Variant("SP")}});
    for (int i = 0; i < 3; ++i) rows->FieldDef(i).Flags = kSymbolVisible;
    rows->FieldDef(1).Hint = "Nome completo";
    // CODIGO stays outside the group. With style 1 the frame has two pages, CODIGO on page 0 and
    // NOME and UF on page 1; style 2 makes the group a wizard step; without a name the three share
    // one page.
    if (*nomeGroup) {
      rows->FieldDef(1).SetGroupName(nomeGroup);
      rows->FieldDef(1).SetGroupStyle(nomeStyle);
      rows->FieldDef(2).SetGroupName(nomeGroup);
      rows->FieldDef(2).SetGroupStyle(nomeStyle);
    }
    rows->FieldDef(2).LookupSource = "list:'SP','Sao Paulo'";
    rows->FieldDef(2).EditorKind = 6;
    // The record set is moved away here, so the definitions have to be complete by this line.
    on_.Bind(std::move(rows));
  }

  // Finds the rectangles the layout worked out for a field, whichever page it is on. It throws
  // when the field was not placed, since there is no object a reference could name.
  const TPlacedField& Placed(int index) {
    for (const TLaidOutPage& page : frame_.LaidOutPages())
      for (const TPlacedField& placed : page.Fields)
        if (placed.Index == index) return placed;
    throw std::runtime_error("not placed");
  }

  // A point inside control, in the form's client coordinates.
  TPoint Inside(const TControl& control) { return on_.Form.ScreenToClient(control.ClientToScreen({2, 2})); }

  // Advancing the test clock makes timers due; pumping the messages afterwards lets their handlers
  // run.
  void Wait(uint32_t ms) {
    on_.Clock.Advance(ms);
    ProcessMessages();
  }

  test::TFrameOnForm on_;
  // Refers into on_, so it must stay declared after it.
  TkuvMethodFrame& frame_ = on_.Frame;
};

TEST_F(MethodFrameControlsTest, HintMarksLookupCloseAndAddButtonsStandWhereTheLayoutPutsThem) {
  frame_.CustomMode = true;
  frame_.FieldButtons = true;
  // The assignment also clears the flag for the other fields, so NOME is expected to have no
  // lookup button.
  frame_.OnGetFieldInfo = [](TCustomMethodFrame&, TFieldInfo& info) { info.CustomLookup = info.Name == "CODIGO"; };
  std::vector<std::string> events;
  frame_.OnLookupButtonClick = [&](TCustomMethodFrame&, const TFieldInfo& info) { events.push_back("lookup " + info.Name); };
  frame_.OnCloseButtonClick = [&](TCustomMethodFrame& f, int index) {
    events.push_back("close " + f.GetFieldInfo(index).Name);
  };
  frame_.OnAddButtonClick = [&](TCustomMethodFrame&) { events.push_back("add"); };
  Bind();

  const TFieldControls& codigo = frame_.FieldControls(0);
  ASSERT_NE(nullptr, codigo.LookupButton);
  // The layout computes the rectangle and the frame applies it; comparing the two catches a button
  // moved by anything else.
  EXPECT_EQ(*Placed(0).LookupButton, codigo.LookupButton->BoundsRect());
  // 20 x 20, 2 pixels right of the control, at its top.
  const TRect control = codigo.Control->BoundsRect();
  EXPECT_EQ((TRect{control.Right + 2, control.Top, control.Right + 22, control.Top + 20}),
            codigo.LookupButton->BoundsRect());
  EXPECT_EQ(nullptr, frame_.FieldControls(1).LookupButton);

  const TFieldControls& nome = frame_.FieldControls(1);
  ASSERT_NE(nullptr, nome.HintMark);
  EXPECT_EQ(*Placed(1).HintMark, nome.HintMark->BoundsRect());
  EXPECT_EQ(8, nome.HintMark->Width());
  // The mark is 8 wide and starts 9 left of the control, which leaves one pixel between them.
  EXPECT_EQ(nome.Control->Left() - 9, nome.HintMark->Left());  // beside the label's field
  // Bind gives a hint to NOME alone, so CODIGO has nothing to mark.
  EXPECT_EQ(nullptr, codigo.HintMark);

  for (int i = 0; i < 3; ++i) {
    TCloseButton* close = frame_.FieldControls(i).CloseButton;
    ASSERT_NE(nullptr, close) << i;
    EXPECT_EQ(*Placed(i).CloseButton, close->BoundsRect());
    EXPECT_EQ(frame_.FieldControl(i)->BoundsRect().Right + 12, close->Left());
    EXPECT_EQ(&frame_.Page(0), close->Parent());
  }
  ASSERT_NE(nullptr, frame_.AddButton());
  EXPECT_EQ("Adicionar", frame_.AddButton()->Hint());
  // The add button takes the spot where the layout would have put one more field after the last.
  EXPECT_EQ(frame_.LaidOutPages().back().NextField.X, frame_.AddButton()->Left());
  EXPECT_EQ(frame_.LaidOutPages().back().NextField.Y, frame_.AddButton()->Top());

  // The clicks go through the form at real coordinates, so they also prove that each button can be
  // reached by the pointer.
  MouseClick(on_.Form, Inside(*codigo.LookupButton));
  MouseClick(on_.Form, Inside(*frame_.FieldControls(2).CloseButton));
  MouseClick(on_.Form, Inside(*frame_.AddButton()));
  EXPECT_EQ((std::vector<std::string>{"lookup CODIGO", "close UF", "add"}), events);
  // UF is on the shown page here, so the click on CODIGO's lookup button reaches it with one
  // MF_LISTSTALE.
  EXPECT_EQ(1, dynamic_cast<TListCountingControl*>(frame_.FieldControl(2))->Stale);  // the lookup button staled the lists
}

TEST_F(MethodFrameControlsTest, NoCloseOrAddButtonsOutsideCustomModeAndAnInlineHintStandsAboveItsField) {
  frame_.OnGetFieldInfo = [](TCustomMethodFrame&, TFieldInfo& info) {
    if (info.Name == "NOME") info.InlineHint = 1;
  };
  Bind();
  // CustomMode was left at its default, and that is enough to leave out both kinds of button.
  EXPECT_EQ(nullptr, frame_.AddButton());
  const TFieldControls& nome = frame_.FieldControls(1);
  EXPECT_EQ(nullptr, nome.CloseButton);
  ASSERT_NE(nullptr, nome.InlineHint);
  EXPECT_EQ("Nome completo", nome.InlineHint->Caption());
  // The inline hint is placed by the layout like the marks and buttons, not by the label itself.
  EXPECT_EQ(*Placed(1).InlineHint, nome.InlineHint->BoundsRect());
  EXPECT_EQ(TColor(0x80FFFF), nome.InlineHint->Color());
  EXPECT_LT(nome.InlineHint->Top(), nome.Control->Top());
  // An inline hint opens no hint window.
  MouseMove(on_.Form, Inside(*nome.HintMark));
  EXPECT_FALSE(frame_.Hints().Window().Visible());
}

TEST_F(MethodFrameControlsTest, HoveringAHintMarkShowsTheHintUntilThePointerHasLeftForATimerTick) {
  Bind();
  THintButton* mark = frame_.FieldControls(1).HintMark;
  ASSERT_NE(nullptr, mark);
  // The window opens on the move itself; no waiting is needed.
  MouseMove(on_.Form, Inside(*mark));
  EXPECT_TRUE(frame_.Hints().Window().Visible());
  EXPECT_EQ("Nome completo", frame_.Hints().Window().Text());
  // The window is anchored at the left edge of the mark, compared in screen coordinates because
  // the window is not a child of the form.
  EXPECT_EQ(mark->ClientToScreen({0, mark->Height()}).X, frame_.Hints().Window().AnchorRect().Left);
  Wait(100);
  EXPECT_TRUE(frame_.Hints().Window().Visible());  // the pointer is still there

  // Leaving the mark does not hide the window by itself. The next timer tick finds the pointer
  // elsewhere and hides it, hence the check before and after Wait.
  MouseMove(on_.Form, {900, 550});
  EXPECT_TRUE(frame_.Hints().Window().Visible());
  Wait(100);
  EXPECT_FALSE(frame_.Hints().Window().Visible());
  // The timer stops once there is no hint left to watch.
  EXPECT_FALSE(frame_.Hints().HintTimer().Enabled());
}

TEST_F(MethodFrameControlsTest, ALabelWithLinksIsHotTrackedAndItsMenuOpensTheExpandedLink) {
  std::vector<std::string> opened;
  // Answers with one link for CODIGO and an empty list for the rest, so both kinds of label can be
  // compared.
  frame_.LinkHost.LinksOf = [](const std::string& key) {
    if (key != "CODIGO") return std::vector<TProcessLink>{};
    return std::vector<TProcessLink>{{"docs\\Clientes.dmd", "cliente&id=data.CODIGO", "P1", "CODIGO", 3, 7}};
  };
  frame_.LinkHost.Open = [&](const std::string& text, const std::string& params) {
    opened.push_back(text + " " + params);
  };
  Bind();
  TControlLabel* codigo = frame_.FieldLabel(0);
  TControlLabel* nome = frame_.FieldLabel(1);
  ASSERT_NE(nullptr, codigo);
  // Kept from before the hover, so the test need not know the label's usual colour.
  const TColor normal = codigo->Font().Color;

  MouseMove(on_.Form, Inside(*codigo));
  EXPECT_EQ(TColor(0x0080FF), codigo->Font().Color);
  EXPECT_TRUE(codigo->Font().Underline);
  EXPECT_EQ(crHandPoint, codigo->Cursor());
  MouseMove(on_.Form, {900, 550});
  // As with the hint window, the label gets its plain look back on a timer tick, not when the
  // pointer leaves.
  Wait(100);
  EXPECT_EQ(normal, codigo->Font().Color);
  EXPECT_FALSE(codigo->Font().Underline);
  EXPECT_FALSE(frame_.Hints().HotTrackTimer().Enabled());

  // NOME has no links, but "Atualizar" is still a menu: it is hot-tracked too.
  MouseMove(on_.Form, Inside(*nome));
  EXPECT_EQ(nome, frame_.Hints().HotLabel());

  std::vector<std::string> shown;
  // Replaces the interactive menu: it records the captions and returns 0, which picks the first
  // item, the link. The lambda holds a reference to a local, so the previous chooser must be put
  // back before the test ends.
  TPopupChooser previous = SetPopupChooser([&](TPopupMenu& menu, TPoint) {
    for (int i = 0; i < menu.Count(); ++i) shown.push_back(menu.Items(i)->Caption);
    return 0;
  });
  MouseClick(on_.Form, Inside(*codigo));
  SetPopupChooser(previous);
  // The link is shown by the last part of its path, and a separator divides the links from
  // "Atualizar".
  EXPECT_EQ((std::vector<std::string>{"Clientes.dmd", "-", "Atualizar"}), shown);
  // data.CODIGO is replaced by the row's value in quotes: "cliente&id=data.CODIGO" becomes
  // cliente&id="1", with "blank," put in front. P1 is passed on as the separate parameter text.
  EXPECT_EQ((std::vector<std::string>{"blank,cliente&id=\"1\" P1"}), opened);
}

TEST_F(MethodFrameControlsTest, WithoutALinkHostLabelsHaveNoMenuAndStayPlain) {
  Bind();
  TControlLabel* codigo = frame_.FieldLabel(0);
  const TCanvasFont font = codigo->Font();
  MouseMove(on_.Form, Inside(*codigo));
  EXPECT_EQ(font, codigo->Font());
  // It takes a link host for "Atualizar" to appear; without one there is no menu and so nothing to
  // hot-track.
  EXPECT_EQ(nullptr, frame_.FieldControls(0).LinkMenu);
}

TEST_F(MethodFrameControlsTest, ListsLoadOnceForTheShownPageAndAgainWhenForced) {
  Bind();
  auto* uf = dynamic_cast<TListCountingControl*>(frame_.FieldControl(2));
  ASSERT_NE(nullptr, uf);
  EXPECT_EQ(1, uf->Loads);  // a single page loads its lists when built
  // Unforced, a page whose lists were loaded before is left alone, so the count stays at 1.
  frame_.LoadPageLists(false);
  EXPECT_EQ(1, uf->Loads);
  frame_.LoadPageLists(true);
  EXPECT_EQ(2, uf->Loads);
}

TEST_F(MethodFrameControlsTest, APageLoadsItsListsWhenItsSelectorIsChosen) {
  Bind("Dados", 1);
  ASSERT_EQ(2, frame_.PageCount());
  EXPECT_EQ(frame_.Pager().Selectors().Items(0), frame_.Pager().SelectedSelector());
  auto* uf = dynamic_cast<TListCountingControl*>(frame_.FieldControl(2));
  EXPECT_EQ(0, uf->Loads);  // not on the shown page
  // Selecting through the selector runs the whole path: the page becomes current and visible, and
  // its lists load for the first time.
  frame_.Pager().Selectors().Items(1)->SetSelected(true);
  EXPECT_EQ(&frame_.Page(1), frame_.CurrentPage());
  EXPECT_TRUE(frame_.Page(1).Visible());
  EXPECT_EQ(1, uf->Loads);
  // Going away and back is an unforced load, so the count must not move.
  frame_.Pager().Selectors().Items(0)->SetSelected(true);
  frame_.Pager().Selectors().Items(1)->SetSelected(true);
  EXPECT_EQ(1, uf->Loads);
}

TEST_F(MethodFrameControlsTest, EveryWizardStepLoadsAllItsLists) {
  Bind("Dados", 2);
  ASSERT_TRUE(frame_.HasWizard());
  auto* uf = dynamic_cast<TListCountingControl*>(frame_.FieldControl(2));
  EXPECT_EQ(0, uf->Loads);
  // UF is on the second step, so its list first loads on arrival there.
  frame_.WizardNext();
  EXPECT_EQ(1, uf->Loads);
  // Going back leaves UF's count alone and going forward loads it again: 1 + 0 + 1 = 2. A page
  // chosen by its selector would have stayed at 1.
  frame_.WizardPrior();
  frame_.WizardNext();
  EXPECT_EQ(2, uf->Loads);  // forced, though loaded before
}

TEST_F(MethodFrameControlsTest, ALookupButtonRefreshesTheListsOfEveryPageUnlessAFilterIsOpen) {
  frame_.OnGetFieldInfo = [](TCustomMethodFrame&, TFieldInfo& info) { info.CustomLookup = info.Name == "CODIGO"; };
  Bind("Dados", 1);
  ASSERT_EQ(2, frame_.PageCount());
  auto* uf = dynamic_cast<TListCountingControl*>(frame_.FieldControl(2));  // on the page not shown
  ASSERT_NE(nullptr, uf);
  // The flag is shared, not the frame's own, so it is raised for this one click and lowered at
  // once; left up, it would suppress the second click as well.
  FilterDropDownOpen() = true;
  frame_.LookupButtonClick(0);
  FilterDropDownOpen() = false;
  EXPECT_EQ(0, uf->Stale);
  EXPECT_EQ(0, uf->Refreshes);
  frame_.LookupButtonClick(0);
  EXPECT_EQ(0, uf->Stale);  // only the shown page's lookups are told
  // RefreshLists is called on holders of hidden pages too, while the stale message stops at the
  // shown page. UF is on page 1 with page 0 shown, so it gets the call and not the message.
  EXPECT_EQ(1, uf->Refreshes);
}

TEST_F(MethodFrameControlsTest, AnAutoSizedFrameTakesTheHeightOfTheChosenPage) {
  frame_.AutoSize = true;
  Bind("Dados", 1);
  // Fitted once built, and the shown page follows the frame: placed while
  // building, it would keep the height the frame had before.
  EXPECT_EQ(frame_.ContentHeight() + 10, frame_.Height());
  EXPECT_EQ(frame_.CurrentPage()->BoundsRect().Bottom, frame_.ClientRect().Bottom);
  // The new page has other content, so both the frame's height and the page's bottom edge have to
  // be worked out again.
  frame_.Pager().Selectors().Items(1)->SetSelected(true);
  EXPECT_EQ(frame_.ContentHeight() + 10, frame_.Height());
  EXPECT_EQ(frame_.CurrentPage()->BoundsRect().Bottom, frame_.ClientRect().Bottom);
}

// An auto-sized frame lays out again when its width changes, not when it
// takes its own height; built where no field had room, it builds once it has.
TEST_F(MethodFrameControlsTest, AnAutoSizedFrameFollowsItsWidth) {
  frame_.AutoSize = true;
  // With no width no field fits, so the binding succeeds but leaves no pages and no controls.
  frame_.SetBounds(0, 0, 0, 600);
  Bind();
  EXPECT_EQ(0, frame_.PageCount());
  EXPECT_EQ(nullptr, frame_.FieldControl(0));

  // The first usable width must trigger the build on its own; nothing is bound again.
  frame_.SetBounds(0, 0, 1000, frame_.Height());
  ASSERT_EQ(1, frame_.PageCount());
  for (int i = 0; i < 3; ++i) EXPECT_NE(nullptr, frame_.FieldControl(i)) << i;
  EXPECT_EQ(frame_.ContentHeight() + 10, frame_.Height());
  // Baselines for the two resizes that follow.
  const int wide = frame_.ContentHeight(), layouts = frame_.LayoutCount();

  frame_.SetBounds(0, 0, 1000, frame_.Height() + 50);  // a height alone moves nothing
  EXPECT_EQ(layouts, frame_.LayoutCount());

  frame_.SetBounds(0, 0, 200, frame_.Height());
  // Exactly one more: the layout at width 200 changes the frame's height as well, and that change
  // must not start a second one.
  EXPECT_EQ(layouts + 1, frame_.LayoutCount());
  EXPECT_EQ(frame_.ContentHeight() + 10, frame_.Height());
  EXPECT_GT(frame_.ContentHeight(), wide);  // the fields no longer share a line
  for (int i = 0; i < 3; ++i) EXPECT_LE(frame_.FieldControl(i)->BoundsRect().Right, 200) << i;
}

TEST_F(MethodFrameControlsTest, TheLastStretchableControlFillsThePageAndOneNoLongerLastShrinksTo150) {
  auto rows = test::Table({{"OBS", 'A', 0}, {"MAIS", 'B', 0}, {"NOTA", 'A', 10}},
                          {{Variant("x"), Variant(false), Variant("y")}});
  for (int i = 0; i < 3; ++i) rows->FieldDef(i).Flags = kSymbolVisible;
  // NOTA is shown while MAIS is true. MAIS starts false, so NOTA is hidden at first and the memo
  // counts as the last control.
  rows->FieldDef(2).AuxText = "VISIBLE=MAIS";
  // SetUp does not register these two names, and this record needs them.
  RegisterFrameControl("Memo", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
  RegisterFrameControl("CheckBox", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
  // MAIS is a check box after the memo: make it go before it.
  rows->FieldDef(1).Order = 0;
  rows->FieldDef(0).Order = 1;
  rows->FieldDef(2).Order = 2;
  on_.Bind(std::move(rows));
  // The frame numbers its fields by Order, not by their place in the record, so OBS is 1 here
  // though it was defined first.
  TControl* obs = frame_.FieldControl(1);
  ASSERT_EQ("OBS", frame_.GetFieldInfo(1).Name);
  // The memo is last: 600 high page, top margin 10.
  EXPECT_EQ(600 - 10 - obs->Top(), obs->Height());

  on_.Form.SetBounds(0, 0, 1000, 700);
  frame_.SetBounds(0, 0, 1000, 700);
  EXPECT_EQ(700 - 10 - obs->Top(), obs->Height());

  on_.View.FieldByName("MAIS").SetAsBoolean(true);
  // The change of MAIS takes effect on the frame at the tick, so the checks have to come after it.
  on_.Tick();
  EXPECT_TRUE(frame_.FieldControl(2)->Visible());
  // NOTA now follows the memo, which gives up the rest of the page and falls back to 150 to leave
  // room below.
  EXPECT_EQ(150, obs->Height());
  EXPECT_GE(frame_.FieldControl(2)->Top(), obs->BoundsRect().Bottom);
}

TEST_F(MethodFrameControlsTest, TheExecuteButtonStandsAtTheBottomRightOfTheLastPageWhenAsked) {
  int executed = 0;
  frame_.OnButtonExecuteClick = [&](TCustomMethodFrame&) { ++executed; };
  Bind("Dados", 1);
  EXPECT_EQ(nullptr, frame_.ExecuteButton());
  // The button is made on request in a frame already built, without binding again.
  frame_.SetShowExecuteButton(true);
  TFlatButtonExecute* button = frame_.ExecuteButton();
  ASSERT_NE(nullptr, button);
  EXPECT_EQ("Executar", button->Hint());
  const TFrameClient& last = frame_.Page(1);
  EXPECT_EQ(&last, button->Parent());
  // With a page 1000 wide at left 0 and a button 30 wide, this gives 967, three pixels short of
  // the right edge.
  EXPECT_EQ(last.Width() - last.Left() - button->Width() - 3, button->Left());
  EXPECT_EQ(last.Height() - button->Height() - 10, button->Top());
  // The button belongs to the second page, which must be shown before a click can land on it.
  frame_.Pager().Selectors().Items(1)->SetSelected(true);
  MouseClick(on_.Form, Inside(*button));
  EXPECT_EQ(1, executed);

  // A rebuild makes it again; hiding keeps it.
  frame_.SetActive(false);
  // The rebuild may replace the button, so from here on it is fetched again and the earlier
  // pointer is left unused.
  frame_.SetActive(true);
  ASSERT_NE(nullptr, frame_.ExecuteButton());
  EXPECT_TRUE(frame_.ExecuteButton()->Visible());
  frame_.SetShowExecuteButton(false);
  EXPECT_FALSE(frame_.ExecuteButton()->Visible());
}

TEST_F(MethodFrameControlsTest, ABorderDrawsTheLineBelowThePagerAlongThreeEdges) {
  frame_.BorderWidth = 1;
  Bind();
  TRecordingDC dc;
  frame_.PaintTo(dc, 0, 0);
  // The pen's colour and width pick the border's lines out of whatever else the frame draws.
  const std::string pen = " pen=" + std::to_string(TColor(0xB99D7F)) + ",1,";
  std::vector<std::string> lines;
  for (const std::string& call : dc.Calls())
    if (call.rfind("Line ", 0) == 0 && call.find(pen) != std::string::npos) lines.push_back(call.substr(0, call.find(" pen")));
  // The frame is 1000 x 600, so its last pixels are 999 and 599. The path runs down the left,
  // along the bottom and up the right; the top edge is left open.
  EXPECT_EQ((std::vector<std::string>{"Line 0,0 0,599", "Line 0,599 999,599", "Line 999,599 999,0"}), lines);
}

}  // namespace
}  // namespace kuv
