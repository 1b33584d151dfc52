// The portal page on a form: its cards, the hovered card's button, help
// icon and cursor, the age of the data, and dragging an item by its
// caption band into another cell.
#include <gtest/gtest.h>

#include "client/framecontrols/html_hint_window.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/timer.h"
#include "platform/controls/top_level_windows.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_document_view.h"
#include "reports/dashboards/items/dash_item_age.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dash_page_geometry.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/feedback_item.h"
#include "reports/dashboards/items/viewlet_glyphs.h"
#include "reports/model/md_rect.h"

namespace kuv::Reports {
namespace {

// Dates count in days, so seconds times this value can be added to or taken from a date.
constexpr double kSecond = 1.0 / 86400;

TEST(DashItemAgeTest, TheAgeIsTheLargestWholeUnitAndASingleMinuteKeepsItsOwnBlank) {
  const double now = 46000.5;
  // Fractions of a unit are dropped: 119.4 seconds is still one minute, 150 seconds is two, and
  // 129600 seconds, a day and a half, is one day. Less than a minute also reads as one minute.
  const struct {
    double seconds;
    std::string text;
  } cases[] = {
      {30, " (Há  1 minuto)"},   {90, " (Há  1 minuto)"}, {119.4, " (Há  1 minuto)"}, {150, " (Há 2 minutos)"},
      {300, " (Há 5 minutos)"},  {3599, " (Há 59 minutos)"}, {3600, " (Há 1 hora)"}, {7200, " (Há 2 horas)"},
      {129600, " (Há 1 dia)"},   {172800, " (Há 2 dias)"},
  };
  for (const auto& c : cases) {
    // The expected texts are written in UTF-8 and must be converted, because the function answers
    // in code page 1252, where the accented letter is a single byte.
    EXPECT_EQ(DashItemAgeText(now, now - c.seconds * kSecond), Utf8ToCp1252(c.text)) << c.seconds;
    // Swapping the two dates must give the same text, so a refresh date ahead of the clock counts
    // by its distance.
    EXPECT_EQ(DashItemAgeText(now - c.seconds * kSecond, now), Utf8ToCp1252(c.text)) << "ahead " << c.seconds;
  }
  // Zero stands for a missing date; taken as a real one it would give an age of 46000 days.
  EXPECT_EQ(DashItemAgeText(now, 0), "") << "no refresh date";
}

// An item whose data were made at a date the test sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TDatedItem : public TMDODashDocumentView {
 public:
  using TMDODashDocumentView::TMDODashDocumentView;
  // An item left at 0 gets no age in its caption, so just the items a test dates show one.
  double Date = 0;
  double GetRefreshDate() override { return Date; }
};
#pragma GCC diagnostic pop

// Four items on a page of 901 x 700 (columns of 300 pixels): A and B in the
// first column, C and D in the second; the third column is empty.
class DashPageInteractionTest : public Testing::DataViewTest {
 protected:
  DashPageInteractionTest() {
    Testing::StartDashboardItemsOnce();
    // From here on time moves when Wait advances this clock, which makes the timer tests
    // repeatable.
    SetWindowClock(&clock);
    // Stands in for the popup menu: it notes where the menu would open and answers -1 at once. The
    // chooser it replaces is kept for the destructor.
    chooser = SetPopupChooser([this](TPopupMenu&, TPoint at) {
      menuShownAt.push_back(at);
      return -1;
    });
    form.SetBounds(0, 0, 901, 700);
    page.SetParent(&form);
    // A fixed server time gives an item dated kNow minus 150 seconds the same age on every run.
    page.ServerClock = [] { return kNow; };
    for (const char* name : {"A", "B", "C", "D"}) items.push_back(NewItem(name));
    // The page covers the form from 0,0, so points computed in page coordinates can be passed to
    // the form's mouse helpers unchanged.
    page.SetBounds(0, 0, 901, 700);
    form.HandleNeeded();
    ProcessMessages();
  }
  // The chooser holds this fixture's address and the clock is one of its members, so both are
  // taken out before the members are destroyed.
  ~DashPageInteractionTest() override {
    SetPopupChooser(chooser);
    SetWindowClock(nullptr);
  }

  // The page owns the control, so the returned plain pointer is good for as long as the page keeps
  // the item. The top margin of 24 becomes the height of the caption band, the bottom margin of 8
  // that of the bottom band.
  IMDPageItem* NewItem(const std::string& name) {
    auto* item = page.Own(std::make_unique<TDatedItem>(&page));
    item->SetName(name);
    item->SetCaption(name);
    item->SetParent(&page);
    item->Margins().SetLeft(3);
    item->Margins().SetTop(24);
    item->Margins().SetRight(3);
    item->Margins().SetBottom(8);
    IMDPageItem* pageItem = ComponentAs<IMDPageItem>(item).get();
    page.Items().Add(pageItem);
    page.PlaceInFreeCell(pageItem);
    return pageItem;
  }
  // The cast holds because NewItem makes each item a TDatedItem.
  TDatedItem& Control(int index) { return *dynamic_cast<TDatedItem*>(items[index]->GetObject()); }
  // Computed from the current bounds at each call; a result kept across a drop or a rebuild may no
  // longer match the layout.
  TDashPageItemParts Parts(int index) { return DashPageItemParts(*items[index]); }
  // Advancing the clock is not enough by itself: the messages are pumped afterwards so that timers
  // now due can run before the test goes on.
  void Wait(uint32_t ms) {
    clock.Advance(ms);
    ProcessMessages();
  }
  // Columns " / ", rows "|", cells ",": each cell its item's name or "-".
  std::string Grid() {
    // Reads the first row of the body table and expects a nested table in each of its cells, since
    // column is used without a test.
    std::string text;
    const IntfPtr<IMDBodyRow> top = page.BodyTable().GetRow(0);
    for (int32_t c = 0; c < top->GetColCount(); ++c) {
      if (c) text += " / ";
      const IntfPtr<IMDBodyTable> column = top->GetCol(c)->GetNestedTable();
      for (int32_t r = 0; r < column->GetRowCount(); ++r) {
        if (r) text += "|";
        const IntfPtr<IMDBodyRow> row = column->GetRow(r);
        for (int32_t k = 0; k < row->GetColCount(); ++k) {
          const IntfPtr<IMDPageItem> item = row->GetCol(k)->GetItem();
          text += (k ? "," : "") + (item ? item->GetName() : std::string("-"));
        }
      }
    }
    return text;
  }
  // The cell index matters after a side drop has put a second cell into a row; before that each
  // row has just cell 0.
  TRect CellBounds(int column, int row, int cell = 0) {
    const IntfPtr<IMDBodyTable> table = page.BodyTable().GetRow(0)->GetCol(column)->GetNestedTable();
    return MDRectToRect(*table->GetRow(row)->GetCol(cell)->GetBounds());
  }
  TPoint CaptionPoint(int index) {
    const TRect band = Parts(index).Caption;
    // 40 pixels in is clear of the 16-pixel icon at the left and far from the help and button
    // squares at the right end.
    return {band.Left + 40, band.Top + band.Height() / 2};
  }
  // Hovers the item's caption band, presses and holds the button.
  void Grab(TPoint at) {
    MouseMove(form, at);
    MouseMove(form, at);  // the cursor query now sees the hovered item
    MouseDown(form, TMouseButton::mbLeft, at);
    // The button stays down for the whole press interval, because the drag begins from a held
    // press and not from the press itself.
    Wait(TMDODashPage::kPressInterval);
  }
  void Drag(int index, TPoint to) {
    Grab(CaptionPoint(index));
    // A failed assertion leaves Drag but not the test that called it, which then goes on to its
    // own checks.
    ASSERT_TRUE(page.DragItem()) << "the caption band was grabbed";
    // The move comes before the release so that the page has followed the mouse to the target, as
    // in a real drag.
    MouseMove(form, to);
    MouseUp(form, TMouseButton::mbLeft, to);
    ProcessMessages();
  }
  // Points in the thirds of a cell's mark rectangle.
  static TPoint LeftThird(const TRect& r) { return {r.Left + 20, r.Top + r.Height() / 2}; }
  static TPoint RightThird(const TRect& r) { return {r.Right - 20, r.Top + r.Height() / 2}; }
  static TPoint Middle(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

  static constexpr double kNow = 46000.5;
  // Declared before the form and the page, so it is destroyed after them.
  TManualClock clock;
  TPopupChooser chooser;
  std::vector<TPoint> menuShownAt;
  TWinControl form;
  // Declared after the form, so the page is destroyed while its parent still exists.
  TMDODashPage page;
  std::vector<IMDPageItem*> items;
};

// Where a drop lands: a third of a cell, or a point of the page.
struct TDropCase {
  const char* name;
  // Index into items: 0 is A, 2 is C and 3 is D.
  int dragged;
  char third;  // 'l', 'm', 'r' of cell (column, row); 'p' the point
  int column, row;
  // Used when third is 'p'; column and row are then ignored.
  TPoint point;
  const char* grid;
};

// Each case gets a fixture of its own, so a drop never starts from the grid another one left.
class DashPageDropTest : public DashPageInteractionTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(DashPageDropTest, TheDraggedItemMovesByTheCellAndItsThird) {
  const TDropCase& c = GetParam();
  // The search for a free cell goes down all rows of a column before it turns to the next, which
  // is why A and B share the first column.
  ASSERT_EQ(Grid(), "A|B / C|D / -|-");
  // Below the cells the column comes from x: 901 / 3 is 300, so 750 falls in column 2, where a row
  // is appended to every column and A takes the bottom cell. 900 / 300 is 3, which is no column,
  // so that drop changes nothing.
  TPoint to = c.point;
  if (c.third != 'p') {
    const TRect cell = CellBounds(c.column, c.row);
    to = c.third == 'l' ? LeftThird(cell) : c.third == 'r' ? RightThird(cell) : Middle(cell);
  }
  Drag(c.dragged, to);
  // In the left drop, A's row grows to A and an empty cell, A moves right, and C swaps with the
  // emptied place. C's old row loses its only cell and gets a fresh one, shown as "-".
  EXPECT_EQ(Grid(), c.grid);
  // These hold for the drop that moves nothing too, since DropAt ends the drag whether or not it
  // found a target.
  EXPECT_FALSE(page.DragItem());
  EXPECT_FALSE(page.DropOverlay());
  EXPECT_TRUE(Control(c.dragged).Visible());
}

// A|B / C|D / -|- before each drop. On an occupied cell that is the last of
// its row, a left drop puts the dragged item in the target's place and the
// target right of it; the source row keeps one empty cell.
INSTANTIATE_TEST_SUITE_P(
    Drops, DashPageDropTest,
    ::testing::Values(TDropCase{"LeftThird", 2, 'l', 0, 0, {}, "C,A|B / -|D / -|-"},
                      TDropCase{"RightThird", 2, 'r', 0, 0, {}, "A,C|B / -|D / -|-"},
                      TDropCase{"Middle", 3, 'm', 0, 0, {}, "D|B / C|A / -|-"},
                      TDropCase{"EmptyCell", 0, 'm', 2, 1, {}, "-|B / C|D / -|A"},
                      TDropCase{"BelowTheCells", 0, 'p', 0, 0, {750, 600}, "-|B|- / C|D|- / -|-|A"},
                      TDropCase{"PastTheLastColumn", 0, 'p', 0, 0, {900, 600}, "A|B / C|D / -|-"}),
    [](const ::testing::TestParamInfo<TDropCase>& info) { return std::string(info.param.name); });

TEST_F(DashPageInteractionTest, ARightDropOnTheFirstOfTwoLeavesAnEmptyThirdCellAndSendsItsNeighbourToTheSource) {
  Drag(2, LeftThird(CellBounds(0, 0)));
  ASSERT_EQ(Grid(), "C,A|B / -|D / -|-");
  // The target is now half of a 300-pixel column, about 150 wide, so 20 pixels from its right edge
  // is still in the outer third.
  Drag(3, RightThird(CellBounds(0, 0, 0)));
  // The row grows to C, A and an empty cell. The cell right of C is A's, so D swaps with A, and A
  // lands in D's old cell. Just the source row is compacted, which leaves the new third cell
  // empty.
  EXPECT_EQ(Grid(), "C,D,-|B / -|A / -|-");
}

TEST_F(DashPageInteractionTest, WhileDraggingTheItemIsHiddenAndTheOverlayMarksTheThirdUnderTheMouse) {
  Grab(CaptionPoint(2));
  ASSERT_TRUE(page.DragItem());
  EXPECT_EQ(page.DragItem()->GetName(), "C");
  // The control has to be hidden before the overlay takes its picture of the page, or the dragged
  // item would still show in it.
  EXPECT_FALSE(Control(2).Visible());
  ASSERT_TRUE(page.DropOverlay());
  EXPECT_EQ(page.Feedback().Caption(), "C");
  const TRect target = CellBounds(0, 0);
  // All three points lie in A's cell, so the target must stay the same while the zone changes.
  for (const auto& [point, zone] : {std::pair{LeftThird(target), TDashDropZone::dzLeft},
                                    std::pair{Middle(target), TDashDropZone::dzCentre},
                                    std::pair{RightThird(target), TDashDropZone::dzRight}}) {
    MouseMove(form, point);
    EXPECT_EQ(page.DropOverlay()->Zone(), zone);
    EXPECT_EQ(page.DropOverlay()->Target()->GetItem()->GetName(), "A");
    // The window is placed in screen coordinates; page points can be compared with it because form
    // and page both start at 0,0. It is as wide as the dragged item's frame, and its top left
    // corner sits at the mouse.
    EXPECT_EQ(page.Feedback().BoundsRect(),
              (TRect{point.X, point.Y, point.X + Parts(2).Frame.Width(), point.Y + TMDOFeedBackItem::kHeight}));
  }
  EXPECT_EQ(LayeredWindowAlpha(page.Feedback()), TTreeDockFeedBack::kOpacity);
  MouseMove(form, Middle(CellBounds(2, 0)));
  EXPECT_EQ(page.DropOverlay()->Zone(), TDashDropZone::dzCentre) << "an empty cell has no sides";
  MouseUp(form, TMouseButton::mbLeft, Middle(CellBounds(2, 0)));
  // C's old row keeps one empty cell although its item has gone.
  EXPECT_EQ(Grid(), "A|B / -|D / C|-");
  EXPECT_FALSE(page.Feedback().Visible());
}

TEST_F(DashPageInteractionTest, TheOverlayMarksTheTargetCellAndOnlyTheHalfOfItsZone) {
  Grab(CaptionPoint(2));
  const TRect cell = CellBounds(0, 0);
  MouseMove(form, LeftThird(cell));
  // The overlay is painted into a picture of the form's size at 0,0, so page coordinates can be
  // used to read its pixels.
  TCairoDC picture(form.Width(), form.Height());
  page.DropOverlay()->PaintTo(picture, 0, 0);
  // The same rectangle DropAt uses to choose the zone, so the test follows the marked area and not
  // the full cell.
  const TRect mark = DropMarkRect(cell);
  // Where the left half ends and the right half begins.
  const int32_t middle = mark.Left + mark.Width() / 2;
  const auto isRed = [&](int x, int y) { return picture.GetPixel(x, y) == clRed; };
  EXPECT_EQ(picture.GetPixel(cell.Left + 2, cell.Top + cell.Height() / 2), RGB(235, 165, 111)) << "the cell's outline";
  EXPECT_TRUE(isRed(mark.Left + 2, mark.Top + 2)) << "the triangle";
  EXPECT_FALSE(isRed(mark.Left + 15, mark.Top + 15)) << "beyond the triangle's edge";
  EXPECT_TRUE(isRed(middle - 5, mark.Top)) << "the left half's top-right corner";
  EXPECT_TRUE(isRed(middle, mark.Bottom - 5)) << "the left half's bottom-right corner";
  EXPECT_TRUE(isRed(mark.Left, mark.Bottom - 5)) << "the left half's bottom-left corner";
  EXPECT_FALSE(isRed(mark.Right - 5, mark.Top)) << "the right half is not marked";
  // Releasing the button ends the drag, which gives back the mouse capture before the page is
  // destroyed.
  MouseUp(form, TMouseButton::mbLeft, LeftThird(cell));
}

TEST(DashPageFeedbackTest, TheCaptionWindowIsARedDashDotFrameAroundTheCentredCaption) {
  TMDOFeedBackItem feedback;
  feedback.SetBounds(0, 0, 120, TMDOFeedBackItem::kHeight);
  feedback.SetCaption("Vendas");
  TCairoDC picture(120, TMDOFeedBackItem::kHeight, true);
  feedback.DrawPicture(picture);
  std::string topEdge;
  // A pixel counts as part of a dash when it is mostly opaque and red, so a gap in the transparent
  // picture shows as a dot.
  for (int x = 0; x < 24; ++x) topEdge += picture.GetAlpha(x, 0) > 128 && picture.GetPixel(x, 0) == clRed ? '#' : '.';
  EXPECT_NE(topEdge.find('#'), std::string::npos);
  EXPECT_NE(topEdge.find("#."), std::string::npos) << "dashed: " << topEdge;
  // The box starts inside out, so that without any text textRight stays below textLeft. The check
  // for that is needed: the starting values average 59.5 and 14.5, which would pass both centre
  // checks below.
  int textLeft = 120, textRight = -1, textTop = 30, textBottom = -1;
  // Leaving out 3 pixels on each side keeps the red frame from being measured as text.
  for (int y = 3; y < TMDOFeedBackItem::kHeight - 3; ++y)
    for (int x = 3; x < 117; ++x)
      if (picture.GetAlpha(x, y) > 128) {
        textLeft = std::min(textLeft, x);
        textRight = std::max(textRight, x);
        textTop = std::min(textTop, y);
        textBottom = std::max(textBottom, y);
      }
  ASSERT_GE(textRight, textLeft) << "the caption is drawn";
  // 60 is half the window's width; the tolerance allows for letters whose ink is not even on both
  // sides.
  EXPECT_NEAR((textLeft + textRight) / 2.0, 60, 3);
  EXPECT_NEAR((textTop + textBottom) / 2.0, 15, 4);
}

TEST(ViewletGlyphTest, TheThreeCardPicturesAre16PixelPngsAndOtherNamesHaveNone) {
  for (const char* name : {"IMG_VIEWLET_CLOSE", "IMG_VIEWLET_CUSTOM", "IMG_VIEWLET_HELP"}) {
    const std::unique_ptr<TPngImage> glyph = ViewletGlyph(name);
    ASSERT_TRUE(glyph) << name;
    EXPECT_EQ(glyph->Width(), 16);
    EXPECT_EQ(glyph->Height(), 16);
    glyph->Dormant();
    // A PNG file begins with one non-letter byte followed by these three letters, hence the offset
    // of 1. Reading them after Dormant checks that the encoded picture is still available.
    EXPECT_EQ(glyph->EncodedBytes().substr(1, 3), "PNG") << name;
  }
  EXPECT_FALSE(ViewletGlyph("IMG_VIEWLET_OTHER"));
  EXPECT_EQ(ViewletGlyph("IMG_VIEWLET_HELP")->Pixels()->GetPixel(3, 8), RGB(64, 150, 210)) << "the blue disc";
  EXPECT_EQ(ViewletGlyph("IMG_VIEWLET_CUSTOM")->Pixels()->GetAlpha(8, 8), 0) << "the cog's hole";
  // Halfway down the left edge lies between the ends of the two strokes, so it must be
  // transparent.
  EXPECT_EQ(ViewletGlyph("IMG_VIEWLET_CLOSE")->Pixels()->GetAlpha(1, 8), 0);
  EXPECT_EQ(ViewletGlyph("IMG_VIEWLET_CLOSE")->Pixels()->GetAlpha(8, 8), 255) << "where the strokes cross";
}

TEST_F(DashPageInteractionTest, APressOutsideTheCaptionBandStartsNoDrag) {
  const TRect bottom = Parts(0).Bottom;
  // Two pixels above the frame's lower edge is inside the 8-pixel bottom band, where the item is
  // hovered but cannot be grabbed.
  Grab({bottom.Left + 40, bottom.Bottom - 2});
  EXPECT_TRUE(page.HoverItem()) << "the frame holds the point";
  EXPECT_FALSE(page.CaptionGrab());
  EXPECT_FALSE(page.DragItem());
  // Without a caption grab BeginItemDrag lets go of the item and cell it has just looked up, and
  // returns before it hides the control.
  EXPECT_FALSE(page.DragSourceCell());
  EXPECT_TRUE(Control(0).Visible());
  EXPECT_FALSE(page.PressTimer().Enabled());
}

TEST_F(DashPageInteractionTest, TheCursorShowsWhatTheHoveredItemsPartsDo) {
  // The help icon needs a hint to show, so the help case below depends on this text.
  Control(0).SetHint("<b>Vendas</b> do mês");
  const TDashPageItemParts parts = Parts(0);
  // 8 pixels in from both edges is the middle of a 16-pixel square.
  const auto at = [](const TRect& r) { return TPoint{r.Left + 8, r.Top + 8}; };
  MouseMove(form, CaptionPoint(0));
  const struct {
    TPoint point;
    TCursor cursor;
    bool grab;
  } cases[] = {{at(parts.Button), crHandPoint, false},
               {at(parts.Help), -20, false},  // the help arrow
               {CaptionPoint(0), -22, true},  // the four-way arrow
               {{parts.Bottom.Left + 40, parts.Bottom.Bottom - 2}, crDefault, false}};
  for (const auto& c : cases) {
    MouseMove(form, c.point);
    EXPECT_EQ(CurrentCursor(), c.cursor) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(page.CaptionGrab(), c.grab) << c.point.X << "," << c.point.Y;
  }
  Control(0).SetHint("");
  // The help square lies inside the caption band, so once the hint is gone the same point counts
  // as a place to grab the item.
  MouseMove(form, at(parts.Help));
  MouseMove(form, at(parts.Help));
  EXPECT_EQ(CurrentCursor(), -22) << "without a hint the help rectangle is caption band";
}

TEST_F(DashPageInteractionTest, HoverAndHintFollowTheCursorAndTheirTimersStopWhenItLeaves) {
  Control(1).SetHint("Metas do trimestre");
  EXPECT_FALSE(page.HoverTimer().Enabled());
  MouseMove(form, CaptionPoint(1));
  ASSERT_TRUE(page.HoverItem());
  EXPECT_EQ(page.HoverItem()->GetName(), "B");
  EXPECT_TRUE(page.HoverTimer().Enabled());
  EXPECT_FALSE(page.HintItem()) << "not over the help icon";

  const TRect help = Parts(1).Help;
  MouseMove(form, {help.Left + 8, help.Top + 8});
  ASSERT_TRUE(page.HintItem());
  EXPECT_EQ(page.HintWindow().Text(), "Metas do trimestre");
  EXPECT_TRUE(page.HintTimer().Enabled());

  MouseMove(form, CaptionPoint(1));
  // The hint is taken down by its timer, so the interval has to pass after the mouse has left the
  // icon.
  Wait(TMDODashPage::kHintInterval);
  EXPECT_FALSE(page.HintItem());
  EXPECT_FALSE(page.HintTimer().Enabled());
  EXPECT_TRUE(page.HoverItem()) << "still in the frame";

  // The mouse leaves the page for the item's own control: the page hears
  // no move, its timer finds the cursor outside the frame.
  const TRect frame = Parts(1).Frame;
  // 40 pixels below the frame's top is beneath the 24-pixel caption band, so the point is also
  // outside the neighbouring card's band.
  MouseMove(form, {frame.Right + 20, frame.Top + 40});
  Wait(TMDODashPage::kHoverInterval);
  EXPECT_FALSE(page.HoverItem());
  Wait(TMDODashPage::kHoverInterval);
  // One interval clears the hovered item; by the end of the next, with nothing hovered, the timer
  // must be off.
  EXPECT_FALSE(page.HoverTimer().Enabled());
}

TEST_F(DashPageInteractionTest, TheButtonOpensTheMenuAtItsBottomRightOrClosesTheItemInCloseMode) {
  const TRect button = Parts(2).Button;
  const TPoint click{button.Left + 4, button.Top + 4};
  MouseMove(form, click);
  MouseClick(form, click);
  ASSERT_EQ(menuShownAt.size(), 1u);
  // The menu point is in screen coordinates, so the button's corner is converted before the
  // comparison.
  EXPECT_EQ(menuShownAt[0], form.ClientToScreen({button.Right, button.Bottom}));
  EXPECT_FALSE(page.HoverTimer().Enabled());
  EXPECT_EQ(page.ViewletCount(), 4);

  page.CloseButtonMode = true;
  MouseMove(form, click);
  MouseClick(form, click);
  // The list still holds the entry of the first click, so 1 means that the second click added
  // none.
  EXPECT_EQ(menuShownAt.size(), 1u) << "no menu in close mode";
  EXPECT_EQ(page.ViewletCount(), 3);
  // Removing C rebuilds the grid from nothing with one row in each column, and the remaining items
  // take the free cells in list order from left to right.
  EXPECT_EQ(Grid(), "A / B / D") << "the others flow again, row by row";
}

TEST_F(DashPageInteractionTest, ADoubleClickOnTheCaptionBandMaximisesTheItem) {
  MouseMove(form, CaptionPoint(3));
  MouseDoubleClick(form, CaptionPoint(3));
  EXPECT_EQ(page.Maximized().Item(), items[3]);
}

bool HasCall(const std::vector<std::string>& calls, const std::string& start, const std::string& part) {
  for (const std::string& call : calls)
    if (call.rfind(start, 0) == 0 && call.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(DashPageInteractionTest, CardsAreFramedFilledAndCaptionedAndOnlyTheHoveredOneShowsItsIcons) {
  // 150 seconds is two and a half minutes, shown as 2; the other items have no date and so no age.
  Control(0).Date = kNow - 150 * kSecond;
  // The hint makes the hovered card draw its help icon next to the button, which accounts for the
  // second blend below.
  Control(1).SetHint("Metas");
  Control(3).SetVisible(false);
  MouseMove(form, CaptionPoint(1));
  // Keeps the drawing calls as lines of text, so the test checks what was asked for and not the
  // pixels.
  TRecordingDC dc;
  page.RenderBackground(dc, page.Width(), page.Height());
  const std::vector<std::string>& calls = dc.Calls();
  const auto count = [&](const std::string& start, const std::string& part) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.rfind(start, 0) == 0 && call.find(part) != std::string::npos;
    });
  };
  EXPECT_EQ(count("StrokePath", "pen=16777215,130,6"), 1) << "the hovered card";
  EXPECT_EQ(count("StrokePath", "pen=0,40,2"), 2) << "the other visible cards; D is hidden";
  EXPECT_EQ(count("FillPath", "brush=16777215"), 3);
  const TRect bandA = Parts(0).Caption;
  const TRect bandB = Parts(1).Caption;
  const auto textAt = [](const TRect& band) {
    // For a band 24 high this is (12 - 4) / 2 = 4 pixels below the band's top.
    const int top = band.Top + (band.Height() / 2 - 4) / 2;
    // The closing blank ends the number, so a top of 12 does not match a call at 120.
    return "TextOut " + std::to_string(band.Left + 9) + "," + std::to_string(top) + " ";
  };
  EXPECT_TRUE(HasCall(calls, textAt(bandA), "\"A" + std::string(" (Há 2 minutos)"_w) + "\" color=" +
                                                std::to_string(RGB(60, 69, 79)) + " font=Segoe UI,9"));
  EXPECT_TRUE(HasCall(calls, textAt(bandB), "\"B\" color=" + std::to_string(RGB(106, 196, 234))));
  const TRect button = Parts(1).Button;
  const TRect help = Parts(1).Help;
  const auto blendTo = [](const TRect& r) {
    return "to " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Left + 16) + "," +
           std::to_string(r.Top + 16);
  };
  EXPECT_EQ(count("AlphaBlend", blendTo(button)), 1);
  EXPECT_EQ(count("AlphaBlend", blendTo(help)), 1);
  // An empty part matches every blend call, so a total of 2 proves that the button and help icon
  // above are the only ones drawn.
  EXPECT_EQ(count("AlphaBlend", ""), 2) << "the other cards show no icons";
}

}  // namespace
}  // namespace kuv::Reports
