// The pager: the layout's cases, selection with its events and pages,
// presses, the busy animation, pages collected from children and the Tab
// that moves between pages.
#include "client/ui/pager.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/ui/pager_page.h"
#include "client/ui/pager_painter_data.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "server/common/hash/object.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// The width and height the layout measures a caption at: the pager's font in bold.
TPoint CaptionExtent(TPager& pager, const std::string& caption) {
  // One pixel of surface is enough, since the text is measured and not drawn.
  TCairoDC dc(1, 1);
  dc.State().Font = pager.Font();
  dc.State().Font.Bold = true;
  return dc.TextExtent(caption);
}

// A pager 200 high, 300 wide unless told otherwise, at the top left of a form that leaves 100
// pixels free to its right and below. The form owns the pager, so the raw pointer is good for the
// fixture's life.
struct TPagerFixture {
  TWinControl form;
  TPager* pager;
  explicit TPagerFixture(int width = 300) {
    form.SetBounds(0, 0, width + 100, 300);
    pager = form.Own(std::make_unique<TPager>());
    pager->SetParent(&form);
    pager->SetBounds(0, 0, width, 200);
  }
  TSelector* Add(const std::string& caption) {
    TSelector* selector = pager->Selectors().Add();
    selector->SetCaption(caption);
    return selector;
  }
  // The width a selector takes when its row is not stretched: a caption measured at 40 gives 53.
  int NaturalWidth(const std::string& caption) { return CaptionExtent(*pager, caption).X + 13; }
};

// One layout check, run on a fresh fixture. Name becomes part of the test's name, so googletest
// needs it to be unique and made of letters and digits.
struct TLayoutCase {
  const char* Name;
  std::function<void(TPagerFixture&)> Check;
};

class PagerLayout : public testing::TestWithParam<TLayoutCase> {};

TEST_P(PagerLayout, Case) {
  TPagerFixture f;
  GetParam().Check(f);
}

const TLayoutCase kLayoutCases[] = {
    {"ThreeFitWithNaturalWidths",
     [](TPagerFixture& f) {
       f.pager->SetLeftGap(4);
       for (const char* c : {"Um", "Dois", "Tres"}) f.Add(c);
       EXPECT_FALSE(f.pager->Wrapped());
       // x walks along the row: the first selector starts at the left gap and each further one
       // where the one before it ended.
       int x = 4;
       for (int i = 0; i < 3; ++i) {
         const TRect& b = f.pager->Selectors().Items(i)->Bounds;
         EXPECT_EQ(b.Left, x) << i;
         EXPECT_EQ(b.Width(), f.NaturalWidth(f.pager->Selectors().Items(i)->Caption())) << i;
         EXPECT_EQ(b.Height(), CaptionExtent(*f.pager, "Um").Y + 7);
         x = b.Right;
       }
       EXPECT_EQ(f.pager->TabsRight(), x);
       // The header is one pixel higher than its single row.
       EXPECT_EQ(f.pager->HeaderHeight(), CaptionExtent(*f.pager, "Um").Y + 7 + 1);
     }},
    {"AFourthWrapsAndEveryRowIsJustified",
     [](TPagerFixture& f) {
       f.pager->SetLeftGap(4);
       const char* captions[] = {"Geral", "Enderecos", "Contatos", "Observacoes adicionais"};
       int natural = 0;
       for (int i = 0; i < 3; ++i) natural += f.NaturalWidth(captions[i]);
       // These two hold the case's premise whatever the fonts measure: three captions fit beside
       // the gap and the fourth does not. If they fail, the checks below would mean nothing, so
       // the case stops.
       ASSERT_LT(4 + natural, 300);
       ASSERT_GT(4 + natural + f.NaturalWidth(captions[3]), 300);
       for (const char* c : captions) f.Add(c);
       ASSERT_TRUE(f.pager->Wrapped());
       auto& s = f.pager->Selectors();
       const int h = CaptionExtent(*f.pager, "A").Y + 7;
       // Row one: three selectors from LeftGap to the client's right edge, in proportion.
       EXPECT_EQ(s.Items(0)->Bounds.Left, 4);
       // The row shares out 300 - 4 = 296 pixels. A selector of natural width 60 in a row whose
       // widths add up to 240 gets 60 * 296 / 240 = 74.
       EXPECT_EQ(s.Items(0)->Bounds.Width(), f.NaturalWidth(captions[0]) * 296 / natural);
       EXPECT_EQ(s.Items(1)->Bounds.Left, s.Items(0)->Bounds.Right);
       // Integer division drops fractions, so the widths alone could fall short; the last selector
       // must still end exactly at the client's edge.
       EXPECT_EQ(s.Items(2)->Bounds.Right, 300);
       // Row two: the fourth alone, stretched over the same width.
       EXPECT_EQ(s.Items(3)->Bounds, (TRect{4, h, 300, 2 * h}));
       EXPECT_EQ(f.pager->HeaderHeight(), 2 * h + 1);
     }},
    {"SelectingInTheUpperRowMovesItBelow",
     [](TPagerFixture& f) {
       for (const char* c : {"Geral", "Enderecos", "Contatos", "Observacoes adicionais"}) f.Add(c);
       const int h = CaptionExtent(*f.pager, "A").Y + 7;
       f.pager->Selectors().Items(1)->SetSelected(true);
       // The selected selector's row goes to the bottom, next to the page. With a selection the
       // rows start at 1 and not at 0: for h = 20 the tops are 1 and 21, and the lower row ends at
       // 41, the header's height.
       EXPECT_EQ(f.pager->Selectors().Items(1)->Bounds.Top, h + 1);
       EXPECT_EQ(f.pager->Selectors().Items(1)->Bounds.Bottom, f.pager->HeaderHeight());
       EXPECT_EQ(f.pager->Selectors().Items(3)->Bounds.Top, 1);
       // Selecting in the other row swaps them back. Item 0 was never selected and stands for the
       // rest of the first row, which moves up as a whole.
       f.pager->Selectors().Items(3)->SetSelected(true);
       EXPECT_EQ(f.pager->Selectors().Items(3)->Bounds.Top, h + 1);
       EXPECT_EQ(f.pager->Selectors().Items(0)->Bounds.Top, 1);
     }},
    {"VerticalRowsAreAllAsWideAsTheWidestPlusTen",
     [](TPagerFixture& f) {
       f.pager->SetStyle(TPagerStyle::psRoundFlatVert);
       auto* child = f.form.Own(std::make_unique<TWinControl>());
       child->SetParent(f.pager);  // with children the selectors take their captions' widths
       for (const char* c : {"Um", "Observacoes", "Tres"}) f.Add(c);
       const int widest = f.NaturalWidth("Observacoes");
       // A vertical row is the text height plus 9, against plus 7 for a horizontal one.
       const int h = CaptionExtent(*f.pager, "A").Y + 9;
       // With a widest natural width of 80 and h = 22 each selector is 90 wide, and the second
       // reaches from 22 to 44.
       for (int i = 0; i < 3; ++i)
         EXPECT_EQ(f.pager->Selectors().Items(i)->Bounds, (TRect{0, i * h, widest + 10, (i + 1) * h})) << i;
       TRect client = f.pager->ClientRect();
       child->SetAlign(TAlign::alClient);
       // The child keeps 2 pixels clear of the selectors and of the right edge: with widest at 80
       // and a client 300 wide it starts at 92, is 300 - 90 - 4 = 206 wide and so ends at 298.
       EXPECT_EQ(child->Left(), 10 + widest + 2);
       EXPECT_EQ(child->Width(), client.Right - (10 + widest) - 4);
     }},
    {"AnInvisibleSelectorTakesNoRoomAndCannotBeHit",
     [](TPagerFixture& f) {
       f.Add("Um");
       TSelector* hidden = f.Add("Oculto");
       TSelector* third = f.Add("Tres");
       hidden->SetVisible(false);
       // Hiding leaves the selector in the collection but empties its bounds, so no point can fall
       // inside it.
       EXPECT_EQ(hidden->Bounds, TRect{});
       // The third selector closes up to where the hidden one would have started.
       EXPECT_EQ(third->Bounds.Left, f.NaturalWidth("Um"));
       EXPECT_EQ(f.pager->SelectorAt({0, 0}), f.pager->Selectors().Items(0));
       EXPECT_EQ(f.pager->SelectorAt({f.NaturalWidth("Um") + 1, 2}), third);
     }},
    {"TwoLinesMakeTheSelectorTwiceTheTextHighPlusSeven",
     [](TPagerFixture& f) {
       f.pager->SetNumberOfLines(2);
       f.Add("Um");
       // The height follows the number of lines and not the caption, which needs just one here: a
       // text height of 14 gives 2 * 14 + 7 = 35.
       EXPECT_EQ(f.pager->Selectors().Items(0)->Bounds.Height(), 2 * CaptionExtent(*f.pager, "Um").Y + 7);
     }},
    {"TopAlignedWithoutChildrenShrinksToTheHeader",
     [](TPagerFixture& f) {
       f.Add("Um");
       f.pager->SetAlign(TAlign::alTop);
       EXPECT_EQ(f.pager->Height(), f.pager->HeaderHeight());
       EXPECT_EQ(f.pager->Width(), f.form.Width());
     }},
};

// The name generator makes a failure read as Cases/PagerLayout.Case/ThreeFitWithNaturalWidths
// instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(Cases, PagerLayout, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<TLayoutCase>& info) { return info.param.Name; });

TEST(Pager, SelectingRunsTheEventsInOrderShowsThePageAndTellsThePager) {
  TPagerFixture f;
  auto* page1 = f.form.Own(std::make_unique<TWinControl>());
  auto* page2 = f.form.Own(std::make_unique<TWinControl>());
  TSelector* one = f.Add("Um");
  TSelector* two = f.Add("Dois");
  one->SetPage(page1);
  two->SetPage(page2);
  // Giving a page to a selector that is not selected hides the page at once.
  EXPECT_FALSE(page1->Visible());
  std::vector<std::string> log;
  two->OnBeforeLoadPage = [&](TControl*) { log.push_back("before"); };
  two->OnAfterLoadPage = [&](TControl*) { log.push_back("after"); };
  two->OnClick = [&](TControl*) { log.push_back("click"); };
  f.pager->OnChange = [&](TControl*) { log.push_back("change"); };
  one->SetSelected(true);
  // Selecting the first selector has already logged a change of the pager; only the second
  // selection's events are to be compared.
  log.clear();
  two->SetSelected(true);
  // The pager's change comes between the two page events, and the click comes last even though
  // nothing was pressed.
  EXPECT_EQ(log, (std::vector<std::string>{"before", "change", "after", "click"}));
  EXPECT_FALSE(one->Selected());
  // The page of the selector that lost the selection is hidden again, so one page shows at a time.
  EXPECT_FALSE(page1->Visible());
  EXPECT_TRUE(page2->Visible());
  EXPECT_EQ(f.pager->SelectedSelector(), two);

  // A page that goes is cleared from its selector.
  delete page2;
  EXPECT_EQ(two->Page(), nullptr);
  // A selector that goes is no longer the selected one.
  f.pager->Selectors().Delete(1);
  EXPECT_EQ(f.pager->SelectedSelector(), nullptr);
}

TEST(Pager, APressSelectsAndClicksOnceMoreAPressOnTheSelectedOneOnlyFocuses) {
  TPagerFixture f;
  f.pager->SetTabStop(true);
  f.Add("Um")->SetSelected(true);
  TSelector* two = f.Add("Dois");
  int clicks = 0;
  two->OnClick = [&](TControl*) { ++clicks; };
  // A copy, because selecting can lay the selectors out anew. The second press reads the bounds
  // afresh for the same reason.
  const TRect b = two->Bounds;
  MouseClick(f.form, {b.Left + 2, b.Top + 2});
  EXPECT_TRUE(two->Selected());
  EXPECT_EQ(clicks, 2);  // the selection's click and the press's
  EXPECT_TRUE(f.pager->Focused());
  MouseClick(f.form, {two->Bounds.Left + 2, two->Bounds.Top + 2});
  // The press on the selected selector adds no click, so the count stays at 2.
  EXPECT_EQ(clicks, 2);
}

TEST(Pager, ItemDataIsFreedWithItsSelectorUnderAutoFree) {
  // Counts its living objects through a counter outside it, so the test can still read the count
  // after an object is gone.
  struct TCounted : TObject {
    int* Alive;
    explicit TCounted(int* alive) : Alive(alive) { ++*alive; }
    ~TCounted() override { --*Alive; }
  };
  int alive = 0;
  TPagerFixture f;
  f.Add("Um")->SetItemData(new TCounted(&alive));
  f.pager->Selectors().Delete(0);
  // Auto-free was not switched on here, so this also shows that it is the default.
  EXPECT_EQ(alive, 0);
  f.pager->SetAutoFreeItemData(false);
  // This object lives on the stack, so the pager must not delete it. The 1 expected below is this
  // object, still alive after its selector is gone.
  TCounted kept(&alive);
  f.Add("Dois")->SetItemData(&kept);
  f.pager->Selectors().Clear();
  EXPECT_EQ(alive, 1);
}

// Notes the parts it paints; its own pager class keeps it out of the paint manager's cache of TPager.
class TNotingPagerPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  std::vector<std::string> Parts;
  // Notes one line for each call, the part and its size, with caption and state between them for a
  // selector: "pager-pre 300x100", or "selector Um pressed 40x21".
  void Paint(IControl*, TDeviceContext*, IInterface* data, const TRect& r, const char* part) override {
    std::string line = part;
    if (auto selector = Supports<ISelectorPainterData>(data)) {
      IntfPtr<IString> caption;
      selector->GetCaption(caption);
      line += " " + IStringToStr(caption.get()) + (selector->IsPressed() ? " pressed" : "");
    }
    Parts.push_back(line + " " + std::to_string(r.Width()) + "x" + std::to_string(r.Height()));
  }
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect& rect, const char* part) override {
    // The rectangle carries four margins, not a place: left 3, top 2, right 5, bottom 1. Other
    // parts leave it as it came.
    if (std::string(part) == "pager-margin") rect = {3, 2, 5, 1};
  }
  bool Query(IControl*, const char*) override { return false; }
};

// One painter serves the whole run, kept alive by the static reference. Its Parts carry over from
// call to call, so a test clears them before the step it looks at.
TNotingPagerPainter& NotingPainter() {
  static IntfPtr<IPainter> keep(NewCOMObject<TNotingPagerPainter>());
  return *static_cast<TNotingPagerPainter*>(keep.get());
}

class TNotedPager : public TPager {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    // The own name must go in before the base class's, since TPaintManager::GetPainter caches
    // under the first class name.
    names.push_back("TNotedPager");
    TPager::AddClassNames(names);
  }
};

class TPainterForm : public TWinControl {
 public:
  // Offers the noting painter as the form's own. GetPainter asks the parents of a control before
  // the style libraries and the default, so a pager on this form gets it.
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IIDOf<IPainter>()) return NotingPainter().QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

TEST(Pager, PaintsThroughTheFoundPainterWithItsMarginsAndRepaintsWhileBusy) {
  TManualClock clock;
  // With this clock time moves only through Advance, so the busy animation can be stepped without
  // waiting.
  SetWindowClock(&clock);
  TPainterForm form;
  form.SetBounds(0, 0, 300, 100);
  TCairoDC surface(300, 100);
  form.SetSurface(&surface);
  auto* pager = form.Own(std::make_unique<TNotedPager>());
  pager->SetParent(&form);
  pager->SetBounds(0, 0, 300, 100);
  TSelector* one = pager->Selectors().Add();
  one->SetCaption("Um");
  one->SetSelected(true);
  // The painter's margin moves the first selector right and down, and down past the bottom margin.
  EXPECT_EQ(one->Bounds.Left, 3);
  EXPECT_EQ(pager->HeaderHeight(), 1 + one->Bounds.Height() + 1);
  form.HandleNeeded();
  // Drops what was noted while the form was set up, so the list compared below comes from the next
  // ProcessMessages alone.
  NotingPainter().Parts.clear();
  ProcessMessages();
  const std::string size = std::to_string(one->Bounds.Width()) + "x" + std::to_string(one->Bounds.Height());
  // The background must come before the selectors, or it would paint over them.
  EXPECT_EQ(NotingPainter().Parts, (std::vector<std::string>{"pager-pre 300x100", "selector Um pressed " + size}));

  NotingPainter().Parts.clear();
  one->SetBusy(true);
  ProcessMessages();
  // What SetBusy paints by itself is counted first, so a higher count after the interval comes
  // from the animation.
  const size_t afterBusy = NotingPainter().Parts.size();
  clock.Advance(TPager::kBusyInterval);
  ProcessMessages();
  EXPECT_GT(NotingPainter().Parts.size(), afterBusy);
  one->SetBusy(false);
  EXPECT_EQ(pager->BusyCount(), 0);
  ProcessMessages();
  NotingPainter().Parts.clear();
  clock.Advance(TPager::kBusyInterval);
  // With no busy selector left, a further interval gives ProcessMessages nothing to do; a repaint
  // timer still running would make it return true.
  EXPECT_FALSE(ProcessMessages());
  // The clock is a local variable, so the window clock must let go of it before the test returns.
  SetWindowClock(nullptr);
}

TEST(Pager, PagesOnThePagerGenerateTheSelectors) {
  TPagerFixture f;
  auto* first = f.form.Own(std::make_unique<TPagerPage>());
  first->SetCaption("Geral");
  auto* second = f.form.Own(std::make_unique<TPagerPage>());
  second->SetCaption("Detalhes");
  // Caption and selection are set before the page has a pager, so the generated selectors have to
  // pick up the state the pages already hold.
  second->SetSelected(true);
  first->SetParent(f.pager);
  second->SetParent(f.pager);
  second->SetAlign(TAlign::alClient);
  ASSERT_TRUE(f.pager->GeneratedSelectors());
  ASSERT_EQ(f.pager->Selectors().Count(), 2);
  EXPECT_EQ(f.pager->Selectors().Items(0)->Caption(), "Geral");
  EXPECT_EQ(f.pager->Selectors().Items(1)->Page(), second);
  EXPECT_EQ(f.pager->SelectedSelector(), f.pager->Selectors().Items(1));
  // The second page arrived selected, so the first is hidden although nobody selected anything on
  // the pager.
  EXPECT_FALSE(first->Visible());
  // Generated pages fill the page area without the inset.
  EXPECT_EQ(second->BoundsRect(), (TRect{0, f.pager->HeaderHeight(), 300, 200}));

  // Selection also runs from the selector to its page: the page's own flag is set and the other
  // page's is cleared.
  f.pager->Selectors().Items(0)->SetSelected(true);
  EXPECT_TRUE(first->Selected());
  EXPECT_FALSE(second->Selected());
  EXPECT_TRUE(first->Visible());

  // The link stays live after the selectors are made, so a new caption on the page reaches its
  // selector.
  second->SetCaption("Itens");
  EXPECT_EQ(f.pager->Selectors().Items(1)->Caption(), "Itens");

  delete first;
  // Deleting a page takes its selector along, and the second one moves up to index 0 with its
  // changed caption.
  ASSERT_EQ(f.pager->Selectors().Count(), 1);
  EXPECT_EQ(f.pager->Selectors().Items(0)->Caption(), "Itens");
}

TEST(Pager, TabLeavingAPageGoesToTheNeighbouringPage) {
  TPagerFixture f;
  TPagerPage* pages[2];
  TWinControl* edits[2][2];
  // Two pages with two tab stops each: edits[p][e] is control e on page p, and the first page
  // starts selected.
  for (int p = 0; p < 2; ++p) {
    pages[p] = f.form.Own(std::make_unique<TPagerPage>());
    pages[p]->SetCaption(p ? "Dois" : "Um");
    pages[p]->SetSelected(p == 0);
    pages[p]->SetParent(f.pager);
    for (int e = 0; e < 2; ++e) {
      edits[p][e] = f.form.Own(std::make_unique<TWinControl>());
      edits[p][e]->SetTabStop(true);
      edits[p][e]->SetParent(pages[p]);
    }
  }
  TSelectors& selectors = f.pager->Selectors();
  // Starts on the last tab stop of the first page, where a Tab has nowhere left to go inside the
  // page. It must select the next page and focus that page's first control.
  edits[0][1]->SetFocus();
  KeyDown(f.form, VK_TAB);
  EXPECT_TRUE(selectors.Items(1)->Selected());
  EXPECT_EQ(f.form.FocusedControl(), edits[1][0]);

  // Backwards from the page's first control: the prior page, on its last control.
  KeyDown(f.form, VK_TAB, ssShift);
  EXPECT_TRUE(selectors.Items(0)->Selected());
  EXPECT_EQ(f.form.FocusedControl(), edits[0][1]);

  // Inside a page the Tab moves as usual.
  KeyDown(f.form, VK_TAB, ssShift);
  EXPECT_TRUE(selectors.Items(0)->Selected());
  EXPECT_EQ(f.form.FocusedControl(), edits[0][0]);
}

}  // namespace
}  // namespace kuv
