// The filter drop-down over a view whose calls the test answers: what a
// run carries and restores, the outcome by the rows found, the links and
// keys, placement on the screen, modal use and nesting.
#include "client/lookups/method_filter.h"

#include <gtest/gtest.h>

#include "client/grids/grid_frame.h"
#include "client/lookups/lookup_test_views_for_tests.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/dm_panel.h"
#include "client/ui/drop_shadow.h"
#include "client/ui/flat_check_box.h"
#include "client/ui/flat_edit.h"
#include "client/ui/link_button.h"
#include "client/ui/link_list.h"
#include "client/ui/paint_control_to.h"
#include "client/ui/reference_picture_for_tests.h"
#include "client/ui/status_panel.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/controls/screen_cursor.h"
#include "platform/graphics/screen.h"
#include "platform/os/main_thread_queue.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {
namespace {

// A constant at namespace scope, so the fonts are pinned during static initialisation, before the
// first test measures or paints text.
const bool kFilterFontsPinned = test::PinTestFonts();

std::vector<std::string>& FilterBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Filters free themselves after closing, so a test may use its pointer until messages are next
// pumped. What a filter reports is kept in the fixture, which outlives it.
class MethodFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen is global state, so it is saved here and put back in TearDown.
    savedScreen_ = Screen();
    Screen().Width = 1280;
    Screen().Height = 800;
    SetWindowClock(&clock_);
    RegisterStandardFrameControls();
    FilterBoxes().clear();
    InstallMessageBoxHooks(
        [](const std::string& text, const std::string&, uint32_t) {
          FilterBoxes().push_back(text);
          // Answering at once keeps a test from waiting on a box.
          return IDOK;
        },
        nullptr);
    owner_.SetBounds(0, 0, 800, 600);
    owner_.Show();
    // One visible and one hidden parameter: NOME makes the form wait for input, and CLIENTE serves
    // as the key that a run clears.
    view_.SetParams({{"NOME", 'A', 30, kSymbolVisible}, {"CLIENTE", 'N', 10, 0}});
    // Counts calls of the view's own handler, which shows whether a run replaced it and gave it
    // back.
    view_.OnRefreshDone = [this](TkuvCustomMethodView&) { ++ownRefreshes_; };
  }
  void TearDown() override {
    // Closed filters are freed first, while the view, the hooks and the clock they may use are
    // still in place.
    Pump();
    RemoveMessageBoxHooks();
    owner_.Hide();
    SetWindowClock(nullptr);
    Screen() = savedScreen_;
  }
  // A new filter that frees itself; its outcome is noted when it goes.
  TMethodFilter* NewFilter() {
    // A plain new without an owner: closing or the modal call releases the filter. A test that
    // does neither deletes it.
    auto* filter = new TMethodFilter();
    filter->Frame().SetMeasureContext(std::make_unique<TRecordingDC>());
    filter->OnFilterConfirmed = [this](TMethodFilter& f) { confirmed_.push_back(f.Result()); };
    filter->OnFilterClose = [this](TMethodFilter&, TCloseAction&) { ++closes_; };
    return filter;
  }
  TMethodFilter* DropDown(bool showListOnMany = false, const std::string& keyParam = "CLIENTE") {
    TMethodFilter* filter = NewFilter();
    filter->DropDownFilter(100, 50, showListOnMany, "Filtrar", keyParam, &view_, false, 300);
    Fade();
    return filter;
  }
  // The drop-down's fade-in.
  void Fade() {
    // The clock moves only by hand, so each of the four steps advances one interval and then lets
    // the messages that fall due be handled.
    for (int i = 0; i < 4; ++i) {
      clock_.Advance(TDropShadow::kFadeInterval);
      ProcessMessages();
    }
  }
  static void Pump() {
    // Loops until no message is left, which includes the delayed freeing of closed filters.
    while (ProcessMessages()) {
    }
  }

  TScreenInfo savedScreen_;
  TManualClock clock_;
  TForm owner_;
  test::TAnsweredView view_;
  int ownRefreshes_ = 0;
  int closes_ = 0;
  std::vector<bool> confirmed_;
};

TEST_F(MethodFilterTest, TheFormIsAWhiteBackgroundOwnerWithTheDesignedParts) {
  TMethodFilter* filter = NewFilter();
  EXPECT_TRUE(filter->UsesCache());
  EXPECT_FALSE(filter->IsTranslucent());
  TCairoDC dc(4, 4);
  dc.State().Brush.Color = clBlack;
  dc.FillRect({0, 0, 4, 4});
  // The rectangle is 4 by 4 and lies outside the 4 by 4 surface. Its last pixel turns white only
  // if the fill starts at the origin, and the black fill before shows that something was painted.
  filter->CopyBackground(&dc, {10, 10, 14, 14});
  EXPECT_EQ(dc.GetPixel(3, 3), clWhite);
  EXPECT_EQ(filter->ClientRect(), (TRect{0, 0, 295, 205}));
  EXPECT_FALSE(filter->GridFrame().Visible());
  EXPECT_EQ(filter->GridFrame().Attributes().FooterColor(), RGB(243, 241, 235));
  EXPECT_EQ(filter->Frame().ListLoadMode, 1u);
  EXPECT_FALSE(filter->Frame().AutoLoadLookupLists);
  EXPECT_EQ(filter->Frame().ViewType(), TViewType::vtParams);
  EXPECT_EQ(filter->OptionsPanel().Height(), 22);
  EXPECT_EQ(filter->RowLimitEdit().Text(), "500");
  std::string links;
  for (int i = 0; i < filter->Links().Links().Count(); ++i) links += filter->Links().Links().GetLink(i)->Caption() + "|";
  EXPECT_EQ(links, "Filtrar|Cancelar||Visualizar|");
  EXPECT_EQ(filter->Links().LinksHeight(), 24);
  // It was never shown or closed, so nothing else frees it.
  delete filter;
}

TEST_F(MethodFilterTest, ARunClearsTheKeyLimitsTheRowsAndRestoresTheViewWhenDone) {
  // Differs from the 1 a run uses, so a mode left unrestored would show.
  view_.ExecMode = 2;
  struct Case {
    const char* limit;
    int32_t expected;
  };
  // A number is passed on, while a word and an empty edit both give 0.
  for (const Case& c : {Case{"25", 25}, Case{"abc", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.limit);
    view_.Calls.clear();
    TMethodFilter* filter = DropDown();
    ASSERT_TRUE(filter->Visible());
    EXPECT_TRUE(view_.Calls.empty()) << "a form with parameters waits for the user";
    filter->Frame().ParamsView()->FieldByName("NOME").SetAsString("an");
    // The key is given a value so that the run has something to clear: 7 must arrive as "-".
    filter->Frame().ParamsView()->FieldByName("CLIENTE").SetAsInteger(7);
    filter->RowLimitEdit().SetText(c.limit);
    filter->FirstLinkClick();
    ASSERT_TRUE(filter->Running());
    ASSERT_EQ(view_.Calls.size(), 1u);
    const test::TAnsweredCall& call = view_.Calls.back();
    EXPECT_EQ(call.RowLimit, c.expected);
    EXPECT_EQ(call.ExecMode, 1);
    EXPECT_EQ(call.Params, "NOME=an;CLIENTE=-;");
    ASSERT_NE(filter->Overlay(), nullptr);
    EXPECT_TRUE(filter->Overlay()->Visible());
    EXPECT_FALSE(filter->Overlay()->CancelButton()->Visible());
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    // Two rows without the list flag close the filter, but it is freed only by the Pump below, so
    // its pointer can still be read.
    view_.Answer(2);
    EXPECT_EQ(filter->Overlay(), nullptr);
    EXPECT_EQ(view_.ExecMode, 2);
    EXPECT_EQ(ScreenCursor(), 0);
    EXPECT_EQ(ownRefreshes_, 0) << "the view's own handler is back, not run";
    // A refresh outside the filter must reach the fixture's handler again; the count is then reset
    // for the next limit.
    view_.RefreshView();
    EXPECT_EQ(ownRefreshes_, 1);
    ownRefreshes_ = 0;
    Pump();  // two rows closed it
  }
}

TEST_F(MethodFilterTest, TheOutcomeFollowsTheRowsFound) {
  struct Case {
    const char* name;
    int rows;
    bool showListOnMany;
    bool closed;
    bool confirmed;
    bool result;
    size_t boxes;
  };
  // Two rows without the flag are confirmed with a false result, whereas an empty search is not
  // confirmed at all and shows a box.
  const Case cases[] = {
      {"one row", 1, false, true, true, true, 0},
      {"two rows without the flag", 2, false, true, true, false, 0},
      {"two rows with the flag", 2, true, false, false, false, 0},
      {"nothing", 0, false, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the notes of the previous case are cleared.
    closes_ = 0;
    confirmed_.clear();
    FilterBoxes().clear();
    TMethodFilter* filter = DropDown(c.showListOnMany);
    filter->FirstLinkClick();
    view_.Answer(c.rows);
    EXPECT_EQ(closes_, c.closed ? 1 : 0);
    EXPECT_EQ(FilterBoxes().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(FilterBoxes()[0],
                "Nenhum registro foi encontrado. Modifique os critérios de busca e tente novamente"_w);
    }
    // Only the listed case stays open; it goes back to the parameters and is then cancelled, which
    // must confirm nothing.
    if (!c.closed) {
      EXPECT_TRUE(filter->ResultsMode());
      EXPECT_TRUE(filter->GridFrame().Visible());
      EXPECT_FALSE(filter->Frame().Visible());
      EXPECT_EQ(view_.Calls.size(), 1u) << "the rows of the first run are shown";
      EXPECT_EQ(filter->Links().Links().GetLink(0)->Caption(), "Selecionar");
      EXPECT_EQ(filter->Links().Links().GetLink(3)->Caption(), "<< Voltar");
      filter->FourthLinkClick();
      EXPECT_FALSE(filter->ResultsMode());
      EXPECT_EQ(filter->Links().Links().GetLink(0)->Caption(), "Filtrar");
      filter->CancelClick();
    }
    Pump();  // the filter frees itself
    // The confirmed event comes from the destructor, so it is compared after the pump. An empty
    // vector means it did not fire, unlike one holding false.
    EXPECT_EQ(confirmed_, c.confirmed ? std::vector<bool>{c.result} : std::vector<bool>{});
    view_.Calls.clear();
  }
}

TEST_F(MethodFilterTest, WithoutVisibleParametersItRunsAtOnceInResultsMode) {
  // The hidden key alone leaves no visible field, so opening the filter starts the run.
  view_.SetParams({{"CLIENTE", 'N', 10, 0}});
  TMethodFilter* filter = DropDown();
  ASSERT_EQ(view_.Calls.size(), 1u);
  EXPECT_TRUE(filter->ResultsMode());
  EXPECT_TRUE(filter->Running());
  // In parameters mode this answer would close the filter and show the box.
  view_.Answer(0);
  EXPECT_EQ(closes_, 0) << "results mode evaluates nothing";
  EXPECT_TRUE(FilterBoxes().empty());
  // "Selecionar" on nothing shows the text and still takes the outcome.
  filter->FirstLinkClick();
  ASSERT_EQ(FilterBoxes().size(), 1u);
  EXPECT_EQ(closes_, 1);
  Pump();
  EXPECT_EQ(confirmed_, std::vector<bool>{true});
}

TEST_F(MethodFilterTest, EnterRunsAndEscapeClosingMidRunRestoresAndCancels) {
  view_.ExecMode = 0;
  TMethodFilter* filter = DropDown();
  // The key hook takes only keys aimed at a control inside the filter, so focus is put there
  // first.
  filter->Frame().SetFocus();
  KeyDown(*filter, VK_RETURN);
  ASSERT_TRUE(filter->Running());
  ASSERT_TRUE(view_.Pending());
  // Escape closes through CloseQuery, which restores the view and then cancels the run.
  KeyDown(*filter, VK_ESCAPE);
  EXPECT_EQ(closes_, 1);
  EXPECT_FALSE(filter->Running());
  EXPECT_EQ(filter->Overlay(), nullptr);
  EXPECT_EQ(view_.Cancels(), 1);
  EXPECT_EQ(view_.ExecMode, 0);
  EXPECT_EQ(ScreenCursor(), 0);
  // One row would have been accepted if the filter's handler were still set; instead the view's
  // own handler counts it and nothing is confirmed.
  view_.Answer(1);
  EXPECT_EQ(ownRefreshes_, 1) << "a late answer goes to the view's own handler";
  Pump();
  EXPECT_TRUE(confirmed_.empty());
}

TEST_F(MethodFilterTest, ACancelThatFailsLeavesTheFormEnabledToCloseAgain) {
  TMethodFilter* filter = DropDown();
  filter->FirstLinkClick();
  view_.SetCancelError("sem servidor");
  // The exception leaves CloseQuery, so this attempt does not reach the close event and the count
  // below is 1, not 2.
  EXPECT_THROW(filter->CancelClick(), Exception);
  EXPECT_TRUE(filter->Enabled());
  EXPECT_FALSE(filter->Running());
  EXPECT_EQ(view_.ExecMode, 0) << "the view is restored before the cancel";
  view_.SetCancelError("");
  // The run already counts as ended, so this close goes through without another cancel.
  filter->CancelClick();
  EXPECT_EQ(closes_, 1);
}

TEST_F(MethodFilterTest, PlacementOnTheScreen) {
  struct Case {
    const char* name;
    int screenWidth;
    int top;
    int width;
    int expectedWidth;  // 0: the screen's
    bool cut;
  };
  // The last case starts at 750 on a screen 800 high, which leaves 50 for the form. The third has
  // no width and gets two thirds of 1200, that is 800.
  const Case cases[] = {
      {"a narrow screen maximises", 600, 50, 300, 600, false},
      {"a given width", 1280, 50, 300, 300, false},
      {"two thirds of the screen", 1200, 50, 0, 800, false},
      {"cut at the screen's bottom", 1280, 750, 300, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen().Width = c.screenWidth;
    TMethodFilter* filter = NewFilter();
    filter->DropDownFilter(100, c.top, false, "", "", &view_, false, c.width);
    // The same sum as in Prepare: 22 is the height of the options panel and 10 the added margin.
    const int needed = filter->Frame().ContentHeight() + filter->Links().Height() + 22 + 10;
    EXPECT_EQ(filter->Width(), c.expectedWidth);
    if (c.screenWidth < TMethodFilter::kSmallScreenWidth) {
      EXPECT_EQ(filter->Height(), 800);
      EXPECT_EQ(filter->BorderStyle(), TFormBorderStyle::bsNone);
    } else if (c.cut) {
      EXPECT_EQ(filter->Height(), 800 - c.top);
    } else {
      EXPECT_EQ(filter->Height(), std::max(needed, TMethodFilter::kMinHeight));
    }
    filter->CancelClick();
    Pump();
  }
}

TEST_F(MethodFilterTest, ModalUseAnswersTheResult) {
  std::string debug;
  TDebugOutputSink saved = SetDebugOutputSink([&](std::string_view text) { debug += std::string(text) + "\n"; });
  TMethodFilter* filter = NewFilter();
  // Queued beforehand because the modal call below does not return until the filter closes; its
  // message loop runs this, and the single row accepts the filter.
  ThreadMessageQueue()->Queue([&] {
    filter->FirstLinkClick();
    view_.Answer(1);
  });
  EXPECT_TRUE(filter->DropDownFilterModal(100, 50, false, "Filtrar", "", &view_, true, 300));
  // The height is left out of the comparison, as it depends on the measured content.
  EXPECT_NE(debug.find("FilterModal 100 50 300 "), std::string::npos) << debug;
  // The sink refers to a local string, so the former one is put back before the test ends.
  SetDebugOutputSink(saved);
  Pump();
  EXPECT_EQ(confirmed_, std::vector<bool>{true});

  // Over the current rows, "Selecionar" answers OK.
  TMethodFilter* list = NewFilter();
  // Plays the user once the form is modal: it checks the reduced form and then picks "Selecionar".
  TModalUser user = SetModalUser([&](TCustomForm&) {
    EXPECT_TRUE(list->ResultsMode());
    EXPECT_FALSE(list->OptionsPanel().Visible());
    EXPECT_FALSE(list->Links().Links().GetLink(3)->Visible());
    list->FirstLinkClick();
  });
  EXPECT_TRUE(list->ShowFilterModal(10, 10, "", &view_, 300));
  SetModalUser(user);
  // The one call counted belongs to the drop-down above.
  EXPECT_TRUE(view_.Calls.size() == 1u) << "nothing runs over the current rows";
  Pump();
}

TEST_F(MethodFilterTest, ANestedFilterTakesTheHostsPlaceAndItsKeys) {
  TMethodFilter* host = DropDown();
  TMethodFilter* child = NewFilter();
  child->SetHost(host);
  EXPECT_EQ(child->Parent(), host);
  EXPECT_EQ(child->Align(), TAlign::alClient);
  EXPECT_FALSE(host->Body().Visible());
  // The key is given to the host, yet the child acts on it and is the one that closes.
  EXPECT_TRUE(host->PreviewKey(VK_ESCAPE));
  EXPECT_EQ(closes_, 1) << "the child closed";
  // Freeing the child runs its destructor, which detaches it from the host.
  Pump();
  EXPECT_TRUE(host->Body().Visible()) << "the child gave the body back as it went";
  host->CancelClick();
}

TEST_F(MethodFilterTest, PicturesOfTheDropDownInBothModes) {
  TMethodFilter* filter = DropDown();
  filter->Frame().ParamsView()->FieldByName("NOME").SetAsString("an");
  // Each call paints on a new surface, so the second picture holds nothing of the first.
  auto paint = [filter] {
    auto dc = std::make_unique<TCairoDC>(filter->Width(), filter->Height());
    PaintControlTo(*filter, *dc, false, false);
    return dc;
  };
  test::ExpectReferencePicture(*paint(), "method-filter-parameters");
  filter->FourthLinkClick();
  // The run was started in results mode, so three rows fill the grid and the filter stays open to
  // be painted.
  view_.Answer(3);
  test::ExpectReferencePicture(*paint(), "method-filter-results");
  filter->CancelClick();
}

}  // namespace
}  // namespace kuv
