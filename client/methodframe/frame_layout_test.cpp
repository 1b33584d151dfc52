/*
 * Checks the layout, the flow's columns and widths, the field conditions and the choice of control
 * kind against numbers worked out by hand. Fixed text metrics make each expected pixel a small sum
 * that does not depend on installed fonts. The layout tests fill fields_ and input_ in the fixture
 * and call Layout, often again after changing one setting, to compare both results.
 */
#include "client/methodframe/frame_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/methodframe/field_kind.h"
#include "client/methodframe/frame_flow.h"

namespace kuv {
namespace {

// Fixed metrics: every character 7 wide (c = 7), text 13 high, a border of
// 4: row height 21, row gap 4, divider height 16.
TFrameMetrics FixedMetrics() {
  TFrameMetrics m;
  m.TextWidth = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
  m.TextHeight = 13;
  m.BorderHeight = 4;
  return m;
}

// Sets Visible and DefinedVisible alike, since EvaluateFieldConditions runs a visible expression
// only when the two agree. The caption equals the name, so a label is 7 pixels wide per character.
TFieldInfo Field(const std::string& name, char type, int size, const std::string& group = "", uint8_t style = 0) {
  TFieldInfo f;
  f.Name = name;
  f.Caption = name;
  f.DataType = type;
  f.Size = size;
  f.GroupName = group;
  f.GroupStyle = style;
  f.Visible = f.DefinedVisible = 1;
  f.HasLabel = 1;
  return f;
}

// input_ and fields_ persist between Layout calls within a test, so a changed flag stays in force
// until it is set back. The usable width is the client width less 32.
class FrameLayoutTest : public ::testing::Test {
 protected:
  std::vector<TLaidOutPage> Layout(int clientWidth) {
    input_.ClientWidth = clientWidth;
    return ComputeFrameLayout(fields_, input_);
  }

  void SetUp() override {
    input_.Metrics = FixedMetrics();
    input_.PageHeight = 600;
  }

  TFrameLayoutInput input_;
  std::vector<TFieldInfo> fields_;
};

// The wide cases fit one column per 400 pixels: 600 is 1.5 and gives 2, 1000 is 2.5 and also gives
// 2, 1400 is 3.5 and gives 4. A width of 150 still gets one column.
TEST(FrameFlowTest, ColumnCountRoundsHalvesToEven) {
  const TFrameMetrics metrics = FixedMetrics();
  struct Case {
    int usable;
    bool compact;
    size_t columns;
  };
  for (const Case& c : {Case{468, false, 1}, Case{968, false, 2}, Case{600, false, 2}, Case{1000, false, 2},
                        Case{1400, false, 4}, Case{150, false, 1}, Case{600, true, 300}}) {
    TFrameFlow flow(metrics, 10, c.usable, c.usable + 32, c.compact);
    flow.SetColumns(true);
    EXPECT_EQ(c.columns, flow.Stops().size()) << c.usable;
    // Whatever the column count, the last stop is the right edge of the usable width, counted from
    // the left margin of 10.
    EXPECT_EQ(10 + c.usable, flow.Stops().back());
  }
}

// A plain text field is 7 per character plus the border of 4, so A10 is 74. LONGO, at 284, and the
// wide lookup, at 546, shrink to 0.7 of that with the fraction cut off, giving 198 and 382. X
// would need far more than the 968 passed in and is held to it.
TEST(FrameFlowTest, ControlWidths) {
  const TFrameMetrics metrics = FixedMetrics();
  TFrameFlow flow(metrics, 10, 968, 1000, false);
  TFieldInfo lookup = Field("UF", 'A', 2);
  lookup.HasLookup = 1;
  lookup.LookupWidth = 60;
  lookup.LookupCodeWidth = 15;
  TFieldInfo list = Field("SIT", 'A', 1);
  list.HasLookup = 1;
  list.LookupWidth = 4;
  TFieldInfo custom = Field("C", 'A', 5);
  custom.CustomLookup = 1;
  struct Case {
    TFieldInfo field;
    int width;
  };
  for (const Case& c : {Case{Field("A10", 'A', 10), 74}, Case{Field("MEMO", 'A', 0), 968},
                        Case{Field("ATIVOS", 'B', 0), 42 + 24}, Case{Field("DATA", 'D', 0), 17 + 63 + 4},
                        Case{Field("VALOR", 'N', 15), 7 * 15 + 4}, Case{Field("FOTO", 'I', 0), 204},
                        Case{Field("LONGO", 'A', 40), int(284 * 0.7)}, Case{lookup, int((7 * 75 + 17 + 4) * 0.7)},
                        Case{list, 7 * 4 + 17 + 4}, Case{custom, 35 + 25 + 4}, Case{Field("X", 'A', 200), 968}}) {
    EXPECT_EQ(c.width, flow.ControlWidth(c.field, 968)) << c.field.Name;
  }
}

// Both fields need just 74 pixels, yet their controls are widened to the column stops. In the
// narrow frame there is one column, so the second field moves to a row of its own.
TEST_F(FrameLayoutTest, WorkedExampleAt1000And500Pixels) {
  fields_ = {Field("CODIGO", 'A', 10), Field("NOME", 'A', 10)};
  auto wide = Layout(1000);  // usable 968, stops 484 and 978
  ASSERT_EQ(1u, wide.size());
  EXPECT_EQ("Geral", wide[0].Caption);
  const TRect first = wide[0].Fields[0].Control;
  EXPECT_EQ(10, first.Left);
  EXPECT_EQ(464, first.Right);  // snapped to 484 - 20
  const TRect second = wide[0].Fields[1].Control;
  EXPECT_EQ(488, second.Left);  // column 1 on the same row
  EXPECT_EQ(first.Top, second.Top);
  EXPECT_EQ(978, second.Right);  // the last stop, no gap

  auto narrow = Layout(500);  // usable 468, one stop at 478
  EXPECT_EQ(10, narrow[0].Fields[0].Control.Left);
  EXPECT_EQ(478, narrow[0].Fields[0].Control.Right);
  EXPECT_EQ(10, narrow[0].Fields[1].Control.Left);
  // Strictly greater, because the row gap and the second field's label lie between the two
  // controls.
  EXPECT_GT(narrow[0].Fields[1].Control.Top, narrow[0].Fields[0].Control.Bottom);
}

TEST_F(FrameLayoutTest, LabelHintMarkAndDividerPositions) {
  fields_ = {Field("CODIGO", 'A', 10), Field("UF", 'A', 2, "Filtros")};
  fields_[1].Hint = "Estado";
  auto pages = Layout(1000);
  ASSERT_EQ(1u, pages.size());
  const TPlacedField& first = pages[0].Fields[0];
  EXPECT_EQ((TRect{10, 12, 464, 25}), *first.Label);  // top + 2, one text line
  EXPECT_EQ((TRect{10, 26, 464, 47}), first.Control);  // pushed down by 13 + 3, one row high

  // New row at 10 + 37 + 4 = 51, then 20 between groups.
  ASSERT_EQ(1u, pages[0].Dividers.size());
  const TPlacedDivider& divider = pages[0].Dividers[0];
  EXPECT_EQ(" Filtros", divider.Caption);
  // The divider starts at half the left margin, 5, and is the usable width plus that half long, so
  // it ends at 978 like the fields.
  EXPECT_EQ((TRect{5, 71, 5 + 5 + 968, 87}), divider.Bounds);
  EXPECT_TRUE(divider.Visible);
  EXPECT_FALSE(divider.Expandable);

  // Under the divider: row top 71 + 16 + 4 = 91.
  const TPlacedField& uf = pages[0].Fields[1];
  // 91 + 2 for the label; the control follows at 91 + 13 + 3 = 107.
  EXPECT_EQ(93, uf.Label->Top);
  EXPECT_EQ(107, uf.Control.Top);
  // (21 - 8) / 2 is cut to 6, which puts the mark's top at 107 + 6 = 113.
  EXPECT_EQ((TRect{1, 113, 9, 121}), *uf.HintMark);  // 9 left of the labelled field, centred on the row
}

TEST_F(FrameLayoutTest, HintMarkOfAnUnlabelledFieldPushesItRight) {
  fields_ = {Field("ATIVOS", 'B', 0)};
  fields_[0].HasLabel = 0;
  fields_[0].Hint = "x";
  auto pages = Layout(1000);
  // Without a label the mark takes the field's own left edge, and the control moves 9 pixels
  // right: 8 for the mark and 1 of space.
  EXPECT_EQ(10, pages[0].Fields[0].HintMark->Left);
  EXPECT_EQ(19, pages[0].Fields[0].Control.Left);
}

TEST_F(FrameLayoutTest, CollapsingAToggleGroupMovesTheNextGroupUp) {
  fields_ = {Field("A1", 'A', 10, "Filtros"), Field("A2", 'A', 10, "Filtros"), Field("B1", 'A', 10, "Outros")};
  TFieldInfo toggle = Field("ABERTO", 'B', 0, "Filtros");
  toggle.GroupToggle = 1;
  // Hidden, so it is neither placed nor starts a third group, although it stands after "Outros" in
  // the list. The layout still finds it as the toggle of "Filtros".
  toggle.Visible = 0;
  fields_.push_back(toggle);
  bool expanded = true;
  input_.GroupExpanded = [&expanded](int toggleField) {
    // Checked on each call: "Outros" has no toggle field, so the callback is asked about entry 3
    // alone.
    EXPECT_EQ(3, toggleField);
    return expanded;
  };
  auto open = Layout(1000);
  expanded = false;
  auto closed = Layout(1000);
  ASSERT_EQ(2u, closed[0].Dividers.size());
  EXPECT_TRUE(closed[0].Dividers[0].Expandable);
  EXPECT_FALSE(closed[0].Dividers[0].Expanded);
  EXPECT_FALSE(closed[0].Fields[0].ControlVisible);
  EXPECT_FALSE(closed[0].Fields[1].ControlVisible);
  // The first divider sits at the page top, 10, without the 20 between groups, so the second is
  // expected at 47.
  const int firstTop = closed[0].Dividers[0].Bounds.Top;
  // Divider 16 + gap 4, back by gap - 1, then 20 between groups.
  EXPECT_EQ(firstTop + 16 + 4 + 1 - 4 + 20, closed[0].Dividers[1].Bounds.Top);
  EXPECT_LT(closed[0].Dividers[1].Bounds.Top, open[0].Dividers[1].Bounds.Top);
  EXPECT_TRUE(open[0].Fields[0].ControlVisible);
}

// Divider and field stay in the result, marked invisible, so the entries still match the field
// list; VisibleCount leaves the field out.
TEST_F(FrameLayoutTest, GroupHiddenByExpressionShowsNoDivider) {
  fields_ = {Field("A1", 'A', 10), Field("B1", 'A', 10, "Filtros")};
  fields_[1].ExprVisible = 0;
  auto pages = Layout(1000);
  ASSERT_EQ(1u, pages[0].Dividers.size());
  EXPECT_FALSE(pages[0].Dividers[0].Visible);
  EXPECT_FALSE(pages[0].Fields[1].ControlVisible);
  EXPECT_EQ(1, pages[0].VisibleCount);
}

TEST_F(FrameLayoutTest, LoneGridViewSpansTheUsableWidthAndSmallScreensGetARowset) {
  TFieldInfo grid = Field("ITENS", 'R', 0, "Itens");
  grid.Kind = 3;
  grid.HasLabel = 0;
  fields_ = {Field("PEDIDO", 'N', 5), grid};
  auto pages = Layout(1000);
  const TPlacedField& placed = pages[0].Fields[1];
  EXPECT_EQ("GridView", placed.KindName);
  EXPECT_EQ(10, placed.Control.Left);
  // The grid is the only shown field of its group, so it runs to the limit instead of stopping at
  // a column.
  EXPECT_EQ(978, placed.Control.Right);
  EXPECT_TRUE(placed.Stretched);  // last stretchable control of the page
  EXPECT_EQ(600 - 10 - placed.Control.Top, placed.Control.Height());

  input_.ScreenWidth = 639;  // the kind table asks for a screen wider than 639
  EXPECT_EQ("Rowset", Layout(1000)[0].Fields[1].KindName);
}

// B2 has style 1 as well but opens no page, because its group name is the same as B1's.
TEST_F(FrameLayoutTest, PagesByGroupStyleWithGeralForAnEmptyName) {
  fields_ = {Field("A", 'A', 5), Field("B1", 'A', 5, "Período", 1), Field("B2", 'A', 5, "Período", 1),
             Field("C", 'A', 5, "Filtros", 0), Field("D", 'A', 0, "Opções", 1)};
  auto pages = Layout(1000);
  ASSERT_EQ(3u, pages.size());
  EXPECT_EQ("Geral", pages[0].Caption);
  EXPECT_EQ("Período", pages[1].Caption);
  // B1, B2 and C.
  EXPECT_EQ(3u, pages[1].Fields.size());  // a style-0 group stays on the page with a divider
  ASSERT_EQ(1u, pages[1].Dividers.size());
  EXPECT_EQ(" Filtros", pages[1].Dividers[0].Caption);
  EXPECT_EQ("Opções", pages[2].Caption);
  // 16 is the 13-pixel label line plus the 3 below it.
  EXPECT_EQ(10, pages[2].Fields[0].Control.Top - 16);  // first field of a page under its label
  EXPECT_EQ("Memo", pages[2].Fields[0].KindName);
  // A text field of size 0 becomes a memo, which stretches: 600 - 10 - 26 = 564, well above the
  // minimum of 100.
  EXPECT_EQ(std::max(100, 600 - 10 - 26), pages[2].Fields[0].Control.Height());
}

TEST_F(FrameLayoutTest, CustomLookupButtonBesideTheControl) {
  fields_ = {Field("CLIENTE", 'A', 10)};
  fields_[0].CustomLookup = 1;
  auto pages = Layout(500);
  const TPlacedField& placed = pages[0].Fields[0];
  // ControlBounds takes off the 26; the other 23 are already missing from the rectangle that the
  // flow hands over.
  EXPECT_EQ(478 - 23 - 26, placed.Control.Right);
  EXPECT_EQ((TRect{placed.Control.Right + 2, placed.Control.Top, placed.Control.Right + 22, placed.Control.Top + 20}),
            *placed.LookupButton);
}

TEST_F(FrameLayoutTest, FieldButtonsPutACloseButtonBesideEachFieldAndTheNextFieldsPlaceIsKept) {
  input_.FieldButtons = true;
  fields_ = {Field("CODIGO", 'A', 10)};
  auto one = Layout(1000);
  const TPlacedField& placed = one[0].Fields[0];
  // 12 pixels right of the control, centred on the 21-pixel row.
  EXPECT_EQ((TRect{464 + 12, 26 + 5, 464 + 22, 26 + 15}), *placed.CloseButton);
  // The top is that of the row, 10, not of the control at 26, since a further field would start
  // with its label.
  EXPECT_EQ((TPoint{488, 10}), one[0].NextField);  // column 1 of the first row

  fields_.push_back(Field("NOME", 'A', 10));
  auto full = Layout(1000);
  // The row is full: the next row starts below the controls (bottom 47) and the row gap of 4.
  EXPECT_EQ((TPoint{10, 47 + 4}), full[0].NextField);
  input_.FieldButtons = false;
  EXPECT_FALSE(Layout(1000)[0].Fields[0].CloseButton.has_value());
}

TEST_F(FrameLayoutTest, NarrowFrameLaysNothingOut) {
  fields_ = {Field("A", 'A', 5)};
  // 30 - 17 - 5 - 10 = -2: with no usable width the result is empty, without even a page.
  EXPECT_TRUE(Layout(30).empty());
}

// A is shown by its expression, B raises, C is disabled and D has no expression at all, so it
// keeps the default of 1.
TEST(FieldConditionsTest, RaisingVisibleExpressionHidesItsField) {
  std::vector<TFieldInfo> fields = {Field("A", 'A', 5), Field("B", 'A', 5), Field("C", 'A', 5), Field("D", 'A', 5)};
  fields[0].VisibleExpression = "ATIVOS";
  fields[1].VisibleExpression = "ERRO";
  fields[2].EnabledExpression = "FALSE";
  bool has = EvaluateFieldConditions(fields, [](const std::string& expression) {
    if (expression == "ERRO") throw std::runtime_error("Campo ERRO não encontrado");
    return expression == "ATIVOS";
  });
  EXPECT_TRUE(has);
  EXPECT_EQ(1, fields[0].ExprVisible);
  EXPECT_EQ(0, fields[1].ExprVisible);
  EXPECT_EQ(0, fields[2].Enabled);
  EXPECT_EQ(1, fields[3].Enabled);
  // The assignment replaces the list inside the call. With no expressions the evaluator is not
  // run, so its false cannot disable the field.
  EXPECT_FALSE(EvaluateFieldConditions(fields = {Field("X", 'A', 1)}, [](const std::string&) { return false; }));
}

// Several fields fit more than one rule, so the cases pin down which one wins. Kind 4 gives a
// check box for type B, a memo for text of size 0 and a check list for text of size 5.
TEST(FieldKindTest, FirstMatchingRule) {
  auto with = [](char type, int size, uint8_t kind, bool lookup = false) {
    TFieldInfo f = Field("F", type, size);
    f.Kind = kind;
    f.HasLookup = lookup;
    return f;
  };
  // A type B field that would be a check box if it had no custom editor.
  TFieldInfo custom = with('B', 0, 0);
  custom.HasCustomEditor = 1;
  // The key field alone turns this lookup from a LookupComboBox into a CheckListPopup.
  TFieldInfo keyed = with('R', 0, 0, true);
  keyed.LookupKeyField = "ID";
  struct Case {
    TFieldInfo field;
    const char* kind;
  };
  for (const Case& c : {Case{custom, "Custom"}, Case{with('B', 0, 4), "CheckBox"}, Case{with('A', 0, 9), "RTFMemo"},
                        Case{with('A', 0, 4), "Memo"}, Case{with('A', 5, 4), "CheckList"},
                        Case{with('R', 0, 4), "CheckList"}, Case{with('A', 5, 6), "CheckListPopup"},
                        Case{keyed, "CheckListPopup"}, Case{with('R', 0, 0, true), "LookupComboBox"},
                        Case{with('R', 0, 3), "GridView"}, Case{with('R', 0, 2), "RowsetView"},
                        Case{with('R', 0, 8), "SingleRowsetView"}, Case{with('A', 5, 7, true), "LookupListBox"},
                        Case{with('N', 5, 0, true), "LookupComboBox"}, Case{with('I', 0, 0), "Image"},
                        Case{with('R', 0, 1), "Rowset"}, Case{with('D', 0, 0), "DateEdit"},
                        Case{with('N', 5, 0), "Edit"}}) {
    // A screen width of 1024 is above 639, so the kind 3 case can become a GridView.
    EXPECT_EQ(c.kind, FieldKindName(c.field, 1024)) << c.kind;
  }
}

}  // namespace
}  // namespace kuv
