// Drop areas: where chips lie, what an area takes, drops from other
// sources and moves within the area, and the item leaving its area when
// dragged away.
#include "reports/model/md_drop_area.h"

#include <gtest/gtest.h>

#include "reports/model/md_cube_fixture_for_tests.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;
using Testing::NewItemSource;

// Each case runs with text 13 high and images 16 wide, so a chip is 20 high and its caption + 22
// wide.
TEST(DropChipLayout, ChipsWrapOnlyAfterTheFirstChipOfALine) {
  struct Case {
    std::vector<int32_t> widths;
    int32_t clientWidth;
    std::vector<TRect> rects;
    int32_t needed;
  } cases[] = {
      // 30 + 16 + 6 = 52 wide, 13 + 7 = 20 high: two fit in 120, the third wraps.
      {{30, 30, 30}, 120, {{2, 2, 54, 22}, {54, 2, 106, 22}, {2, 22, 54, 42}}, 44},
      // A chip wider than the area stays on its line; the next one wraps.
      {{200, 10}, 120, {{2, 2, 224, 22}, {2, 22, 34, 42}}, 44},
      {{}, 120, {}, 24},  // "Ag" + 11 at least
      {{10}, 120, {{2, 2, 34, 22}}, 24},
  };
  for (const Case& c : cases) {
    const TDropChipLayout layout = LayoutDropChips(c.widths, 13, 16, c.clientWidth);
    EXPECT_EQ(layout.Rects, c.rects) << c.widths.size();
    EXPECT_EQ(layout.NeededHeight, c.needed) << c.widths.size();
  }
  // 200 + 16 + 6: the widest chip is reported unclipped, beyond the client width of 120, since an
  // auto-sized area widens to it.
  EXPECT_EQ(LayoutDropChips({200, 10}, 13, 16, 120).WidestChip, 222);
}

// Kinds 0 and 7 lie just outside the range that has images. The last acceptance case shows that
// the name "measures" is enough for a dimension area; DragDrop turns kind 0 away by a test of its
// own.
TEST(DropArea, KindImagesAndWhatAnAreaTakes) {
  const std::pair<uint8_t, int32_t> images[] = {{0, -1}, {1, 4}, {2, 5}, {3, 7}, {4, 6}, {5, 8}, {6, 8}, {7, -1}};
  for (const auto& [kind, image] : images) EXPECT_EQ(DropChipImage(kind), image) << int(kind);
  struct Case {
    int32_t area;
    uint8_t kind;
    const char* name;
    bool accepted;
  } cases[] = {
      {dakMeasures, 2, "valor", true},         {dakMeasures, 2, "measures", false},
      {dakMeasures, 1, "clientes.nome", false}, {dakDimensions, 1, "clientes.nome", true},
      {dakDimensions, 2, "measures", true},     {dakDimensions, 2, "valor", false},
      {dakDimensions, 0, "measures", true},
  };
  for (const Case& c : cases) EXPECT_EQ(DropAreaAccepts(c.area, c.kind, c.name), c.accepted) << c.name;
}

// A cube's dimension area.
class DropAreaTest : public Testing::CubeTest {
 protected:
  // A drop asks for the universe before it changes the list, so the cube is given one ahead of the
  // tests.
  void SetUp() override {
    Testing::CubeTest::SetUp();
    cube->SetUniverse(&universe);
  }
  TMDCubeDropArea& Area() { return cube->DropArea(caCols); }
  TMDLayoutList& List() { return cube->GetAxisItems(caCols); }
  // Drops source on the area's client point.
  void Drop(IMDDataItemDragSource* source, TPoint at) {
    // Both drag calls take screen points and convert them back, so the client point is converted
    // here first.
    const TPoint screen = Area().ClientToScreen(at);
    bool accept = false;
    Area().DragOver(source, screen.X, screen.Y, TDragState::dsDragMove, accept);
    // A failed ASSERT leaves this helper only; the calling test runs on to its own checks.
    ASSERT_TRUE(accept);
    Area().DragDrop(source, screen.X, screen.Y);
  }
  std::vector<std::string> Expressions() {
    std::vector<std::string> names;
    for (int i = 0; i < List().Count(); ++i) names.push_back(List().Item(i)->GetExpression());
    return names;
  }
};

TEST_F(DropAreaTest, AnItemFromElsewhereIsCheckedSelectedAndTakenFromItsSource) {
  int selections = 0;
  Area().OnSelectionChanged = [&](TControl*) { ++selections; };
  const auto source = NewItemSource(1, "clientes.nome");
  Drop(source.get(), {300, 300});  // on no chip: appended
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List().Item(0)->GetExprInfo().Kind, 1);
  EXPECT_EQ(List().Item(0)->GetCaption(), "Nome do cliente");
  EXPECT_EQ(Area().ItemIndex(), 0);
  // One event, raised by DropItem itself, which writes the index directly instead of going through
  // SetItemIndex.
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(source->Ended, std::vector<std::string>{"clientes.nome moved"});

  const auto other = NewItemSource(2, "measures", "Medidas");
  const TRect first = Area().ItemRects()[0];
  Drop(other.get(), {first.Left + 1, first.Top + 1});  // on the first chip: before it
  EXPECT_EQ(Expressions(), (std::vector<std::string>{"measures", "clientes.nome"}));
  EXPECT_EQ(List().Item(0)->GetCaption(), "Medidas");
  EXPECT_EQ(List().Item(0)->GetExprInfo().Kind, 2);
  // The foreign item went in at 0, where the selection already stood. The index keeps its number,
  // so it now marks "measures" and no longer "clientes.nome".
  EXPECT_EQ(Area().ItemIndex(), 0) << "a selection stays where it was";
}

TEST_F(DropAreaTest, AChipMovedWithinItsAreaStaysOnce) {
  for (const char* name : {"a", "b", "c"}) List().AddNew()->SetExpression(name);
  Area().SetItemIndex(0);
  auto* self = static_cast<IMDDataItemDragSource*>(&Area());
  const TRect third = Area().ItemRects()[2];
  // The dragged chip's own information: a measure here, taken as "measures" is.
  List().Item(0)->SetExpression("measures");
  // The check gives the renamed item its kind; DragDrop refuses kinds other than 1 and 2.
  CheckDataItemExpressions(&List(), &universe);
  Drop(self, {third.Left + 1, third.Top + 1});
  // The drop hits chip 2. Deleting chip 0 first leaves b and c, so inserting at 2 puts the moved
  // item last.
  EXPECT_EQ(Expressions(), (std::vector<std::string>{"b", "c", "measures"}));
  EXPECT_EQ(Area().ItemIndex(), 2);
  EXPECT_EQ(List().IndexOfExpression("measures"), 2);
}

TEST_F(DropAreaTest, AnItemDraggedAwayLeavesAndTheSelectionFollows) {
  for (const char* name : {"a", "b"}) List().AddNew()->SetExpression(name);
  Area().SetItemIndex(1);
  // The capital B finds item "b": expressions are matched without regard to case.
  Area().EndDrag("B", false);
  EXPECT_EQ(List().Count(), 2) << "not moved: stays";
  Area().EndDrag("B", true);
  EXPECT_EQ(Expressions(), std::vector<std::string>{"a"});
  // Index 1 no longer fits a count of 1, so the selection is cleared and there is nothing left to
  // drag.
  EXPECT_EQ(Area().ItemIndex(), -1);
  EXPECT_FALSE(Area().GetDragInfo(0));
}

TEST_F(DropAreaTest, RefusedDropsChangeNothing) {
  const auto measure = NewItemSource(2, "valor");
  const TPoint screen = Area().ClientToScreen({5, 5});
  // Starts as true, so the check below proves that DragOver itself clears it.
  bool accept = true;
  Area().DragOver(measure.get(), screen.X, screen.Y, TDragState::dsDragMove, accept);
  EXPECT_FALSE(accept) << "a dimension area takes no measure";
  // Called although the drag-over refused, to show that DragDrop decides for itself.
  Area().DragDrop(measure.get(), screen.X, screen.Y);
  const auto other = NewItemSource(3, "clientes.nome");
  Area().DragDrop(other.get(), screen.X, screen.Y);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_TRUE(measure->Ended.empty());
}

TEST_F(DropAreaTest, AnAreaOfNoOwnerHasNoUniverse) {
  TMDDropArea area;
  TMDLayoutList list;
  area.SetList(&list);
  EXPECT_EQ(ErrorOf([&] { area.GetUniverse(); }), "Universe not assigned");
  const auto source = NewItemSource(1, "clientes.nome");
  // AcceptedKind is dakDimensions by default, so kind 1 passes the acceptance test and the call
  // gets as far as DropItem. That raises before adding an item, hence the empty list below.
  EXPECT_EQ(ErrorOf([&] { area.DragDrop(source.get(), 5, 5); }), "Universe not assigned");
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(DropAreaTest, AnAutoSizedAreaTakesTheHeightItsChipsNeed) {
  TMDCubeDropArea& rows = cube->DropArea(caRows);
  // An empty area still keeps room for one line of chips: the text height of 13 plus 11.
  EXPECT_EQ(rows.Height(), 24);
  TMDLayoutList& list = cube->GetAxisItems(caRows);
  // Nothing here calls UpdateItems: the cube's area follows changes to its list.
  for (int i = 0; i < 12; ++i) list.AddNew()->SetCaption("dimensao" + std::to_string(i));
  EXPECT_GT(rows.ItemRects().back().Top, 2) << "the chips wrapped";
  EXPECT_EQ(rows.Height(), rows.ItemRects().back().Bottom + 2);
}

}  // namespace
}  // namespace kuv::Reports
