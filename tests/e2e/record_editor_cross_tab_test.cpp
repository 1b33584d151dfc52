// The cross-table of the record editor over the quotes of the host in this
// process: quote 1's GRADE (quillomar.orcamentos.Grade) shows its products
// as group rows and, beside them, sizes (a fixed list) by colours
// (quillomar.cores.Lista) with PRECO as a value column and the shop as a
// filter in the header; DISPONIVEL (quillomar.orcamentos.Disponivel) is a
// matrix of check boxes. Edits go back to the host through Grava.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "client/grids/record_editor.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "platform/controls/form.h"
#include "platform/data/data_source.h"
#include "platform/core/stream.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

void StartQuoteHost() { test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"}); }

class RecordEditorCrossTab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartQuoteHost();
    RegisterStandardFrameControls();
  }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
};

// A picture that also keeps the texts drawn on it, as drawn (cut ones end in "...").
struct TShownTextsDC : TCairoDC {
  using TCairoDC::TCairoDC;
  std::vector<std::string> Texts;
  void TextOut(int x, int y, const std::string& text) override {
    Texts.push_back(text);
    TCairoDC::TextOut(x, y, text);
  }
};

// The bytes `kuvhost call METHOD --save FIELD=...` writes of the first
// row's field, the program run over this process's program folder (the
// environment's KUV_PROGRAM_PATH); the host here lets go of the database
// while it runs.
std::string SavedByKuvhost(const std::string& method, const std::string& field) {
  test::TSalesHost::Stop();
  const std::string saved = std::string((TestProgramFolder() / "saved").c_str());
  const std::string err = std::string((TestProgramFolder() / "kuvhost.err").c_str());
  const std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " KUVHOST_PATH " call " +
                              method + " --save " + field + "=" + saved + " >/dev/null 2>" + err;
  const int status = std::system(command.c_str());
  StartQuoteHost();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFileBytes(err);
  return FileExists(saved) ? ReadFileBytes(saved) : std::string();
}

// Quote 1's nested field in an editor.
struct TQuoteMatrix {
  TkuvMethodView List;
  TDataSource Source;
  TForm Form;
  TRecordEditor Editor;
  explicit TQuoteMatrix(const std::string& field) {
    List.Server = test::TSalesHost::Address();
    List.SetTransaction("quillomar.orcamentos.Lista");
    List.Open();
    Source.SetDataSet(&List);
    Form.SetBounds(0, 0, 1100, 420);
    Form.Show();
    Editor.SetParent(&Form);
    Editor.SetAlign(TAlign::alClient);
    Editor.SetDataSource(&Source);
    Editor.SetFieldName(field);
  }
  TCrossTab& Matrix() { return Editor.CrossTab(); }
  TPalGrid& Grid() { return *Matrix().Grid(); }
  // The texts of a grid row from column 1 on.
  std::vector<std::string> Cells(int32_t row) {
    std::vector<std::string> texts;
    for (int32_t c = 1; c < Grid().ColCount(); ++c) texts.push_back(Grid().Cells(c, row));
    return texts;
  }
  // Types a cell's text as the grid's editor would leave it.
  void Type(int32_t col, int32_t row, const std::string& text) {
    Matrix().CellEnter(col, row);
    Grid().SetCells(col, row, text);
    Matrix().CellChanged(col, row);
  }
  // The nested rows' values of one field where the others match, as texts.
  std::vector<std::string> Nested(const std::string& field, int product, const std::string& size) {
    TkuvRecordset& rows = *Editor.RecordView().GetResultRecordset();
    std::vector<std::string> values;
    for (int32_t r = 0; r < rows.RecordCount(); ++r) {
      rows.GoTo(r);
      if (rows.GetValue("PRODUTO").ToInt() == product && rows.GetValue("TAMANHO").ToString() == size)
        values.push_back(rows.GetValue(field).ToString());
    }
    return values;
  }
};

TEST_F(RecordEditorCrossTab, SizesByColoursForEachProductWithTheShopInTheHeader) {
  TQuoteMatrix q("GRADE");
  ASSERT_NE(q.Editor.Groups(), nullptr);
  EXPECT_EQ(q.Editor.Edited().RecordCount(), 2);  // products 1 and 5
  EXPECT_EQ(q.Editor.Grid().Columns().Count(), 1);  // the group field alone
  EXPECT_EQ(q.Editor.Edited().FieldByName("LookupPRODUTO").DisplayText(), "1 - " + test::TSalesHost::Column(
      "select NOME from PRODUTO where PRODUTO = 1").front());
  for (auto item : {TRecordEditor::tbFillColumn, TRecordEditor::tbFillRow, TRecordEditor::tbFillAll})
    EXPECT_TRUE(q.Editor.ToolButton(item).Visible());

  TPalGrid& grid = q.Grid();
  ASSERT_EQ(grid.RowCount(), 4);
  ASSERT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowTexts(0), (std::vector<std::string>{"Tamanho", "Branco", "Preto", "Azul", std::string("Preço"_w)}));
  EXPECT_EQ(grid.Cells(0, 1) + grid.Cells(0, 2) + grid.Cells(0, 3), "PMG");
  ASSERT_EQ(q.Matrix().Header()->Count(), 1);
  EXPECT_TRUE(q.Matrix().Header()->Visible());
  TCtItem& shop = q.Matrix().Header()->Item(0);
  EXPECT_EQ(shop.Label().Caption(), "Loja");
  ASSERT_EQ(shop.Combo().Count(), 2);
  EXPECT_EQ(shop.Combo().Items(1), "Shopping");
  // OBS, which no role takes, stands in the frame under the matrix, as
  // high as its content: laid out at no width it would hold nothing.
  TkuvMethodFrame& side = *q.Matrix().SideFrame();
  EXPECT_TRUE(side.Visible());
  ASSERT_EQ(side.FieldInfoAt(6).Name, "OBS");
  EXPECT_NE(side.FieldControl(6), nullptr);
  EXPECT_GT(side.ContentHeight(), 0);
  EXPECT_GE(side.Height(), side.ContentHeight());

  // Product 1 in the shop Centro; the price shows once per size.
  EXPECT_EQ(q.Cells(1), (std::vector<std::string>{"2", "", "", "18,9"}));
  EXPECT_EQ(q.Cells(2), (std::vector<std::string>{"4", "1", "", "18,9"}));
  EXPECT_EQ(q.Cells(3), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(q.Matrix().ColumnTotalTexts(), (std::vector<std::string>{"", "6", "1", "0", "37,8"}));
  EXPECT_EQ(q.Matrix().RowTotalTexts()[2], "5") << "a row adds its quantities, not the price beside them";

  // The shop Shopping: product 1's large blue ones.
  shop.Combo().SetItemIndex(1);
  shop.Combo().OnClick(&shop.Combo());
  EXPECT_EQ(q.Cells(3), (std::vector<std::string>{"", "", "5", "18,9"}));

  // Product 5.
  shop.Combo().SetItemIndex(0);
  shop.Combo().OnClick(&shop.Combo());
  q.Editor.Edited().Next();
  EXPECT_EQ(q.Cells(1), (std::vector<std::string>{"", "3", "", "7,99"}));

  // The picture of the editor with its matrix.
  q.Editor.Edited().First();
  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  const std::string path = std::string(KUV_ARTIFACTS_FOLDER) + "/orcamento-grade-crosstab.png";
  q.Form.HandleNeeded();
  TShownTextsDC dc(q.Form.Width(), q.Form.Height());
  q.Form.PaintTo(dc, 0, 0);
  dc.SavePng(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Every title shows whole: the cell painter cuts a text its column cannot hold.
  for (const std::string& title : grid.RowTexts(0))
    EXPECT_NE(std::find(dc.Texts.begin(), dc.Texts.end(), title), dc.Texts.end()) << title;
}

TEST_F(RecordEditorCrossTab, CellsFindOrAppendTheirNestedRowsAndGoBackThroughGrava) {
  TQuoteMatrix q("GRADE");
  TkuvRecordView& grade = q.Editor.RecordView();
  // An empty cell: a new nested row preset with the product, size, colour and shop.
  q.Matrix().CellEnter(3, 1);
  ASSERT_EQ(grade.State(), TDataSetState::dsInsert);
  EXPECT_EQ(grade.FieldByName("PRODUTO").AsInteger(), 1);
  EXPECT_EQ(grade.FieldByName("TAMANHO").AsString(), "P");
  EXPECT_EQ(grade.FieldByName("COR").AsInteger(), 3);
  EXPECT_EQ(grade.FieldByName("LOJA").AsInteger(), 1);
  q.Type(3, 1, "7");
  grade.Post();
  EXPECT_EQ(q.Nested("QUANTIDADE", 1, "P"), (std::vector<std::string>{"2", "7"}));
  EXPECT_EQ(q.Matrix().ColumnTotalTexts()[3], "7");

  // A price reaches every nested row of its grid row (an absent colour gets its row).
  q.Type(4, 2, "21.5");
  EXPECT_EQ(q.Nested("PRECO", 1, "M"), (std::vector<std::string>{"21.5", "21.5", "21.5"}));
  EXPECT_EQ(q.Cells(2), (std::vector<std::string>{"4", "1", "", "21,5"}));
  // Typed in the window's form, a price keeps the two decimals of its field.
  q.Type(4, 2, "18,9789");
  EXPECT_EQ(q.Nested("PRECO", 1, "M"), (std::vector<std::string>{"18.98", "18.98", "18.98"}));
  EXPECT_EQ(q.Cells(2), (std::vector<std::string>{"4", "1", "", "18,98"}));
  EXPECT_EQ(q.Matrix().ColumnTotalTexts().back(), "37,88");

  // "Preenche Coluna": the current cell's text down its column.
  q.Grid().FocusCell(1, 1, true);
  TSpeedButton& column = q.Editor.ToolButton(TRecordEditor::tbFillColumn);
  column.OnClick(&column);
  EXPECT_EQ(q.Grid().Cells(1, 3), "2");
  EXPECT_EQ(q.Nested("QUANTIDADE", 1, "G"), (std::vector<std::string>{"5", "2"}));  // Shopping's, then Centro's

  // OK, then Grava: the quote's grade as the host lists it again.
  grade.WriteBack();
  q.List.Post();
  const std::string names[] = {"ORCAMENTO", "CLIENTE", "ITENS", "GRADE"};
  const Variant values[] = {q.List.FieldByName("ORCAMENTO").AsVariant(), q.List.FieldByName("CLIENTE").AsVariant(),
                            q.List.FieldByName("ITENS").AsVariant(), q.List.FieldByName("GRADE").AsVariant()};
  KuvCall("quillomar.orcamentos.Grava", names, values, test::TSalesHost::Address());
  TkuvMethodView again;
  again.Server = test::TSalesHost::Address();
  again.SetTransaction("quillomar.orcamentos.Lista");
  again.Open();
  TkuvRecordset saved;
  saved.SetAsString(again.FieldByName("GRADE").AsString());
  EXPECT_EQ(saved.RecordCount(), grade.GetResultRecordset()->RecordCount());
  int sevens = 0;
  for (saved.First(); !saved.Eof(); saved.Next()) sevens += saved.GetValue("QUANTIDADE").ToString() == "7";
  EXPECT_EQ(sevens, 1);
  EXPECT_FALSE(again.FieldByName("ITENS").AsString().empty());  // the items stay

  // The kuvhost program lists the same grade.
  TkuvRecordset listed;
  TMemoryStream bytes(SavedByKuvhost("quillomar.orcamentos.Lista", "GRADE"));
  listed.LoadFromStream(bytes, true);
  auto quantities = [](TkuvRecordset& rows) {
    std::vector<std::string> texts;
    for (rows.First(); !rows.Eof(); rows.Next())
      texts.push_back(rows.GetValue("PRODUTO").ToString() + rows.GetValue("TAMANHO").ToString() +
                      rows.GetValue("COR").ToString() + ":" + rows.GetValue("QUANTIDADE").ToString());
    return texts;
  };
  EXPECT_EQ(quantities(listed), quantities(saved));
  EXPECT_EQ(listed.RecordCount(), grade.GetResultRecordset()->RecordCount());
}

TEST_F(RecordEditorCrossTab, AvailabilityIsAMatrixOfCheckBoxes) {
  TQuoteMatrix q("DISPONIVEL");
  TPalGrid& grid = q.Grid();
  ASSERT_EQ(grid.ColCount(), 4);  // three colours, no value field
  EXPECT_FALSE(q.Matrix().Header()->Visible());
  EXPECT_FALSE(q.Matrix().SideFrame()->Visible());  // every field has a role
  EXPECT_TRUE(grid.IsCheckCell(1, 1));
  EXPECT_EQ(q.Cells(1), (std::vector<std::string>{"1", "", ""}));
  EXPECT_EQ(q.Cells(2), (std::vector<std::string>{"", "0", ""}));
  EXPECT_EQ(q.Cells(3), (std::vector<std::string>{"1", "", ""}));
  q.Type(2, 1, "1");
  q.Editor.RecordView().Post();
  EXPECT_EQ(q.Nested("DISPONIVEL", 1, "P"), (std::vector<std::string>{"True", "True"}));
}

}  // namespace
}  // namespace kuv
