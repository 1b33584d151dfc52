#include "client/grids/custom_hl_grid.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/grids/floating_sub_grid.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/grids/hl_grid_inplace_edit.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "client/ui/popup_listbox.h"
#include "platform/controls/input_events.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {
namespace {

using Bench = test::TGridOverSales<>;

bool Has(const std::vector<std::string>& calls, const std::string& text) {
  return std::find(calls.begin(), calls.end(), text) != calls.end();
}

// The recorded calls that follow the first one starting with head.
std::vector<std::string> After(const std::vector<std::string>& calls, const std::string& head, size_t count) {
  auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(head, 0) == 0; });
  if (at == calls.end()) return {};
  ++at;
  return {at, at + static_cast<ptrdiff_t>(std::min<size_t>(count, static_cast<size_t>(calls.end() - at)))};
}

TEST(HLGrid, ANewGridHasItsOptionsAndOneFooterRowWithoutTheFooterOption) {
  TCustomHLGrid grid;
  EXPECT_EQ(grid.Options(), dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                                dgConfirmDelete | dgCancelOnExit);
  EXPECT_EQ(grid.FooterRows(), 1);
  grid.SetOptions(grid.Options() | dgRowSelect);  // row selection drops editing
  EXPECT_FALSE(grid.Options() & dgEditing);
  EXPECT_EQ(grid.FooterRows(), 0);
  grid.SetOptions(grid.Options() | dgFooter);
  EXPECT_EQ(grid.FooterRows(), 1);
}

// Counts its measures; a text is as wide as its characters times the
// font's points, doubled in bold.
class TCountingMeasureDC : public TRecordingDC {
 public:
  explicit TCountingMeasureDC(int& measures) : measures_(measures) {}
  TPoint TextExtent(const std::string& text) override {
    ++measures_;
    const TFontState& font = State().Font;
    return {static_cast<int>(text.size()) * font.Points * (font.Bold ? 2 : 1), kLineHeight};
  }

 private:
  int& measures_;
};

TEST(HLGrid, TextWidthsAreMeasuredOncePerFontAndTextOnTheirContext) {
  TCustomHLGrid grid;
  int measures = 0;
  grid.SetMeasureContext(std::make_unique<TCountingMeasureDC>(measures));
  TCanvasFont font;
  font.Points = 10;
  TCanvasFont bold = font;
  bold.Bold = true;
  TCanvasFont red = font;
  red.Color = clRed;  // the colour measures alike
  struct TCase {
    const TCanvasFont& Font;
    std::string Text;
    int32_t Width;
    int Measures;  // counted so far
  };
  const TCase cases[] = {{font, "abc", 30, 1}, {font, "abc", 30, 1}, {bold, "abc", 60, 2},
                         {font, "ab", 20, 3},  {red, "abc", 30, 3},  {bold, "abc", 60, 3}};
  for (const TCase& c : cases) {
    EXPECT_EQ(grid.TextWidth(c.Font, c.Text), c.Width) << c.Text;
    EXPECT_EQ(measures, c.Measures) << c.Text;
  }
  // Another context measures anew.
  int others = 0;
  grid.SetMeasureContext(std::make_unique<TCountingMeasureDC>(others));
  EXPECT_EQ(grid.TextWidth(font, "abc"), 30);
  EXPECT_EQ(others, 1);
}

TEST(HLGrid, LayoutGivesIndicatorTitlesAndRowsThatFitAboveTheFooter) {
  Bench t;
  t.Bind();
  EXPECT_EQ(t.grid.ColCount(), 4);
  EXPECT_EQ(t.grid.FixedCols(), 1);
  EXPECT_EQ(t.grid.ColWidths(0), kIndicatorWidth);
  EXPECT_EQ(t.grid.RowHeights(0), 13 + 10);  // "Wg" + 10
  EXPECT_EQ(t.grid.TitleOffset(), 1);
  // Rows of 24 from 23 down: 7 fit in 200, the 7th (to 191) reaches the footer band (from 176).
  EXPECT_EQ(t.grid.DataLink().BufferCount(), 6);
  EXPECT_EQ(t.grid.RowCount(), 7);
  t.grid.SetOptions(t.grid.Options());  // unchanged: the pinned footer row stays
  EXPECT_EQ(t.grid.FooterRows(), 1);
  t.grid.SetOptions(t.grid.Options() | dgMultiSelect);  // a change without dgFooter removes it
  EXPECT_EQ(t.grid.FooterRows(), 0);
  t.grid.SetBounds(0, 0, 400, 201);
  EXPECT_EQ(t.grid.DataLink().BufferCount(), 7);
  t.grid.SetOptions(t.grid.Options() & ~dgIndicator);
  EXPECT_EQ(t.grid.ColCount(), 3);
  EXPECT_EQ(t.grid.FixedCols(), 0);
}

TEST(HLGrid, FooterBandRecordCountAndFramedFooterTexts) {
  Bench t;
  t.Bind();
  t.grid.Columns().Items(2).SetFooterText("15");
  std::vector<std::string> calls = t.Paint();
  // The band: white darkened by 3 percent, one default row high at the bottom.
  EXPECT_TRUE(Has(calls, "FillRect 0,176,400,200 brush=16316664")) << ::testing::PrintToString(calls);
  // Cells from the fixed columns' width on; only the one with a text is framed.
  EXPECT_EQ(After(calls, "FillRect 84,177,208,200", 1), (std::vector<std::string>{"FillRect 208,177,272,200 brush=" +
                                                                                   std::to_string(clBtnFace)}));
  const std::string shadow = " brush=" + std::to_string(clBtnShadow);
  EXPECT_EQ(After(calls, "FillRect 208,177,272,200", 5),
            (std::vector<std::string>{"FillRect 209,178,271,179" + shadow, "FillRect 209,198,271,199" + shadow,
                                      "FillRect 209,178,210,199" + shadow, "FillRect 270,178,271,199" + shadow,
                                      "TextOut 258,182 \"15\" color=" + std::to_string(clWindowText) +
                                          " font=DejaVu Sans,8"}));  // right-aligned: a number
  EXPECT_TRUE(Has(calls, "FillRect 272,177,400,200 brush=" + std::to_string(clBtnFace)));
  // The record count at (3, H - R + 4).
  bool count = std::any_of(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.find("3,180") != std::string::npos && c.find("\"10\"") != std::string::npos; });
  EXPECT_TRUE(count) << ::testing::PrintToString(calls);
}

TEST(HLGrid, IndicatorImagesFollowTheRecordsState) {
  Bench t;
  t.Bind();
  t.grid.SetOptions(t.grid.Options() | dgMultiSelect);
  // Indicator cells of rows 1 and 2 (raised: filled inset by one pixel).
  auto image = [&](int32_t row) {
    std::string fill = "FillRect 0," + std::to_string(23 + 24 * (row - 1)) + ",19,";
    std::vector<std::string> next = After(t.Paint(), fill, 1);
    return next.empty() ? std::string() : next[0].substr(0, next[0].find(' ', next[0].find(' ') + 1));
  };
  // Images of 10 x 10, 2 pixels in from the right edge (19), centred in rows of 23.
  EXPECT_EQ(image(1), "Polygon 9,30");  // the arrow
  EXPECT_EQ(image(2), "FillRect 0,47,19,48");  // no image: the raised frame's top edge follows
  t.view.Edit();
  EXPECT_EQ(image(1), "Line 10,30");  // the I-beam
  t.view.Cancel();
  t.view.Insert();
  EXPECT_EQ(image(1), "Line 12,30");  // the asterisk
  t.view.Cancel();
  t.grid.SelectedRows().SetCurrentRowSelected(true);
  t.view.Next();
  t.grid.SelectedRows().SetCurrentRowSelected(true);
  EXPECT_EQ(image(1), "Ellipse 10,32,14,36");  // selected
  EXPECT_EQ(image(2), "Polygon 12,54");        // selected and current: arrow and dot
}

TEST(HLGrid, TheEditorIsInsetInItsCellByColumn) {
  Bench t;
  t.Bind();
  struct TCase {
    int32_t index;
    TRect bounds;
  };
  for (TCase c : {TCase{0, {25, 26, 82, 45}}, TCase{1, {87, 26, 208, 45}}, TCase{2, {211, 26, 270, 45}}}) {
    t.grid.SetSelectedIndex(c.index);
    t.grid.ShowEditor();
    ASSERT_TRUE(t.grid.InplaceEditor());
    EXPECT_EQ(t.grid.InplaceEditor()->BoundsRect(), c.bounds) << c.index;
  }
}

TEST(HLGrid, ANestedDatasetFieldFloatsOneSubGridOfItsRows) {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView orders;
  orders.ObjectView = true;  // the items field is a nested dataset
  orders.SetClientRecordset(test::Orders().release());
  orders.Open();
  TDataSet& items = *orders.FieldByName("ITENS").NestedDataSet;
  auto showAll = [](TDataSet& dataSet) {
    for (int32_t i = 0; i < dataSet.FieldCount(); ++i) dataSet.Fields(i).Visible = true;
  };
  items.Open();
  showAll(items);
  TDataSource source;
  source.SetDataSet(&orders);
  TWinControl form;
  form.SetBounds(100, 50, 500, 300);
  TCustomHLGrid grid;
  grid.SetMeasureContext(std::make_unique<TRecordingDC>());
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 400, 200);
  form.HandleNeeded();
  grid.SetDataSource(&source);

  grid.ShowPopupEditor(grid.Columns().Items(0));  // not a nested dataset: nothing
  EXPECT_TRUE(grid.FloatingSubGrids().empty());
  grid.SetSelectedIndex(1);
  grid.EditButtonClick();  // without a handler: the popup editor of the current column
  ASSERT_EQ(grid.FloatingSubGrids().size(), 1u);
  TFloatingSubGrid& floating = *grid.FloatingSubGrids()[0];
  TCustomHLGrid& sub = floating.Grid();
  EXPECT_EQ(sub.DataLink().DataSet(), &items);
  EXPECT_EQ(sub.Columns().Count(), 2);
  EXPECT_TRUE(floating.Window().Visible());
  EXPECT_TRUE(sub.Focused());
  // At the current cell's bottom right on the screen, as wide as its columns, a quarter of the screen high.
  const TRect cell = grid.CellRect(grid.Col(), grid.Row());
  EXPECT_EQ(floating.Window().BoundsRect().Left, 100 + cell.Right);
  EXPECT_EQ(floating.Window().BoundsRect().Top, 50 + cell.Bottom);
  EXPECT_EQ(floating.Window().Width(), sub.CellRect(sub.ColCount() - 1, 0).Right);
  EXPECT_EQ(floating.Window().Height(), Screen().Height / 4);

  grid.ShowPopupEditor(grid.Columns().Items(1), TPoint{0, 0});  // the same nested rows: the same one
  EXPECT_EQ(grid.FloatingSubGrids().size(), 1u);
  orders.Close();  // the link's activity changed: floating sub-grids go
  EXPECT_TRUE(grid.FloatingSubGrids().empty());

  // Columns wider than half the screen: a quarter of the screen wide, at the point given.
  const TScreenInfo saved = Screen();
  Screen().Width = 200;
  orders.Open();
  orders.FieldByName("ITENS").NestedDataSet->Open();
  showAll(*orders.FieldByName("ITENS").NestedDataSet);
  grid.ShowPopupEditor(grid.Columns().Items(1), TPoint{7, 9});
  ASSERT_EQ(grid.FloatingSubGrids().size(), 1u);
  EXPECT_EQ(grid.FloatingSubGrids()[0]->Window().BoundsRect(), (TRect{7, 9, 7 + 50, 9 + Screen().Height / 4}));
  Screen() = saved;
}

int32_t g_answer = mrOk;
std::string g_question;
int32_t AnswerDialog(const std::string& text, TMsgDlgType, uint32_t, int32_t) {
  g_question = text;
  return g_answer;
}

TEST(HLGrid, CtrlDeleteAsksAndDeletesTheSelectedRowsOnOk) {
  for (int32_t answer : {mrOk, 2 /* cancel */}) {
    Bench t;
    t.Bind();
    t.grid.SetOptions(t.grid.Options() | dgMultiSelect);
    for (int32_t recNo : {2, 4, 6}) {
      t.view.SetRecNo(recNo);
      t.grid.SelectedRows().SetCurrentRowSelected(true);
    }
    g_answer = answer;
    auto saved = MessageDlgRoutine().Exchange(&AnswerDialog);
    KeyDown(t.form, VK_DELETE, ssCtrl);
    MessageDlgRoutine().Exchange(saved);
    EXPECT_EQ(g_question, "Delete all selected records?");
    std::vector<int32_t> left;
    for (t.view.First(); !t.view.Eof(); t.view.Next()) left.push_back(t.Venda());
    if (answer == mrOk)
      EXPECT_EQ(left, (std::vector<int32_t>{1, 3, 5, 7, 8, 9, 10}));
    else
      EXPECT_EQ(left.size(), 10u);
  }
}

TEST(HLGrid, DownOnAnUntouchedInsertCancelsItAndMovesTheFocusOn) {
  Bench t;
  t.Bind();
  t.view.SetRecNo(3);
  KeyDown(t.form, VK_INSERT);
  EXPECT_EQ(t.view.State(), TDataSetState::dsInsert);
  KeyDown(t.form, VK_DOWN);
  EXPECT_EQ(t.view.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.view.RecordCount(), 10);
  EXPECT_TRUE(t.next.Focused());
  // Down on the last record appends one.
  t.grid.SetFocus();
  t.view.Last();
  KeyDown(t.form, VK_DOWN);
  EXPECT_EQ(t.view.State(), TDataSetState::dsInsert);
}

TEST(HLGrid, AShiftSelectionThereAndBackKeepsTheAnchor) {
  Bench t;
  t.Bind();
  t.grid.SetOptions(t.grid.Options() | dgMultiSelect);
  t.view.SetRecNo(3);
  KeyDown(t.form, VK_DOWN, ssShift);
  KeyDown(t.form, VK_DOWN, ssShift);
  EXPECT_EQ(t.grid.SelectedRows().Count(), 3);
  KeyDown(t.form, VK_UP, ssShift);
  KeyDown(t.form, VK_UP, ssShift);
  EXPECT_EQ(t.Venda(), 3);
  ASSERT_EQ(t.grid.SelectedRows().Count(), 1);
  EXPECT_TRUE(t.grid.SelectedRows().CurrentRowSelected());
  KeyDown(t.form, VK_DOWN);  // without Shift the selection goes
  EXPECT_EQ(t.grid.SelectedRows().Count(), 0);
}

TEST(HLGrid, APickListOfThirtyItemsShowsTwenty) {
  Bench t;
  t.grid.Columns().SetState(TColumnsState::csCustomized);
  t.Bind();
  TColumn& produto = t.grid.Columns().Items(1);
  for (int32_t i = 0; i < 30; ++i) produto.PickList().push_back("item " + std::to_string(i));
  t.grid.SetSelectedIndex(1);
  t.grid.ShowEditor();
  auto& editor = static_cast<THLGridInplaceEdit&>(*t.grid.InplaceEditor());
  EXPECT_EQ(editor.EditStyle(), THLEditStyle::esPickList);
  editor.DropDown();
  ASSERT_TRUE(editor.ListVisible());
  EXPECT_EQ(editor.ActiveList()->Height(), 20 * 11 + 4);
  editor.ActiveList()->SetItemIndex(4);
  editor.CloseUp(true);
  EXPECT_EQ(t.view.FieldByName("PRODUTO").AsString(), "item 4");
  EXPECT_EQ(t.view.State(), TDataSetState::dsEdit);
}

// Orders (VENDA, CLIENTE) with a lookup of the customer's name through a
// view of customers (CLIENTE, SIGLA, NOME) kept in neither name's order.
struct TLookupBench {
  TkuvMethodView names;
  Bench t;
  TField* nome = nullptr;
  std::vector<std::string> messages;
  TMessageDlgProc saved;
  static inline TLookupBench* current = nullptr;

  explicit TLookupBench(const std::string& codeColumn) {
    names.SetClientRecordset(test::Table({{"CLIENTE", 'N', 10}, {"SIGLA", 'A', 5}, {"NOME", 'A', 20}},
                                         {{Variant(3), Variant("M"), Variant("Caio")},
                                          {Variant(1), Variant("Z"), Variant("Ana")},
                                          {Variant(2), Variant("A"), Variant("Bia")}})
                                 .release());
    names.Open();
    t.view.Close();
    t.view.AddField(std::make_unique<TField>(t.view, "CLIENTE", TFieldType::ftInteger, 0, TFieldKind::fkData));
    nome = &t.view.AddField(
        std::make_unique<TField>(t.view, "NOME_CLIENTE", TFieldType::ftString, 20, TFieldKind::fkLookup));
    nome->LookupDataSet = &names;
    nome->KeyFields = "CLIENTE";
    nome->LookupKeyFields = "CLIENTE";
    nome->LookupResultField = "NOME";
    t.view.SetClientRecordset(
        test::Table({{"CLIENTE", 'N', 10}}, {{Variant(1)}, {Variant(3)}}).release());
    t.view.Open();
    TColumn& column = t.grid.Columns().Add();
    column.SetFieldName("NOME_CLIENTE");
    column.Title().SetCaption("Cliente");
    column.ColumnCode = codeColumn;
    t.Bind();
    current = this;
    saved = MessageDlgRoutine().Exchange(&Record);
  }
  ~TLookupBench() { MessageDlgRoutine().Exchange(saved); }
  static int32_t Record(const std::string& text, TMsgDlgType, uint32_t, int32_t) {
    current->messages.push_back(text);
    return mrOk;
  }
  int32_t FirstName() {
    names.First();
    return names.FieldByName("CLIENTE").AsInteger();
  }
};

TEST(HLGrid, F3SwitchesTheSearchFieldAndSortsTheLookupViewEachTime) {
  TLookupBench b("SIGLA");
  EXPECT_EQ(b.nome->DisplayText(), "Ana");
  KeyDown(b.t.form, VK_F3);
  auto& editor = static_cast<THLGridInplaceEdit&>(*b.t.grid.InplaceEditor());
  EXPECT_EQ(editor.EditStyle(), THLEditStyle::esDataList);
  EXPECT_EQ(editor.ListFields(), "SIGLA;NOME");
  EXPECT_EQ(b.t.grid.Columns().Items(0).SearchColumn, "NOME");
  EXPECT_EQ(b.FirstName(), 1);  // sorted by name: Ana
  KeyDown(b.t.form, VK_F3);
  EXPECT_EQ(b.t.grid.Columns().Items(0).SearchColumn, "SIGLA");
  EXPECT_EQ(b.FirstName(), 2);  // sorted by code: A
  EXPECT_EQ(b.messages, (std::vector<std::string>{"Procurando por campo Nome na coluna Cliente",
                                                  "Procurando por campo Sigla na coluna Cliente"}));
}

TEST(HLGrid, F3WithoutACodeColumnOnlySetsTheListField) {
  TLookupBench b("");
  KeyDown(b.t.form, VK_F3);
  auto& editor = static_cast<THLGridInplaceEdit&>(*b.t.grid.InplaceEditor());
  EXPECT_EQ(editor.ListFields(), "NOME");
  EXPECT_EQ(b.t.grid.Columns().Items(0).SearchColumn, "");
  EXPECT_TRUE(b.messages.empty());
}

TEST(HLGrid, TypingTheOnlyFoundValueCompletesItAndSetsTheKeyAtOnce) {
  TLookupBench b("SIGLA");
  TypeChar(b.t.form, 'A');
  auto& editor = *b.t.grid.InplaceEditor();
  // The typed text is the whole value: the key is set at once, and the
  // editor shows the lookup's new display value.
  EXPECT_EQ(b.t.view.FieldByName("CLIENTE").AsInteger(), 2);
  EXPECT_EQ(b.nome->DisplayText(), "Bia");
  EXPECT_EQ(editor.Text(), "Bia");
  // A lookup list of the three customers, the current one selected.
  static_cast<THLGridInplaceEdit&>(editor).DropDown();
  TPopupListbox& list = *static_cast<THLGridInplaceEdit&>(editor).ActiveList();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(list.ItemIndex()), "A Bia");
}

}  // namespace
}  // namespace kuv
