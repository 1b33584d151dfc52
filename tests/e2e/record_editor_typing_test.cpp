// What a user types into the record editor reaches the host's database:
// the quote form (a method frame over quillomar.orcamentos.Lista) with its
// items' editor, driven by the mouse and keys alone; the quote is saved by
// the frame's post and quillomar.orcamentos.Grava, and its items are read
// back from ORCAMENTO with SQL. A picture of the form after each step goes
// to the artifacts folder (record-editor-typing/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "client/grids/hl_grid_inplace_edit.h"
#include "client/grids/record_editor.h"
#include "client/grids/record_editor_dialog.h"
#include "client/grids/grid_frame.h"
#include "client/lookups/method_filter.h"
#include "client/methodframe/frame_client.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/ui/button_inplace_edit.h"
#include "client/ui/db_date_edit.h"
#include "client/ui/popup_listbox.h"
#include "platform/controls/form.h"
#include "platform/controls/inplace_edit.h"
#include "platform/controls/input_events.h"
#include "platform/controls/modal_form.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"
#include "platform/text/cp1252.h"
#include "platform/values/display_locale.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

class RecordEditorTyping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    RegisterStandardFrameControls();
  }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
};

// ---- a user's keys and mouse ----------------------------------------------------------------

// Letters and digits as the keyboard types them, capitals with Shift.
void Type(TWinControl& top, const std::string& text) {
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      PressKey(top, uint16_t(std::toupper(static_cast<unsigned char>(c))), std::isupper(static_cast<unsigned char>(c)) ? ssShift : 0);
    else
      TypeChar(top, c);
  }
}

// Enter and Escape as the system delivers them: the key, then its character.
void PressWithChar(TWinControl& top, uint16_t key, char ch) {
  KeyDown(top, key);
  TypeChar(top, ch);
  KeyUp(top, key);
}
void Enter(TWinControl& top) { PressWithChar(top, VK_RETURN, '\r'); }
void Escape(TWinControl& top) { PressWithChar(top, VK_ESCAPE, char(VK_ESCAPE)); }

// A click at a point of control, given in its own client coordinates.
void ClickAt(TWinControl& top, TControl& control, TPoint at) {
  MouseClick(top, top.ScreenToClient(control.ClientToScreen(at)));
}
void ClickCenter(TWinControl& top, TControl& control) { ClickAt(top, control, {control.Width() / 2, control.Height() / 2}); }
// A click on a link of the modal editor: 0 OK, 1 Cancelar.
void ClickLink(TRecordEditorDialog& dialog, int link) {
  const TRect r = dialog.Links().Links().GetLink(link)->Rect;
  ClickAt(dialog, dialog.Links(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// A click on the cell of a grid column (by field name) in the data row (1-based).
void ClickCell(TWinControl& top, TDBGridEx& grid, const std::string& field, int32_t row) {
  const int32_t col = grid.DataToRawColumn(grid.Columns().IndexOfField(field));
  const TRect r = grid.CellRect(col, grid.TitleOffset() + row - 1);
  ASSERT_FALSE(IsRectEmpty(r)) << field << " is not in view";
  ClickAt(top, grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// The message a user's step is refused with; empty when it was taken.
std::string Refusal(const std::function<void()>& step) {
  try {
    step();
  } catch (const Exception& e) {
    return e.what();
  }
  return {};
}

// The footer under a grid column (by field name).
std::string Footer(TDBGridEx& grid, const std::string& field) {
  return grid.Columns().Items(grid.Columns().IndexOfField(field)).FooterText();
}

// The whole numbers' sum as the footer writes it.
std::string SumText(const std::vector<std::string>& values) {
  long sum = 0;
  for (const std::string& value : values) sum += std::stol(value);
  return std::to_string(sum);
}

void Snap(TWinControl& shown, const std::string& name) {
  const std::string folder = std::string(KUV_ARTIFACTS_FOLDER) + "/record-editor-typing";
  std::filesystem::create_directories(folder);
  shown.HandleNeeded();
  TCairoDC dc(shown.Width(), shown.Height());
  shown.PaintTo(dc, 0, 0);
  dc.SavePng(folder + "/" + name + ".png");
}

// ---- the quote and the host --------------------------------------------------------------------

// The values of one field of a quote's nested rows, as the host's database holds them.
std::vector<std::string> Stored(int quote, const std::string& record, const std::string& type, const std::string& field) {
  const std::vector<std::string> blobs = test::TSalesHost::Column("select " + record + " from ORCAMENTO where ORCAMENTO = " +
                                                                  std::to_string(quote));
  TkuvRecordset rows;
  rows.SetDefinitionName(type);
  rows.SetAsString(blobs.at(0));
  std::vector<std::string> values;
  for (rows.First(); !rows.Eof(); rows.Next()) values.push_back(rows.GetValue(field).ToString());
  return values;
}
std::vector<std::string> StoredItems(int quote, const std::string& field) {
  return Stored(quote, "ITENS", "quillomar.orcamentos.Item", field);
}

// The quotes on one of them, and its saving through Grava.
struct TQuoteList {
  TkuvMethodView List;
  TDataSource Source;
  explicit TQuoteList(int quote) {
    List.Server = test::TSalesHost::Address();
    List.SetTransaction("quillomar.orcamentos.Lista");
    List.Open();
    for (int q = 1; q < quote; ++q) List.Next();
    Source.SetDataSet(&List);
  }
  void Grava() {
    const std::string names[] = {"ORCAMENTO", "CLIENTE", "ITENS", "GRADE", "DISPONIVEL"};
    std::vector<Variant> values;
    for (const std::string& name : names) values.push_back(List.FieldByName(name).AsVariant());
    KuvCall("quillomar.orcamentos.Grava", names, values, test::TSalesHost::Address());
  }
};

// The quote form: a frame over the quotes on one quote, the nested record
// field shown as a grid of the record editor beside the quote's fields.
struct TQuoteForm {
  TQuoteList Quote;
  TkuvMethodView& List;
  TForm Form;
  TkuvMethodFrame Frame;

  // Roomy: the editor made taller than the frame makes it, for every row and the detail frame.
  explicit TQuoteForm(int quote, const std::string& record = "ITENS", bool roomy = true)
      : Quote(quote), List(Quote.List) {
    Form.SetBounds(0, 0, 1100, 760);
    Form.Show();
    Frame.SetParent(&Form);
    Frame.SetAlign(TAlign::alClient);
    Frame.SetViewType(TViewType::vtFields);
    Frame.OnGetFieldInfo = [record](TCustomMethodFrame&, TFieldInfo& info) {
      if (info.Name == record) info.Kind = 3;  // a grid in the frame
    };
    Frame.SetMethodView(&List);
    TRecordEditor& editor = Editor(record);
    if (roomy) editor.SetBounds(editor.Left(), editor.Top(), editor.Width(), 560);
    Form.HandleNeeded();  // the windows exist, as on a screen: the grids buffer their rows
  }
  ~TQuoteForm() { Frame.SetMethodView(nullptr); }
  TControl& Control(const std::string& name) {
    for (int i = 0; i < Frame.FieldInfoCount(); ++i)
      if (Frame.FieldInfoAt(i).Name == name) return *Frame.FieldControl(i);
    throw Exception("no control for " + name);
  }
  TRecordEditor& Editor(const std::string& record = "ITENS") { return dynamic_cast<TRecordEditor&>(Control(record)); }
  TDBGridEx& Grid() { return Editor().Grid(); }
  bool CellEditorFocused() { return Grid().InplaceEditor() && Grid().InplaceEditor()->Focused(); }
  bool CellEditorShows(const std::string& text) {
    TInplaceEdit* editor = Grid().InplaceEditor();
    return Grid().EditorMode() && editor && editor->Visible() && editor->Text() == text;
  }
  // The parent's post, then the quote saved through Grava.
  void Save() {
    Frame.Post();
    Quote.Grava();
  }
  // Escape undoes what is typed, a click on Cliente leaves the grid, and the quote is saved.
  void UndoAndSave() {
    Escape(Form);
    ClickCenter(Form, Control("CLIENTE"));
    Save();
  }
};

// What a user must see of a record editor: its grid's data row, and each
// field of the detail frame, a memo two lines high; a field may lie below
// the frame's view, which then scrolls to it.
void ExpectEverythingShown(TRecordEditor& editor, const std::string& shot) {
  TDBGridEx& grid = editor.Grid();
  const TRect row = grid.CellRect(grid.DataToRawColumn(0), grid.TitleOffset());
  EXPECT_FALSE(IsRectEmpty(row)) << shot << ": no data row in a grid " << grid.Height() << " px high";
  EXPECT_EQ(row.Height(), grid.RowHeights(grid.TitleOffset())) << shot << ": the data row is cut";
  EXPECT_LE(row.Bottom, grid.Height() - grid.FooterRows() * grid.DefaultRowHeight()) << shot << ": under the footer";
  if (TkuvMethodFrame* detail = editor.DetailFrame()) {
    EXPECT_GT(detail->Height(), 0) << shot;
    for (int i = 0; i < detail->FieldInfoCount(); ++i) {
      TControl* control = detail->FieldControl(i);
      if (!control || !control->Visible()) continue;
      EXPECT_GT(control->Height(), 0) << shot << ": " << detail->FieldInfoAt(i).Name;
      TFrameClient& page = *detail->CurrentPage();  // scrolls down to the field
      EXPECT_GE(page.VertScrollBar().Range, page.VertScrollBar().Position + control->Top() + control->Height()) << shot;
    }
  }
  Snap(*editor.Parent(), shot);
}

// Whether all of control lies in the client area of every window around it.
bool InSight(TControl& control) {
  const TPoint at = control.ClientToScreen({0, 0});
  for (TWinControl* p = control.Parent(); p; p = p->Parent()) {
    const TPoint client = p->ClientToScreen({0, 0});
    const TRect r = p->ClientRect();
    if (at.X < client.X || at.Y < client.Y || at.X + control.Width() > client.X + r.Width() ||
        at.Y + control.Height() > client.Y + r.Height())
      return false;
  }
  return true;
}

// The quote form's items at 400 px and at the height the frame gives them,
// and the modal editor over a quote on a 1280 px screen: a data row, the
// detail frame and its memo in view, and over the grade every column of
// its matrix.
TEST_F(RecordEditorTyping, EveryPartOfTheEditorIsShown) {
  {
    TQuoteForm q(1);
    TRecordEditor& editor = q.Editor();
    editor.SetBounds(editor.Left(), editor.Top(), editor.Width(), 400);
    ExpectEverythingShown(editor, "24-editor-at-400");
  }
  {
    TQuoteForm q(1, "ITENS", false);
    TRecordEditor& editor = q.Editor();
    ExpectEverythingShown(editor, "30-editor-at-the-frames-height");
    EXPECT_TRUE(InSight(editor));
    editor.SetBounds(editor.Left(), editor.Top(), editor.Width(), editor.LeastHeight());
    ExpectEverythingShown(editor, "33-editor-at-its-least-height");
  }
  const TScreenInfo screen = Screen();
  Screen().Width = 1280;
  Screen().Height = 1024;
  TQuoteList quotes(2);
  int shown = 0;
  SetModalUser([&](TCustomForm& form) {
    ExpectEverythingShown(dynamic_cast<TRecordEditorDialog&>(form).Editor(), "25-modal-editor");
    ++shown;
    Escape(form);
  });
  TRecordEditorDialog dialog;
  dialog.EditModal(quotes.Source, "ITENS");
  EXPECT_EQ(shown, 1);

  // Over the grade the dialog is as wide as the row grid and the matrix beside it.
  SetModalUser([&](TCustomForm& form) {
    TRecordEditor& editor = dynamic_cast<TRecordEditorDialog&>(form).Editor();
    ExpectEverythingShown(editor, "26-modal-grade");
    TPalGrid& matrix = *editor.CrossTab().Grid();
    for (int32_t c = 0; c < matrix.ColCount(); ++c) {
      const TRect cell = matrix.CellRect(c, 1);
      EXPECT_FALSE(IsRectEmpty(cell)) << "column " << c;
      EXPECT_LE(cell.Right, matrix.ClientRect().Width()) << "column " << c;
    }
    ++shown;
    Escape(form);
  });
  TRecordEditorDialog grade;
  grade.EditModal(quotes.Source, "GRADE");
  SetModalUser(nullptr);
  Screen() = screen;
  EXPECT_EQ(shown, 2);
}

// Typed into a cell, the quantity is in the row as soon as another window
// is clicked while the cell's editor is open, and in the quote when the
// focus leaves for another control of the quote.
TEST_F(RecordEditorTyping, ATypedQuantityGoesInWhenAnotherWindowOrControlIsClicked) {
  TQuoteForm q(1);
  TForm other;
  other.SetBounds(1120, 0, 200, 120);
  other.Show();
  ClickCell(q.Form, q.Grid(), "QUANTIDADE", 1);
  ASSERT_TRUE(q.Form.Active());
  Type(q.Form, "8");
  ASSERT_TRUE(q.CellEditorShows("8"));
  Snap(q.Form, "01-typed-8");
  MouseClick(other, {20, 20});
  ASSERT_TRUE(other.Active());
  EXPECT_EQ(q.Editor().RecordView().FieldByName("QUANTIDADE").AsString(), "8");
  ClickCenter(q.Form, q.Control("CLIENTE"));
  EXPECT_FALSE(q.Grid().Focused() || q.CellEditorFocused());
  EXPECT_EQ(q.Editor().RecordView().FieldByName("QUANTIDADE").AsString(), "8");
  Snap(q.Form, "02-left-for-cliente");
  q.Save();
  EXPECT_EQ(StoredItems(1, "QUANTIDADE").at(0), "8");
}

// Enter writes the cell and closes its editor; Escape undoes a cell's text;
// the parent's post takes what a still open cell holds, and so does a
// frame's CM_EXIT to the control with the focus.
TEST_F(RecordEditorTyping, EnterWritesEscapeUndoesAndThePostTakesAnOpenCell) {
  TQuoteForm q(1);
  TkuvRecordView& items = q.Editor().RecordView();
  ClickCell(q.Form, q.Grid(), "QUANTIDADE", 2);
  Type(q.Form, "12");
  Enter(q.Form);
  EXPECT_FALSE(q.Grid().EditorMode());
  EXPECT_TRUE(q.Grid().Focused()) << "the grid keeps the focus";
  EXPECT_EQ(items.FieldByName("QUANTIDADE").AsString(), "12");
  Snap(q.Form, "03-enter-wrote-12");

  Type(q.Form, "99");
  ASSERT_TRUE(q.CellEditorShows("99"));
  Escape(q.Form);
  EXPECT_EQ(items.FieldByName("QUANTIDADE").AsString(), "12");
  EXPECT_FALSE(q.Grid().EditorMode());
  Snap(q.Form, "04-escape-undid-99");

  ClickCell(q.Form, q.Grid(), "CATEGORIA", 2);
  Type(q.Form, "Feira");
  q.Form.ActiveControl()->Perform(CM_EXIT);  // what a frame's lookup button sends
  EXPECT_EQ(items.FieldByName("CATEGORIA").AsString(), "Feira");
  Type(q.Form, "Loja");  // after what the cell holds
  ASSERT_TRUE(q.CellEditorShows("FeiraLoja"));
  Snap(q.Form, "05-open-cell-before-the-post");
  q.Save();  // the cell's editor is still open
  EXPECT_EQ(StoredItems(1, "QUANTIDADE").at(1), "12");
  EXPECT_EQ(StoredItems(1, "CATEGORIA").at(1), "FeiraLoja");
}

// The footer follows each committed cell, before the row is posted: Enter
// on one row, Tab on another, and a click on a third.
TEST_F(RecordEditorTyping, TheFooterFollowsEveryCommittedCell) {
  TQuoteForm q(1);
  std::vector<std::string> rows = StoredItems(1, "QUANTIDADE");
  ASSERT_EQ(rows.size(), 3u);
  struct TStep {
    int32_t Row;
    std::string Typed;
    std::function<void(TQuoteForm&)> Commit;
  };
  const TStep steps[] = {
      {2, "20", [](TQuoteForm& f) { Enter(f.Form); }},
      {1, "7", [](TQuoteForm& f) { PressKey(f.Form, VK_TAB); }},
      {3, "15", [](TQuoteForm& f) { ClickCell(f.Form, f.Grid(), "CATEGORIA", 3); }},
  };
  for (const TStep& step : steps) {
    ClickCell(q.Form, q.Grid(), "QUANTIDADE", step.Row);
    Type(q.Form, step.Typed);
    step.Commit(q);
    rows[static_cast<size_t>(step.Row - 1)] = step.Typed;
    EXPECT_EQ(Footer(q.Grid(), "QUANTIDADE"), SumText(rows)) << step.Typed;
    Snap(q.Form, "15-footer-after-" + step.Typed);
  }
  q.Save();
  EXPECT_EQ(StoredItems(1, "QUANTIDADE"), rows);
}

// Preço takes typing on a row whose quantity is above 0: the rule reads the
// row the user is on, again after each committed cell.
TEST_F(RecordEditorTyping, APriceIsEditableOnRowsWithAQuantity) {
  TQuoteForm q(1);
  std::vector<std::string> prices = StoredItems(1, "PRECO");
  ClickCell(q.Form, q.Grid(), "PRECO", 1);
  Type(q.Form, "25");
  ASSERT_TRUE(q.CellEditorShows("25")) << "the first row has a quantity";
  Enter(q.Form);
  prices[0] = "25";

  ClickCell(q.Form, q.Grid(), "QUANTIDADE", 2);
  Type(q.Form, "0");
  Enter(q.Form);
  ClickCell(q.Form, q.Grid(), "PRECO", 2);
  Type(q.Form, "5");
  EXPECT_FALSE(q.Grid().EditorMode()) << "no quantity, no price";
  Snap(q.Form, "16-no-quantity-no-price");

  ClickCell(q.Form, q.Grid(), "QUANTIDADE", 2);
  Type(q.Form, "4");
  PressKey(q.Form, VK_TAB);  // on to Preço, open for typing
  EXPECT_EQ(q.Grid().SelectedField()->FieldName(), "PRECO");
  ASSERT_TRUE(q.Grid().EditorMode());
  PressKey(q.Form, VK_END);  // the price it held erased
  for (size_t i = q.Grid().InplaceEditor()->Text().size(); i > 0; --i) PressWithChar(q.Form, VK_BACK, '\b');
  Type(q.Form, "6");
  ASSERT_TRUE(q.CellEditorShows("6"));
  Snap(q.Form, "17-price-typed-after-quantity");
  Enter(q.Form);
  prices[1] = "6";
  q.Save();
  EXPECT_EQ(StoredItems(1, "PRECO"), prices);
  EXPECT_EQ(StoredItems(1, "QUANTIDADE").at(1), "4");
}

// A value its field refuses keeps the cell's editor open with the field's
// message, and nothing reaches the quote.
TEST_F(RecordEditorTyping, ARefusedValueKeepsItsEditorAndWritesNothing) {
  TQuoteForm q(1);
  const std::vector<std::string> before = StoredItems(1, "QUANTIDADE");
  const std::string quote = q.List.FieldByName("ITENS").AsString();
  ClickCell(q.Form, q.Grid(), "QUANTIDADE", 3);
  Type(q.Form, "5-");
  EXPECT_EQ(Refusal([&] { ClickCenter(q.Form, q.Control("CLIENTE")); }),
            std::string("Valor inválido para Quantidade: '5-' não é um número inteiro"_w));
  EXPECT_TRUE(q.CellEditorShows("5-"));
  EXPECT_TRUE(q.CellEditorFocused());
  EXPECT_EQ(q.List.FieldByName("ITENS").AsString(), quote);
  Snap(q.Form, "06-refused-5-");
  q.UndoAndSave();
  EXPECT_EQ(StoredItems(1, "QUANTIDADE"), before);
}

// A price typed as the grid shows numbers ("12,5") is taken; one that no
// form reads is refused with a text naming the field, and stays typed.
TEST_F(RecordEditorTyping, APriceIsTypedAsTheGridShowsNumbers) {
  ASSERT_EQ(DisplaySeparators().Decimal, ',') << "the host's locale shows decimal commas";
  TQuoteForm q(1);
  std::vector<std::string> prices = StoredItems(1, "PRECO");
  ClickCell(q.Form, q.Grid(), "PRECO", 1);
  Type(q.Form, "12,5");
  Enter(q.Form);
  prices[0] = "12.5";
  ClickCell(q.Form, q.Grid(), "PRECO", 3);
  Type(q.Form, "12,5x");
  EXPECT_EQ(Refusal([&] { ClickCenter(q.Form, q.Control("CLIENTE")); }),
            std::string("Valor inválido para Preço: '12,5x' não é um número"_w));
  EXPECT_TRUE(q.CellEditorShows("12,5x"));
  Snap(q.Form, "18-price-refused");
  q.UndoAndSave();
  EXPECT_EQ(StoredItems(1, "PRECO"), prices);
}

// A new row left without its price, which the title marks required, is not
// posted: the text names the field, and the quote keeps its rows.
TEST_F(RecordEditorTyping, ARequiredFieldLeftEmptyStopsThePost) {
  TQuoteForm q(1);
  const std::vector<std::string> before = StoredItems(1, "QUANTIDADE");
  ClickCell(q.Form, q.Grid(), "QUANTIDADE", static_cast<int32_t>(before.size()) + 1);  // the offered empty row
  Type(q.Form, "2");
  Enter(q.Form);
  EXPECT_EQ(Refusal([&] { PressKey(q.Form, VK_UP); }), std::string("Field 'Preço' must have a value"_w));
  Snap(q.Form, "22-required-price");
  q.UndoAndSave();
  EXPECT_EQ(StoredItems(1, "QUANTIDADE"), before);
}

// Typing the start of a product's name into the Substituto cell looks it
// up when the cell is left: the row takes the product found.
TEST_F(RecordEditorTyping, ALookupCellTakesTheProductItsTextFinds) {
  TQuoteForm q(1);
  ClickCell(q.Form, q.Grid(), "LookupSUBSTITUTO", 1);
  Type(q.Form, "Bolo");
  ASSERT_TRUE(q.CellEditorShows("Bolo"));
  Snap(q.Form, "07-lookup-typed");
  ClickCenter(q.Form, q.Control("CLIENTE"));
  Snap(q.Form, "08-lookup-found");
  q.Save();
  EXPECT_EQ(StoredItems(1, "SUBSTITUTO").at(0), "6");  // Bolo de fubá
}

// A click on an item of the open list of Unidade chooses it: the list, open
// above the form, takes the click that lands on it.
TEST_F(RecordEditorTyping, AClickOnAnItemOfAnOpenListChoosesIt) {
  TQuoteForm q(1);
  ClickCell(q.Form, q.Grid(), "LookupUNIDADE", 3);  // Caixa
  PressKey(q.Form, VK_F2);    // the cell's editor
  PressKey(q.Form, VK_DOWN);  // opens its list
  auto* cell = dynamic_cast<THLGridInplaceEdit*>(q.Grid().InplaceEditor());
  ASSERT_TRUE(cell && cell->ListVisible() && cell->ActiveList());
  TPopupListbox& list = *cell->ActiveList();
  ASSERT_EQ(list.Items(0), "Unidade");
  Snap(list, "20-open-list");
  ClickAt(q.Form, list, {list.Width() / 2, list.ItemHeight() / 2 + 2});
  EXPECT_FALSE(cell->ListVisible());
  EXPECT_EQ(q.Editor().RecordView().FieldByName("UNIDADE").AsString(), "UN");
  Snap(q.Form, "21-list-item-chosen");
  q.Save();
  EXPECT_EQ(StoredItems(1, "UNIDADE").at(2), "UN");
}

// A text that finds several products shows their list once; the product
// chosen there is the row's.
TEST_F(RecordEditorTyping, ALookupShowsItsResultListOnce) {
  TQuoteForm q(1);
  int shown = 0;
  SetModalUser([&](TCustomForm& form) {
    ++shown;
    Snap(form, "23-lookup-results");
    Enter(form);  // the list's current row
  });
  ClickCell(q.Form, q.Grid(), "LookupSUBSTITUTO", 1);
  Type(q.Form, "A");
  PressKey(q.Form, VK_TAB);
  SetModalUser(nullptr);
  EXPECT_EQ(shown, 1);
  const std::string chosen = q.Editor().RecordView().FieldByName("SUBSTITUTO").AsString();
  EXPECT_FALSE(chosen.empty());
  ClickCenter(q.Form, q.Control("CLIENTE"));
  q.Save();
  EXPECT_EQ(StoredItems(1, "SUBSTITUTO").at(0), chosen);
}

// The lookup's result list ("A" finds two products) has the focus on its
// rows: Down then Enter takes the second row, and so does a double-click on it.
TEST_F(RecordEditorTyping, TheLookupResultListTakesKeysAndADoubleClick) {
  struct TCase {
    std::string Name;
    int32_t Row;
    std::function<void(TMethodFilter&)> Choose;
  };
  const TCase cases[] = {
      {"down-enter", 2,
       [](TMethodFilter& list) {
         PressKey(list, VK_DOWN);
         Enter(list);
       }},
      {"double-click", 2,
       [](TMethodFilter& list) {
         TDBGridEx& grid = list.GridFrame().MasterGrid();
         const TRect r = grid.CellRect(grid.DataToRawColumn(0), grid.TitleOffset() + 1);
         ASSERT_FALSE(IsRectEmpty(r));
         MouseDoubleClick(list, list.ScreenToClient(grid.ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2})));
       }},
  };
  for (const TCase& c : cases) {
    TQuoteForm q(1);
    std::string expected;
    bool taken = true;
    SetModalUser([&](TCustomForm& form) {
      auto& list = dynamic_cast<TMethodFilter&>(form);
      TkuvCustomMethodView& rows = *list.View();
      rows.MoveBy(c.Row - 1);
      expected = rows.FieldByName("PRODUTO").AsString();
      rows.First();
      Snap(list, "27-result-list-" + c.Name);
      EXPECT_TRUE(list.GridFrame().MasterGrid().Focused()) << c.Name;
      c.Choose(list);
      taken = !list.Visible();
      if (!taken) Escape(list);
      Snap(q.Form, "28-result-chosen-by-" + c.Name);
    });
    ClickCell(q.Form, q.Grid(), "LookupSUBSTITUTO", 1);
    Type(q.Form, "A");
    PressKey(q.Form, VK_TAB);
    SetModalUser(nullptr);
    EXPECT_TRUE(taken) << c.Name;
    EXPECT_FALSE(expected.empty()) << c.Name;
    EXPECT_EQ(q.Editor().RecordView().FieldByName("SUBSTITUTO").AsString(), expected) << c.Name;
  }
}

// The modal editor over quote 2's item: the first Escape undoes a typed
// quantity, a second one is Cancelar; the first Enter writes it, a second
// one is OK; a quantity still open when OK is clicked goes in as well.
TEST_F(RecordEditorTyping, TheModalEditorGivesEnterAndEscapeToAnEditedCellFirst) {
  TQuoteList quotes(2);  // quote 2
  struct TStep {
    std::string Typed;
    std::function<void(TRecordEditorDialog&, const std::string& typed)> Finish;
    int ScreenWidth = 1280;
    bool Ok = true;
  };
  const auto escapeTwice = [](TRecordEditorDialog& dialog, const std::string&) {
    Escape(dialog);
    EXPECT_TRUE(dialog.Visible()) << "the first Escape undoes the cell";
    EXPECT_EQ(dialog.Editor().RecordView().FieldByName("QUANTIDADE").AsString(), StoredItems(2, "QUANTIDADE").at(0));
    Snap(dialog, "modal-escape-undid");
    Escape(dialog);
  };
  const auto enterTwice = [](TRecordEditorDialog& dialog, const std::string& typed) {
    Enter(dialog);
    EXPECT_TRUE(dialog.Visible()) << "the first Enter writes the cell";
    EXPECT_EQ(dialog.Editor().RecordView().FieldByName("QUANTIDADE").AsString(), typed);
    EXPECT_EQ(Footer(dialog.Editor().Grid(), "QUANTIDADE"), typed) << "the footer follows the cell";
    Snap(dialog, "modal-enter-wrote-" + typed);
    Enter(dialog);
  };
  const TStep steps[] = {
      {"99", escapeTwice, 1280, false},
      {"7", enterTwice},
      {"4", enterTwice, 600},  // a narrow screen: the dialog fills it
      {"11",
       [](TRecordEditorDialog& dialog, const std::string&) {
         ClickLink(dialog, 0);  // "OK"
       }},
  };
  int shown = 0;
  const TScreenInfo screen = Screen();
  for (const TStep& step : steps) {
    const std::string before = quotes.List.FieldByName("ITENS").AsString();
    Screen().Width = step.ScreenWidth;
    SetModalUser([&](TCustomForm& form) {
      auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
      TDBGridEx& grid = dialog.Editor().Grid();
      ClickCell(dialog, grid, "QUANTIDADE", 1);  // the empty row offered after the item
      PressKey(dialog, VK_UP);                    // leaves it, untouched, for the item
      Type(dialog, step.Typed);
      Snap(dialog, "modal-typed-" + step.Typed);
      step.Finish(dialog, step.Typed);
      ++shown;
    });
    TRecordEditorDialog dialog;
    EXPECT_EQ(dialog.EditModal(quotes.Source, "ITENS"), step.Ok) << step.Typed;
    SetModalUser(nullptr);
    Screen() = screen;
    if (!step.Ok) {
      EXPECT_EQ(quotes.List.FieldByName("ITENS").AsString(), before) << "the quote's items stay as they were";
      quotes.List.Cancel();
      continue;
    }
    quotes.List.Post();
    quotes.Grava();
    EXPECT_EQ(StoredItems(2, "QUANTIDADE"), std::vector<std::string>{step.Typed});
  }
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(StoredItems(2, "QUANTIDADE"), std::vector<std::string>{"11"});
}

// The Entrega of quote 2's item in the modal editor, reached as a user
// does: the item's row, its Observação, then Tab.
// The control of a field of an editor's detail frame.
TControl& DetailField(TRecordEditor& editor, const std::string& name) {
  TkuvMethodFrame& detail = *editor.DetailFrame();
  for (int i = 0; i < detail.FieldInfoCount(); ++i)
    if (detail.FieldInfoAt(i).Name == name) return *detail.FieldControl(i);
  throw Exception("no control for " + name);
}

TDBDateEdit& OnTheItemsEntrega(TRecordEditorDialog& dialog) {
  ClickCell(dialog, dialog.Editor().Grid(), "QUANTIDADE", 1);  // the empty row offered after the item
  PressKey(dialog, VK_UP);                                      // leaves it, untouched, for the item
  ClickCenter(dialog, DetailField(dialog.Editor(), "OBS"));
  PressKey(dialog, VK_TAB);
  return dynamic_cast<TDBDateEdit&>(DetailField(dialog.Editor(), "ENTREGA"));
}

// The modal editor over quote 2's items, a user's steps in it ending with
// OK, and the quote saved.
void EditTheItemsOfQuote2(const std::function<void(TRecordEditorDialog&)>& steps) {
  TQuoteList quotes(2);
  SetModalUser([&](TCustomForm& form) { steps(dynamic_cast<TRecordEditorDialog&>(form)); });
  TRecordEditorDialog dialog;
  EXPECT_TRUE(dialog.EditModal(quotes.Source, "ITENS"));
  SetModalUser(nullptr);
  quotes.List.Post();
  quotes.Grava();
}

// A date typed into a field of the detail frame goes in when OK is clicked.
TEST_F(RecordEditorTyping, OkTakesADateTypedInTheDetailFrame) {
  EditTheItemsOfQuote2([](TRecordEditorDialog& dialog) {
    TDBDateEdit& entrega = OnTheItemsEntrega(dialog);
    ASSERT_TRUE(entrega.Focused());
    EXPECT_TRUE(InSight(entrega)) << "the detail frame scrolls to the field Tab reached";
    Type(dialog, "15/03/2024");
    ClickLink(dialog, 0);  // "OK"
  });
  EXPECT_EQ(StoredItems(2, "ENTREGA"), std::vector<std::string>{"15/03/2024"});
}

// The detail frame of the items at the editor's least height, too low for
// all its fields, scrolls to the one that takes the focus: Observação by a
// click on its part in view, Entrega by Tab, then Observação again, now
// above the view, by a click on what shows of it.
TEST_F(RecordEditorTyping, TheDetailFrameScrollsToTheFocusedField) {
  TQuoteForm q(1, "ITENS", false);
  TRecordEditor& editor = q.Editor();
  editor.SetBounds(editor.Left(), editor.Top(), editor.Width(), editor.LeastHeight());
  TControl& obs = DetailField(q.Editor(), "OBS");
  auto& entrega = dynamic_cast<TWinControl&>(DetailField(q.Editor(), "ENTREGA"));
  ASSERT_FALSE(InSight(entrega)) << "the frame shows every field: nothing to scroll";
  ClickAt(q.Form, obs, {obs.Width() / 2, 4});
  EXPECT_TRUE(InSight(obs));
  PressKey(q.Form, VK_TAB);
  ASSERT_TRUE(entrega.Focused());
  EXPECT_TRUE(InSight(entrega));
  Snap(q.Form, "31-tab-to-entrega");
  ASSERT_FALSE(InSight(obs));
  ClickAt(q.Form, obs, {obs.Width() / 2, obs.Height() - 4});
  EXPECT_TRUE(dynamic_cast<TWinControl&>(obs).Focused());
  EXPECT_TRUE(InSight(obs));
  Snap(q.Form, "32-click-on-observacao");
}

// A date no calendar has (31/02) typed into the item's Entrega in the modal
// editor is refused once with its message, stays as typed, and Cancelar
// closes the editor over it: nothing escapes and the quote keeps its items.
TEST_F(RecordEditorTyping, CancelarClosesTheModalEditorOverARefusedDate) {
  TQuoteList quotes(2);
  const std::string before = quotes.List.FieldByName("ITENS").AsString();
  std::string refusal, cancelled = "not clicked";
  SetModalUser([&](TCustomForm& form) {
    auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
    TDBDateEdit& entrega = OnTheItemsEntrega(dialog);
    ASSERT_TRUE(entrega.Focused());
    Type(dialog, "31/02/2024");
    refusal = Refusal([&] { PressKey(dialog, VK_TAB); });
    EXPECT_EQ(entrega.Text(), "31/02/2024") << "the typed date stays";
    EXPECT_TRUE(InSight(entrega)) << "the refused field is in view";
    Snap(dialog, "29-refused-date");
    cancelled = Refusal([&] { ClickLink(dialog, 1); });  // "Cancelar"
    EXPECT_FALSE(dialog.Visible());
  });
  TRecordEditorDialog dialog;
  bool ok = true;
  EXPECT_EQ(Refusal([&] { ok = dialog.EditModal(quotes.Source, "ITENS"); }), "") << "nothing escapes the editor";
  SetModalUser(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(refusal, std::string("Esta data não é válida. Digite uma data válida ou pressione ESC para cancelar a alteração"_w));
  EXPECT_EQ(cancelled, "") << "Cancelar raises no message";
  EXPECT_EQ(quotes.List.FieldByName("ITENS").AsString(), before);
  quotes.List.Cancel();
}

// In the modal editor a lookup cell's open list takes Enter: it chooses
// the unit, and only the next Enter is OK.
TEST_F(RecordEditorTyping, TheModalEditorLetsALookupListTakeEnter) {
  EditTheItemsOfQuote2([](TRecordEditorDialog& dialog) {  // its item is sold by the unit (UN)
    ClickCell(dialog, dialog.Editor().Grid(), "LookupUNIDADE", 1);
    PressKey(dialog, VK_UP);    // from the offered empty row to the item
    PressKey(dialog, VK_F2);    // the cell's editor
    PressKey(dialog, VK_DOWN);  // opens its list
    auto* cell = dynamic_cast<TButtonInplaceEdit*>(dialog.Editor().Grid().InplaceEditor());
    ASSERT_TRUE(cell && cell->ListVisible());
    PressKey(dialog, VK_DOWN);  // "Caixa"
    Snap(dialog, "modal-lookup-list");
    Enter(dialog);
    EXPECT_TRUE(dialog.Visible()) << "the list took the Enter";
    EXPECT_FALSE(cell->ListVisible());
    Enter(dialog);
  });
  EXPECT_EQ(StoredItems(2, "UNIDADE"), std::vector<std::string>{"CX"});
}

// A quantity typed into the grade's matrix goes into its nested row with
// the parent's post while the cell's editor is still open, and reaches the
// host with the quote.
TEST_F(RecordEditorTyping, TheCrossTableKeepsATypedCell) {
  TQuoteForm q(1, "GRADE");
  TPalGrid& matrix = *q.Editor("GRADE").CrossTab().Grid();
  ASSERT_TRUE(matrix.Visible());
  const TRect cell = matrix.CellRect(3, 1);  // product 1, size P, colour 3 (Azul), shop 1
  ASSERT_FALSE(IsRectEmpty(cell));
  ClickAt(q.Form, matrix, {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  Type(q.Form, "9");
  ASSERT_TRUE(matrix.EditorMode());
  const std::string typed = matrix.InplaceEditor()->Text();  // after what the cell held
  EXPECT_EQ(typed.back(), '9');
  Snap(q.Form, "10-matrix-typed-9");
  q.Save();
  // The matrix filled again: its editor shows the text of the cell it stands on.
  ASSERT_TRUE(matrix.EditorMode());
  EXPECT_EQ(matrix.InplaceEditor()->Text(), matrix.Cells(matrix.Col(), matrix.Row()));
  Snap(q.Form, "11-matrix-saved");
  const std::vector<std::string> keys = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "PRODUTO"),
                                  sizes = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "TAMANHO"),
                                  colours = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "COR"),
                                  quantities = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "QUANTIDADE");
  std::vector<std::string> cellRows;
  for (size_t r = 0; r < keys.size(); ++r)
    if (keys[r] == "1" && sizes[r] == "P" && colours[r] == "3") cellRows.push_back(quantities[r]);
  EXPECT_EQ(cellRows, std::vector<std::string>{typed});
}

// A price typed into the matrix in the window's form goes in with the two
// decimals of its field, and the matrix shows it in that form.
TEST_F(RecordEditorTyping, TheCrossTableTakesAPriceAsTheWindowShowsIt) {
  TQuoteForm q(1, "GRADE");
  TPalGrid& matrix = *q.Editor("GRADE").CrossTab().Grid();
  const TRect cell = matrix.CellRect(4, 1);  // product 1, size P: its price
  ASSERT_FALSE(IsRectEmpty(cell));
  ClickAt(q.Form, matrix, {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  Type(q.Form, "0");
  ASSERT_TRUE(matrix.EditorMode());
  EXPECT_EQ(matrix.InplaceEditor()->Text(), "18,90") << "the price opens as the matrix shows it";
  PressKey(q.Form, VK_END);
  for (size_t i = matrix.InplaceEditor()->Text().size(); i > 0; --i) PressWithChar(q.Form, VK_BACK, '\b');
  Type(q.Form, "18,9789");
  Enter(q.Form);
  EXPECT_EQ(matrix.Cells(4, 1), "18,98");
  // The row's total adds the quantities of its colours, not the price beside them.
  std::vector<std::string> quantities;
  for (int32_t c = 1; c < 4; ++c)
    if (!matrix.Cells(c, 1).empty()) quantities.push_back(matrix.Cells(c, 1));
  EXPECT_EQ(q.Editor("GRADE").CrossTab().RowTotalTexts().at(1), SumText(quantities));
  Snap(q.Form, "19-matrix-price-rounded");
  q.Save();
  const std::vector<std::string> keys = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "PRODUTO"),
                                  sizes = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "TAMANHO"),
                                  prices = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "PRECO");
  std::vector<std::string> pricesOfP;
  for (size_t r = 0; r < sizes.size(); ++r)
    if (keys[r] == "1" && sizes[r] == "P") pricesOfP.push_back(prices[r]);
  EXPECT_EQ(pricesOfP, std::vector<std::string>(pricesOfP.size(), "18.98"));
  EXPECT_FALSE(pricesOfP.empty());
}

// The grade in the modal editor: the first Enter writes the matrix's typed
// cell (and moves on to the next), a second one is OK.
TEST_F(RecordEditorTyping, TheModalMatrixGivesEnterToAnEditedCellFirst) {
  TQuoteList quotes(1);
  std::string typed;
  SetModalUser([&](TCustomForm& form) {
    auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
    TPalGrid& matrix = *dialog.Editor().CrossTab().Grid();
    Snap(dialog, "12-modal-matrix");
    // The dialog is as wide as the row grid: the matrix shows the start of its first colour.
    const TRect cell = matrix.CellRect(1, 2);  // product 1, size M, colour 1 (Branco), shop 1
    ASSERT_FALSE(IsRectEmpty(cell));
    ClickAt(dialog, matrix, {cell.Left + 3, (cell.Top + cell.Bottom) / 2});
    Type(dialog, "5");
    typed = matrix.InplaceEditor()->Text();
    Snap(dialog, "13-modal-matrix-typed");
    Enter(dialog);
    EXPECT_TRUE(dialog.Visible()) << "the first Enter writes the cell";
    Snap(dialog, "14-modal-matrix-enter");
    Enter(dialog);
  });
  TRecordEditorDialog dialog;
  EXPECT_TRUE(dialog.EditModal(quotes.Source, "GRADE"));
  SetModalUser(nullptr);
  quotes.List.Post();
  quotes.Grava();
  const std::vector<std::string> sizes = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "TAMANHO"),
                                  colours = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "COR"),
                                  quantities = Stored(1, "GRADE", "quillomar.orcamentos.Grade", "QUANTIDADE");
  std::vector<std::string> cellRows;
  for (size_t r = 0; r < sizes.size(); ++r)
    if (sizes[r] == "M" && colours[r] == "1") cellRows.push_back(quantities[r]);
  EXPECT_NE(std::find(cellRows.begin(), cellRows.end(), typed), cellRows.end()) << typed;
}

}  // namespace
}  // namespace kuv
