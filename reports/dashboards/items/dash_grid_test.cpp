// The dashboard grid: its pressed column dragged out as a field, other
// controls' items dropped between its columns, and its layout key.
#include "reports/dashboards/items/dash_grid.h"

#include <gtest/gtest.h>

#include "client/grids/grid_fixture_for_tests.h"
#include "client/ui/drag_manager.h"
#include "platform/controls/input_events.h"
#include "platform/controls/top_level_windows.h"
#include "reports/model/md_drag_source_for_tests.h"

namespace kuv::Reports {
namespace {

// A control that offers one item to drop.
class TItemControl : public TWinControl {
 public:
  // Answers for one interface with the item in Source and leaves every other identifier to the
  // base, which is what sets this control apart from a plain TWinControl in the tests below.
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid != IMDPageItemInfo::IID) return TWinControl::GetInterface(iid, obj);
    // The raw pointer handed out carries a reference that the caller will release, so it is
    // counted here; otherwise that release would use up the one Source holds.
    Source->AddRef();
    *obj = static_cast<IMDPageItemInfo*>(Source.get());
    return true;
  }
  IntfPtr<Testing::TItemDragSource> Source = Testing::NewItemSource(1, "vendas.valor");
};

// The sales grid (VENDA from x 20, PRODUTO from 84, VALOR from 208; titles
// from y 0 to 23) shown on the screen, recording its drops.
struct TDashGridBench : test::TExGridOverSales<TMDODashGrid> {
  std::vector<int32_t> dropped;
  TDashGridBench() {
    Bind();
    ShowTopLevelWindow(form, true);
    // The handler captures this bench, so a bench must stay where it was built.
    grid.OnColumnDropped = [this](TControl*, int32_t reserved, int32_t index) {
      EXPECT_EQ(reserved, 0);
      dropped.push_back(index);
    };
  }
  ~TDashGridBench() { SetActiveWindow(nullptr); }
  // Press and release at one point, inside the title band (y 10 of 0 to 23), so a column is left
  // pressed without a drag.
  void Click(int32_t x) {
    MouseDown(form, TMouseButton::mbLeft, {x, 10});
    MouseUp(form, TMouseButton::mbLeft, {x, 10});
  }
  // Sends the drag message straight to the grid, without the drag manager. The point is the same
  // for every call and lies over PRODUTO, so different drop positions in the tests come from the
  // press, not from the pointer.
  bool Drag(TDragMessage message, TControl* source) {
    TDragRec rec;
    rec.Message = message;
    rec.Source = source;
    rec.Pos = {150, 10};
    grid.Perform(CM_DRAG, 0, reinterpret_cast<intptr_t>(&rec));
    return rec.Accept;
  }
};

// The half that was pressed picks the side. PRODUTO is column 1: x 190 is past its middle, so the
// item goes after it, at 2; x 100 is before it, giving 1. VENDA spans 20 to 84 with its middle at
// 52, so 60 gives 1 and 30 gives 0. Without a press the position is 3, the number of columns.
TEST(DashGridTest, ADropLandsBesideThePressedColumnOrAtTheEnd) {
  struct Case {
    int32_t pressX;  // 0: no press
    int32_t position;
  } const cases[] = {
      {190, 2},  // PRODUTO's right half (its middle is 146)
      {100, 1},  // its left half
      {60, 1},   // VENDA's right half
      {30, 0},   // VENDA's left half
      {0, 3},
  };
  for (const Case& c : cases) {
    // A new bench for each case, as both the recorded drops and the column order would carry over.
    TDashGridBench t;
    TItemControl item;
    if (c.pressX) t.Click(c.pressX);
    t.Drag(TDragMessage::dmDragDrop, &item);
    EXPECT_EQ(t.dropped, std::vector<int32_t>{c.position}) << c.pressX;
    EXPECT_EQ(t.grid.PressedColumn(), nullptr) << "a drop forgets the press";
  }
}

TEST(DashGridTest, OnlySourcesWithAnItemAreAcceptedAndTheGridsOwnColumnIsNoDrop) {
  TDashGridBench t;
  TItemControl item;
  TWinControl plain;
  EXPECT_TRUE(t.Drag(TDragMessage::dmDragOver, &item));
  EXPECT_FALSE(t.Drag(TDragMessage::dmDragOver, &plain));
  EXPECT_FALSE(t.Drag(TDragMessage::dmDragOver, &t.grid)) << "no pressed column: nothing to give";

  // Pressing VENDA and moving away starts a real drag, so the grid now has a pressed column to
  // offer and accepts itself as source.
  MouseDown(t.form, TMouseButton::mbLeft, {40, 10});
  MouseMove(t.form, {200, 10});
  ASSERT_TRUE(t.grid.Dragging());
  EXPECT_TRUE(t.Drag(TDragMessage::dmDragOver, &t.grid));
  MouseMove(t.form, {150, 10});
  MouseUp(t.form, TMouseButton::mbLeft, {150, 10});
  // Released over PRODUTO, VENDA goes from index 0 to 1, and OnColumnDropped stays silent.
  EXPECT_TRUE(t.dropped.empty());
  EXPECT_EQ(t.grid.Columns().Items(1).FieldName(), "VENDA") << "the grid moved its own column";
}

TEST(DashGridTest, ThePressedColumnIsGivenAsAFieldUntilItsDragIsDone) {
  TDashGridBench t;
  EXPECT_FALSE(t.grid.GetDragInfo(0));
  t.Click(100);
  IntfPtr<IMDPageItemInfo> info;
  ASSERT_TRUE(GetPageItemInfoIntf(&t.grid, info, true));
  IntfPtr<IMDOInfo> field = info->GetDragInfo(7);
  EXPECT_EQ(field->GetKind(), 0);
  EXPECT_EQ(field->GetName(), "PRODUTO");
  EXPECT_EQ(field->GetCaption(), t.grid.Columns().Items(1).Title().Caption());
  std::vector<std::string> done;
  t.grid.OnDragDone = [&](TMDODashGrid& grid, const std::string& text, int32_t reserved) {
    EXPECT_EQ(&grid, &t.grid);
    done.push_back(text + " " + std::to_string(reserved));
  };
  // Ending the drag reports the text and then leaves no pressed column, so the same info object
  // has no field to give any more.
  info->EndDrag("produto.nome", true);
  EXPECT_EQ(done, std::vector<std::string>{"produto.nome -1"});
  EXPECT_EQ(t.grid.PressedColumn(), nullptr);
  EXPECT_FALSE(info->GetDragInfo(0));
}

TEST(DashGridTest, APressedColumnThatWentIsNoPress) {
  TDashGridBench t;
  t.Click(100);
  ASSERT_NE(t.grid.PressedColumn(), nullptr);
  // Rebuilding replaces the columns while one is pressed. The grid must answer null rather than
  // keep a pointer to the old column, and the next drop goes to the end as if nothing had been
  // pressed.
  t.grid.Columns().RebuildColumns();
  EXPECT_EQ(t.grid.PressedColumn(), nullptr);
  TItemControl item;
  t.Drag(TDragMessage::dmDragDrop, &item);
  EXPECT_EQ(t.dropped, std::vector<int32_t>{3}) << "at the end";
}

TEST(DashGridTest, TheLayoutKeyTakesThePrefixWhenAsked) {
  TDashGridBench t;
  std::string plain, prefixed;
  t.grid.GetLayoutKeySuffix(plain);
  t.grid.LayoutKeyPrefix = "painel.vendas";
  t.grid.GetLayoutKeySuffix(prefixed);
  // Setting the prefix alone changes nothing; the flag below has to be set too, and then a single
  // backslash joins prefix and key.
  EXPECT_EQ(prefixed, plain) << "the prefix is not used";
  t.grid.UseLayoutKeyPrefix = true;
  t.grid.GetLayoutKeySuffix(prefixed);
  EXPECT_EQ(prefixed, "painel.vendas\\" + plain);
}

}  // namespace
}  // namespace kuv::Reports
