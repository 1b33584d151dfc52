/*
 * Drives a grid on a small form with simulated keys, clicks and paint calls, then checks cell
 * texts, event order, focus and geometry. Most tests build a TGridBench, whose handlers write each
 * event down as a line of text. Painting is checked in two ways: a noting painter records what
 * each cell hands over, and a Cairo surface gives real pixels. The painter, the window clock and
 * the screen description are shared between tests, so each is cleared or put back after use.
 */
#include "client/ui/pal_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/ui/color_palette.h"
#include "client/ui/pal_inplace_edit.h"
#include "client/ui/popup_listbox.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/data/database_error.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// Set while statics are initialised, before a test can draw text, because row heights and pictures
// depend on the fonts found.
const bool palGridFontsPinned = [] {
  setenv("FONTCONFIG_FILE", KUV_UI_TESTDATA "/fonts.conf", 1);
  return true;
}();

// Writes down each cell it is asked to paint.
class TCellNotingPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  // One line per painted cell in paint order, kept until the next form is built.
  std::vector<std::string> Seen;
  void Paint(IControl*, TDeviceContext*, IInterface* data, const TRect& rect, const char* part) override {
    // Data that is not a grid cell is passed over, so other painted parts leave no line.
    IntfPtr<IGridCellData> cell = Supports<IGridCellData>(data);
    if (!cell) return;
    IntfPtr<IString> text;
    cell->GetText(text);
    IntfPtr<IFontData> font;
    cell->GetFont(font);
    TRect r;
    cell->GetRect(r);
    std::string shown = IStringToStr(text.get());
    Seen.push_back(std::string(part) + " " + std::to_string(cell->GetCol()) + "," + std::to_string(cell->GetRow()) +
                   " \"" + shown + "\" align=" + std::to_string(cell->GetAlignment()) +
                   " kind=" + std::to_string(cell->GetCellKind()) + " state=" + std::to_string(cell->GetState()) +
                   " bg=" + std::to_string(cell->GetBackgroundOverride()) + " size=" + std::to_string(font->GetSize()));
    // The rectangle read through the cell data must be the one passed to the painter.
    EXPECT_EQ(r, rect);
    EXPECT_EQ(cell->GetGroupLevel(), -1);
  }
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

// The form of the tests: it answers the painter, holds the grid and, after
// it in tab order, an edit that takes the focus when the grid lets it go.
class TGridForm : public TWinControl {
 public:
  // One painter for every form: the paint manager keeps the painter it found
  // for the grid's class, weakly.
  TGridForm() { Painter->Seen.clear(); }
  // This static reference keeps the painter alive between forms, as the paint manager's weak one
  // cannot.
  static inline IntfPtr<TCellNotingPainter> Painter{NewCOMObject<TCellNotingPainter>()};
  bool GetInterface(const TGUID& iid, void** obj) override {
    // The painter answers for itself, so the reference handed out is counted on the painter and
    // not on the form.
    if (iid == IIDOf<IPainter>()) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

// The paint manager keeps painters by class name: the painted grid has its own.
class TPaintedPalGrid : public TPalGrid {
 protected:
  // Its own name goes first, ahead of the inherited ones. Under the plain name, a grid painted
  // elsewhere in this program could be given the noting painter.
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPaintedPalGrid");
    TPalGrid::AddClassNames(names);
  }
};

// Columns 0 (key), 1 and 2 over one fixed title row and two data rows.
struct TGridBench {
  // Declared before its children, so it is destroyed after them.
  TGridForm form;
  TPaintedPalGrid grid;
  TWinControl next;
  std::vector<std::string> events;
  // The cells that OnGetEditStyle reports as check cells; a case may fill this at any time, since
  // the handler reads it on each call.
  std::vector<std::pair<int32_t, int32_t>> checkCells;

  TGridBench() {
    form.SetBounds(0, 0, 500, 300);
    grid.SetParent(&form);
    // 302 is three columns of 100 plus a border pixel on each side. Column 0 therefore starts at x
    // = 1.
    grid.SetBounds(0, 0, 302, 200);
    grid.SetFixedCols(0);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetDefaultColWidth(100);
    grid.SetTabStop(true);
    next.SetParent(&form);
    next.SetTabStop(true);
    next.SetBounds(0, 210, 50, 20);
    // SetOptions replaces the whole set, so a case that wants more has to name dgeEditing again.
    grid.SetOptions(dgeEditing);
    // The handlers hold a pointer to this bench, which must therefore stay where it was built.
    grid.OnCellEnter = [this](TPalGrid&, int32_t c, int32_t r) { events.push_back(Coord("enter", c, r)); };
    grid.OnCellExit = [this](TPalGrid&, int32_t c, int32_t r) { events.push_back(Coord("exit", c, r)); };
    grid.OnCellChanged = [this](TPalGrid&, int32_t c, int32_t r) { events.push_back(Coord("changed", c, r)); };
    grid.OnRowExit = [this](TPalGrid&, int32_t r) { events.push_back("rowexit " + std::to_string(r)); };
    grid.OnGetEditStyle = [this](TPalGrid&, int32_t c, int32_t r, bool&, TEditStyle& style) {
      for (auto cell : checkCells)
        if (cell == std::pair{c, r}) style = TEditStyle::esCheck;
    };
  }
  // Takes out a clock that a case installed from its own stack, so that no later test reads it.
  ~TGridBench() { SetWindowClock(nullptr); }
  static std::string Coord(const char* what, int32_t c, int32_t r) {
    return std::string(what) + " " + std::to_string(c) + "," + std::to_string(r);
  }
  // Makes the cell current with the grid focused, then drops the events this caused. A case sees
  // only what its own steps bring about.
  void Focus(int32_t col, int32_t row) {
    grid.SetFocus();
    grid.FocusCell(col, row, true);
    events.clear();
  }
  // Sends both halves of the keystroke, the key and its character, so that the key and character
  // handlers both run.
  void Enter() {
    KeyDown(form, VK_RETURN);
    TypeChar(form, '\r');
  }
  TGridCoord Current() const { return {grid.Col(), grid.Row()}; }
  // In grid coordinates, which also serve as form coordinates because the grid lies at 0,0 of the
  // form.
  TPoint CellCentre(int32_t col, int32_t row) const {
    TRect r = grid.CellRect(col, row);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

// Each case has a name and a function that gets a fresh bench, so no cell, option or handler
// carries over to the next.
TEST(PalGrid, EdgeCases) {
  struct {
    const char* name;
    std::function<void(TGridBench&)> run;
  } cases[] = {
      {"a dsFloat2 cell of 1.239 shows 1.24, cut 1.23",
       [](TGridBench& t) {
         t.grid.SetCells(1, 1, "1.239");
         t.grid.OnGetDrawStyle = [](TPalGrid&, int32_t, int32_t, TDrawStyle& s) { s = TDrawStyle::dsFloat2; };
         EXPECT_EQ(t.grid.DisplayText(1, 1), "1.24");
         t.grid.TruncateDecimals = true;
         EXPECT_EQ(t.grid.DisplayText(1, 1), "1.23");
         EXPECT_EQ(t.grid.DisplayText(1, 0), "");  // titles as stored
       }},
      {"a text saved as the cell's own is no change; a later one is",
       [](TGridBench& t) {
         t.Focus(1, 1);
         // The cell was entered empty, so "novo" would count as a change had SaveCurrentCell not
         // made it the text to compare with.
         t.grid.SetCells(1, 1, "novo");
         t.grid.SaveCurrentCell();
         t.grid.ChangeCheck();
         EXPECT_TRUE(t.events.empty());
         t.grid.SetCells(1, 1, "outro");
         t.grid.ChangeCheck();
         EXPECT_EQ(t.events, std::vector<std::string>{"changed 1,1"});
       }},
      {"check cells toggle by Space and by a click on the glyph",
       [](TGridBench& t) {
         t.checkCells = {{1, 1}, {2, 1}};
         t.grid.SetOptions(dgeEditing | dgeArrowKeyActive);
         t.grid.SetCells(1, 1, "1");
         t.grid.SetCells(2, 1, "3");
         t.Focus(1, 1);
         PressKey(t.form, VK_SPACE);
         EXPECT_EQ(t.grid.Cells(1, 1), "0");
         PressKey(t.form, VK_SPACE);  // the editor now has the focus
         EXPECT_EQ(t.grid.Cells(1, 1), "1");
         // The toggle has to reach the open editor as well as the cell, or the two would disagree.
         EXPECT_EQ(t.grid.InplaceEditor()->Text(), "1");
         // The cell is made current first, because a release toggles the current check cell only.
         t.grid.FocusCell(2, 1, true);
         MouseClick(t.form, t.CellCentre(2, 1));
         EXPECT_EQ(t.grid.Cells(2, 1), "2");
         TRect cell = t.grid.CellRect(2, 1);
         // In a cell of 100 by 22 the glyph starts (100 - 24) / 2 = 38 pixels in, so 3 pixels in
         // misses it.
         MouseClick(t.form, {cell.Left + 3, cell.Top + 5});  // beside the glyph
         EXPECT_EQ(t.grid.Cells(2, 1), "2");
       }},
      {"Enter past the last row appends one; leaving it empty removes it",
       [](TGridBench& t) {
         t.grid.SetOptions(dgeEditing | dgeAutoAppendRows);
         // Gives the last row some content, so that leaving it does not fall under the rule for
         // empty last rows.
         t.grid.SetCells(0, 2, "k");
         t.Focus(2, 2);
         t.Enter();
         EXPECT_EQ(t.grid.RowCount(), 4);
         EXPECT_EQ(t.Current(), (TGridCoord{0, 3}));
         EXPECT_TRUE(t.grid.EditorMode());
         // Moves off the appended row while it is still empty, which takes the count from 4 back
         // to 3.
         KeyDown(t.form, VK_UP, ssCtrl);
         EXPECT_EQ(t.grid.RowCount(), 3);
         EXPECT_EQ(t.Current(), (TGridCoord{0, 2}));
         // A move between rows tells the cell's exit, then the row's, then the new cell's entry.
         // The row that gets removed still has its exit told.
         EXPECT_EQ(t.events, (std::vector<std::string>{"exit 2,2", "rowexit 2", "enter 0,3", "exit 0,3",
                                                       "rowexit 3", "enter 0,2"}));
       }},
      {"Enter in the last cell without appending leaves the grid",
       [](TGridBench& t) {
         t.Focus(2, 2);
         t.Enter();
         // The focus goes to the next control in tab order. The old cell and row are exited, and
         // no cell is entered.
         EXPECT_TRUE(t.next.Focused());
         EXPECT_EQ(t.grid.RowCount(), 3);
         EXPECT_EQ(t.events, (std::vector<std::string>{"exit 2,2", "rowexit 2"}));
       }},
      {"Enter from the key column's neighbour with an empty key leaves the grid",
       [](TGridBench& t) {
         t.grid.KeyCol = 0;
         t.Focus(1, 1);
         // Column 0 of row 1 is still empty, so Enter does not go on to column 2.
         t.Enter();
         EXPECT_TRUE(t.next.Focused());
         // Replaces the bench's handler, so it has to write the exit down itself.
         t.grid.OnCellExit = [&t](TPalGrid& g, int32_t c, int32_t r) {
           t.events.push_back(TGridBench::Coord("exit", c, r));
           if (c == 1) g.SetCells(0, 1, "k");  // the exit fills the key
         };
         t.Focus(1, 1);
         t.Enter();
         // The key is looked at after the exit handler has run: a key filled there is enough to
         // let Enter move on.
         EXPECT_EQ(t.Current(), (TGridCoord{2, 1}));
         EXPECT_EQ(t.events, (std::vector<std::string>{"exit 1,1", "enter 2,1"}));
       }},
      {"Esc restores the entered text; the change check fires once",
       [](TGridBench& t) {
         // Set before the cell is entered, so "old" is the text Esc goes back to.
         t.grid.SetCells(1, 1, "old");
         t.Focus(1, 1);
         TypeChar(t.form, 'x');
         EXPECT_EQ(t.grid.Cells(1, 1), "oldx");
         KeyDown(t.form, VK_ESCAPE);
         EXPECT_EQ(t.grid.Cells(1, 1), "old");
         EXPECT_EQ(t.grid.InplaceEditor()->Text(), "old");
         t.grid.OnGetEditLimit = [](TPalGrid&, int32_t, int32_t, int32_t& limit) { limit = 4; };
         // Shown again with the handler in place, so that the limit applies to what is typed next:
         // "oldy" has 4 characters and "z" is refused.
         t.grid.HideEditor();
         t.grid.ShowEditor();
         TypeChar(t.form, 'y');
         TypeChar(t.form, 'z');  // past the limit of 4
         EXPECT_EQ(t.grid.Cells(1, 1), "oldy");
         t.Enter();
         // The text went from "old" to "oldx", back, and then to "oldy", yet the change is told
         // once, on leaving and ahead of the exit. The entered text afterwards is that of the
         // empty cell 2,1.
         EXPECT_EQ(t.events, (std::vector<std::string>{"changed 1,1", "exit 1,1", "enter 2,1"}));
         EXPECT_EQ(t.grid.EnteredText(), "");
       }},
      {"an abort in OnCellExit refuses the move silently",
       [](TGridBench& t) {
         t.Focus(1, 1);
         t.grid.OnCellExit = [](TPalGrid&, int32_t, int32_t) { Abort(); };
         // The exit runs before the move is made, so an abort there leaves the current cell where
         // it was.
         KeyDown(t.form, VK_DOWN, ssCtrl);
         EXPECT_EQ(t.Current(), (TGridCoord{1, 1}));
         t.grid.OnCellExit = [](TPalGrid&, int32_t, int32_t) { throw Exception("no"); };
         t.grid.SetVisible(false);  // not visible: the error passes on
         EXPECT_THROW(t.grid.FocusCell(1, 2, true), Exception);
       }},
      {"a pick list of 20 items opens 8 high and searches what is typed within 2 s",
       [](TGridBench& t) {
         TManualClock clock;
         SetWindowClock(&clock);
         // Moves away from time 0, so the first letter cannot pass for one typed within 2 s of it.
         clock.Advance(10000);
         t.grid.OnGetEditStyle = [](TPalGrid&, int32_t, int32_t, bool&, TEditStyle& s) { s = TEditStyle::esPickList; };
         t.grid.OnGetListItems = [](TPalGrid&, int32_t, int32_t, TListBox& list) {
           // Four items for each stem, in this order: zz at 0 to 3, ac at 4 to 7, abd at 8 to 11,
           // abc at 12 to 15, b at 16 to 19. "b2" is therefore item 18.
           for (const char* item : {"zz", "ac", "abd", "abc", "b"})
             for (int i = 0; i < 4; ++i) list.AddItem(std::string(item) + std::to_string(i));
         };
         std::string clicked;
         t.grid.OnListClick = [&](TPalGrid&, const std::string& text, void*) { clicked = text; };
         t.grid.SetCells(1, 1, "b2");
         t.Focus(1, 1);
         t.grid.ShowEditor();
         auto& editor = static_cast<TPalInplaceEdit&>(*t.grid.InplaceEditor());
         KeyDown(t.form, VK_DOWN);
         ASSERT_TRUE(editor.ListVisible());
         TPopupListbox& list = *editor.PickList();
         // Eight lines of 11 pixels and 4 more for the frame, 92 in all, though there are 20
         // items.
         EXPECT_EQ(list.Height(), 8 * 11 + 4);
         EXPECT_EQ(list.ItemIndex(), 18);  // the cell's own text
         EXPECT_EQ(list.Top(), editor.ClientToScreen({0, editor.Height()}).Y);
         TypeChar(t.form, 'a');
         clock.Advance(1999);
         // 1999 ms after the "a", so it extends the search. The first match in list order wins,
         // which is "abd0" although "abc0" comes earlier in the alphabet.
         TypeChar(t.form, 'b');
         EXPECT_EQ(list.SearchText(), "ab");
         EXPECT_EQ(list.Items(list.ItemIndex()), "abd0");
         clock.Advance(2001);
         // 2001 ms have passed, so "b" stands alone; added to "ab" it would have made "abb", which
         // no item begins with.
         TypeChar(t.form, 'b');  // a new search
         EXPECT_EQ(list.Items(list.ItemIndex()), "b0");
         KeyDown(t.form, VK_RETURN);
         EXPECT_FALSE(editor.ListVisible());
         EXPECT_EQ(clicked, "b0");
         EXPECT_EQ(t.grid.Cells(1, 1), "b0");
         // Taking an item tells the change at once, without the cell being left.
         EXPECT_EQ(t.events, (std::vector<std::string>{"changed 1,1"}));
       }},
      {"a pick list that would pass the screen's bottom opens above",
       [](TGridBench& t) {
         t.grid.OnGetEditStyle = [](TPalGrid&, int32_t, int32_t, bool&, TEditStyle& s) { s = TEditStyle::esPickList; };
         t.grid.OnGetListItems = [](TPalGrid&, int32_t, int32_t, TListBox& list) { list.AddItem("um"); };
         // Row 2 starts 45 pixels down the grid, so its editor now lies near y = 805 on the
         // screen, too low for a list beneath it.
         t.form.SetBounds(0, 760, 500, 300);
         t.Focus(1, 2);
         t.grid.ShowEditor();
         auto& editor = static_cast<TPalInplaceEdit&>(*t.grid.InplaceEditor());
         editor.DropDown();
         EXPECT_EQ(editor.PickList()->Height(), 11 + 4);
         // The list ends where the editor begins, so it does not cover the text being edited.
         EXPECT_EQ(editor.PickList()->BoundsRect().Bottom, editor.ClientToScreen({0, 0}).Y);
         // An item is selected before the cancel, so the empty cell afterwards shows that the
         // selection was not taken.
         editor.PickList()->SetItemIndex(0);
         editor.Perform(WM_CANCELMODE);  // another control's cancel mode: closed, nothing taken
         EXPECT_FALSE(editor.ListVisible());
         EXPECT_EQ(t.grid.Cells(1, 2), "");
       }},
      {"the editor sits inside its cell, with room for its button",
       [](TGridBench& t) {
         t.grid.OnGetEditStyle = [](TPalGrid&, int32_t c, int32_t, bool&, TEditStyle& s) {
           if (c == 2) s = TEditStyle::esEllipsis;
         };
         int clicks = 0;
         t.grid.OnEditButtonClick = [&](TPalGrid&) { ++clicks; };
         // Each sum is a cell edge plus or minus an inset. Columns begin at 1, 101 and 201, and
         // row 1 at 1 + 22 = 23. The first column is inset 5 pixels on the left, the others 3.
         struct {
           int32_t col;
           TRect bounds;
         } places[] = {{0, {1 + 5, 23 + 3, 1 + 98, 45 - 2}}, {1, {101 + 3, 23 + 3, 201, 45 - 2}},
                       {2, {201 + 3, 23 + 3, 301 - 2, 45 - 2}}};
         for (const auto& p : places) {
           t.Focus(p.col, 1);
           t.grid.ShowEditor();
           EXPECT_EQ(t.grid.InplaceEditor()->BoundsRect(), p.bounds) << p.col;
         }
         auto& editor = static_cast<TPalInplaceEdit&>(*t.grid.InplaceEditor());
         // The text area stops 19 pixels short of the right edge to leave room for the button, so
         // the point 5 pixels from that edge, used below, falls on it.
         EXPECT_EQ(editor.EditRect(), (TRect{2, 2, editor.Width() - 19, editor.Height()}));
         TPoint button = editor.ClientToScreen({editor.Width() - 5, 5});
         MouseDown(t.form, TMouseButton::mbLeft, button);
         EXPECT_TRUE(editor.Pressed());
         MouseUp(t.form, TMouseButton::mbLeft, button);
         EXPECT_EQ(clicks, 1);
         KeyDown(t.form, VK_DOWN);  // Down in an ellipsis cell
         EXPECT_EQ(clicks, 2);
       }},
      {"deleting a row keeps the current row and enters its cell again",
       [](TGridBench& t) {
         std::vector<int32_t> deleted;
         t.grid.OnDeleteRow = [&](TPalGrid&, int32_t row) { deleted.push_back(row); };
         // Row 2 gets a text of its own to show that it has moved up into row 1 after the delete.
         t.grid.SetCells(1, 2, "dois");
         t.Focus(1, 1);
         t.grid.ShowEditor();
         t.grid.DeletePalRow(1);
         EXPECT_EQ(deleted, std::vector<int32_t>{1});
         EXPECT_EQ(t.grid.RowCount(), 2);
         // The current cell keeps its coordinates but now holds another row's text, so the entered
         // text and the editor both have to be read anew.
         EXPECT_EQ(t.Current(), (TGridCoord{1, 1}));
         EXPECT_EQ(t.grid.EnteredText(), "dois");
         EXPECT_TRUE(t.grid.EditorMode());
         EXPECT_EQ(t.grid.InplaceEditor()->Text(), "dois");
       }},
      {"proportional widths follow the client width, the last column takes the rest",
       [](TGridBench& t) {
         t.grid.SetColCount(2);
         // The widths add up to 100, so each equals its percentage. The shares are taken from that
         // sum and not from the client width of 300, where 25 would be about 8 percent.
         t.grid.SetColWidths(0, 25);
         t.grid.SetColWidths(1, 75);
         t.grid.SetOptions(dgeProportionalColResize);
         EXPECT_EQ(t.grid.ColumnPercents(), (std::vector<int32_t>{25, 75}));
         t.grid.SetBounds(0, 0, 402, 100);  // the border takes one pixel each side
         EXPECT_EQ(t.grid.ColWidths(0), 100);
         EXPECT_EQ(t.grid.ColWidths(1), 300);
         // The client is now 401 wide: 25 percent is 100.25, cut to 100, and the last column gets
         // 401 - 100 = 301.
         t.grid.SetBounds(0, 0, 403, 100);
         EXPECT_EQ(t.grid.ColWidths(0), 100);
         EXPECT_EQ(t.grid.ColWidths(1), 301);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built inside the loop, so its destructor also removes a case's clock before the next case
    // starts.
    TGridBench bench;  // each case on a grid of its own
    c.run(bench);
  }
}

// A move repaints in two steps: the old and new cell are invalidated directly, and their whole
// rows through a posted message.
TEST(PalGrid, ColumnAndRowChangesPostRepaintMessages) {
  TGridBench t;
  auto& grid = t.grid;
  // The window must exist before messages can be posted to it.
  grid.HandleNeeded();
  t.Focus(1, 1);
  // Empties the queue of what the set-up posted, so that the later call handles only messages from
  // the key.
  ProcessMessages();
  ASSERT_TRUE(LockWindowUpdate(&grid));  // what is invalidated stays so
  KeyDown(t.form, VK_DOWN, ssCtrl);
  EXPECT_EQ(grid.UpdateRect(), UnionRect(grid.CellRect(1, 1), grid.CellRect(1, 2)));  // the two cells at once
  EXPECT_TRUE(ProcessMessages());  // then the rows, whole
  // From x = 1 to 301 across all three columns, and from the top of row 1 to the bottom of row 2.
  EXPECT_EQ(grid.UpdateRect(), (TRect{1, grid.CellRect(1, 1).Top, 301, grid.CellRect(1, 2).Bottom}));
  LockWindowUpdate(nullptr);
}

// Checks what each cell hands to the painter, before any drawing style comes into it.
TEST(PalGrid, RecordedCellCallsCarryTextAlignmentAndFlags) {
  TGridBench t;
  auto& grid = t.grid;
  auto& form = t.form;
  grid.SetCells(0, 0, "Nome");
  grid.SetCells(1, 1, "2.5");
  t.checkCells = {{2, 1}};
  grid.OnGetDrawStyle = [](TPalGrid&, int32_t c, int32_t r, TDrawStyle& s) {
    // Row 0 is left out, so the title of column 1 keeps its own alignment.
    if (c == 1 && r > 0) s = TDrawStyle::dsFloat;
  };
  grid.OnChangeDrawing = [](TPalGrid&, int32_t c, int32_t r, TColor& back, TColor&) {
    if (c == 0 && r == 2) back = clSilver;
  };
  t.Focus(1, 1);
  TRecordingDC dc;
  grid.PaintTo(dc, 0, 0);
  // Cells come row by row, left to right. Column 1 is right-aligned in its data rows even where it
  // is empty, the check cell alone has kind 2, and only cell 0,2 carries the silver background
  // that OnChangeDrawing set.
  EXPECT_EQ(form.Painter->Seen, (std::vector<std::string>{
                                    "cell 0,0 \"Nome\" align=0 kind=0 state=44 bg=536870911 size=8",
                                    "cell 1,0 \"\" align=0 kind=0 state=12 bg=536870911 size=8",
                                    "cell 2,0 \"\" align=0 kind=0 state=76 bg=536870911 size=8",
                                    "cell 0,1 \"\" align=0 kind=0 state=33 bg=536870911 size=8",
                                    "cell 1,1 \"2.5000\" align=1 kind=0 state=3 bg=536870911 size=8",
                                    "cell 2,1 \"\" align=0 kind=2 state=65 bg=536870911 size=8",
                                    "cell 0,2 \"\" align=0 kind=0 state=32 bg=12632256 size=8",
                                    "cell 1,2 \"\" align=1 kind=0 state=0 bg=536870911 size=8",
                                    "cell 2,2 \"\" align=0 kind=0 state=64 bg=536870911 size=8",
                                }));
}

// A fixed colour of the grid's own reaches the painter for the fixed cells
// alone, and OnChangeDrawing still has the last word; at clBtnFace the
// painter keeps its own face.
TEST(PalGrid, AFixedColourOfItsOwnFacesTheFixedCells) {
  struct TCase {
    TColor fixed;
    TColor title, data;  // the faces painted inside the title and a data cell
  };
  for (const TCase c : {TCase{clBtnFace, clBtnFace, clWindow}, TCase{clBtnShadow, clBtnShadow, clWindow},
                        TCase{clSilver, clSilver, clWindow}}) {
    SCOPED_TRACE(c.fixed);
    TWinControl form;
    form.SetBounds(0, 0, 320, 120);
    // A plain grid on a plain form: the noting painter is not found here, so the cells are really
    // drawn and their pixels can be read.
    TPalGrid grid;
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 302, 100);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetDefaultColWidth(100);
    grid.SetFixedColor(c.fixed);
    EXPECT_EQ(grid.FixedColor(), c.fixed);
    form.HandleNeeded();
    TCairoDC dc(form.Width(), form.Height());
    grid.PaintTo(dc, 0, 0);
    const TRect title = grid.CellRect(1, 0), data = grid.CellRect(1, 2);  // row 1 is the current one
    // Two pixels in from the corner, clear of the cell's edge. System colours are resolved to RGB
    // first, as a pixel holds no symbolic colour.
    EXPECT_EQ(dc.GetPixel(title.Left + 2, title.Top + 2), ColorToRGB(c.title));
    EXPECT_EQ(dc.GetPixel(data.Left + 2, data.Top + 2), ColorToRGB(c.data));
  }
  TGridBench t;
  t.grid.SetFixedColor(clBtnShadow);
  t.grid.OnChangeDrawing = [](TPalGrid&, int32_t c, int32_t r, TColor& back, TColor&) {
    if (c == 2 && r == 0) back = clRed;
  };
  TRecordingDC dc;
  t.grid.PaintTo(dc, 0, 0);
  // The spaces around the field make the whole number match, not just the start of a longer one.
  const std::string shadow = " bg=" + std::to_string(clBtnShadow) + " ";
  // Three columns by three rows, painted row by row: index 0 is title 0,0, index 2 is title 2,0
  // and index 3 is data cell 0,1. The assertion stops the test before a missing entry is indexed.
  ASSERT_EQ(t.form.Painter->Seen.size(), 9u);
  EXPECT_NE(t.form.Painter->Seen[0].find(shadow), std::string::npos) << t.form.Painter->Seen[0];
  EXPECT_NE(t.form.Painter->Seen[2].find(" bg=" + std::to_string(clRed) + " "), std::string::npos);
  EXPECT_EQ(t.form.Painter->Seen[3].find(shadow), std::string::npos) << "a data cell keeps its own";
}

TEST(PalGrid, RowHeightFollowsTheFont) {
  TGridBench t;
  auto& grid = t.grid;
  EXPECT_EQ(grid.DefaultRowHeight(), 22);
  grid.SetDefaultRowHeight(40);  // no effect while automatic
  EXPECT_EQ(grid.DefaultRowHeight(), 22);
  TCanvasFont big;
  big.Points = 20;
  grid.SetFont(big);
  // A surface of one pixel is enough, as it only measures text and nothing is drawn on it.
  TCairoDC measure(1, 1);
  TCanvas canvas(&measure);
  static_cast<TFontState&>(canvas.Font) = big;
  // The automatic height is 1.4 times the height of the text, rounded with halves to even.
  EXPECT_EQ(grid.DefaultRowHeight(), RoundHalfEven(1.4 * canvas.TextHeight("Ag")));
  EXPECT_GT(grid.DefaultRowHeight(), 22);
  // With the automatic height off, the same call that was ignored above takes effect and reaches
  // the existing rows.
  grid.SetAutoRowHeight(false);
  grid.SetDefaultRowHeight(40);
  EXPECT_EQ(grid.RowHeights(2), 40);
}

TEST(PalGrid, ReportsTheHalftonePaletteOnPaletteScreens) {
  TGridBench t;
  EXPECT_EQ(t.grid.GetPalette(), nullptr);
  // The screen description is global, so the last line puts the defaults back for later tests.
  Screen().BitsPerPixel = 8;
  EXPECT_EQ(t.grid.GetPalette(), &HalftonePalette());
  Screen() = TScreenInfo();
}

// The grid base's scroll bars (arrows, tracks and thumbs at the scrolled
// position, sized by the page, and the corner between the bars), and a grid
// with a footer.
TEST(GridSamples, MatchTheirPictures) {
  // Text drawn in other fonts would not match a stored picture, so the comparison waits on the
  // font set-up.
  ASSERT_TRUE(palGridFontsPinned);
  test::ExpectSamplePictures(GridSamples());
}

}  // namespace
}  // namespace kuv
