// The record editor over the quotes of the host in this process
// (quillomar.orcamentos.Lista): the items' columns, the nested details
// behind a tab, the fields after the split point in the detail frame, the
// row numbers, the quote items' extension module (apps folder), pictures,
// and the modal editor whose rows go back to the host through Grava.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/frameeditors/frame_unit.h"
#include "client/framecontrols/frame_control.h"
#include "client/grids/record_editor.h"
#include "client/grids/record_editor_dialog.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/client_registry.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/ui/registry_holder.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/open_dialog.h"
#include "platform/core/exception.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/kuv_call.h"
#include "server/system/method_view_customizer.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

class RecordEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    ASSERT_TRUE(ForceDirectories(folder + "/apps"));
    const std::string module(QUOTE_ITEMS_MODULE);
    WriteFileAtomic(folder + "/apps/" + module.substr(module.rfind('/') + 1), ReadFileBytes(module));
    // The users' screen customisations live in the system library's tables.
    ASSERT_TRUE(ForceDirectories(folder + "/schema"));
    WriteFileAtomic(folder + "/schema/kuvsys_userconf.sql",
                    ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/schema/kuvsys_userconf.sql"));
    host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH);
    RegisterStandardFrameControls();
  }
  static void TearDownTestSuite() { host_.Stop(); }
  static inline test::TInProcessHost host_;
};

// The quotes, on quote 1 (three items).
struct TQuotes {
  TkuvMethodView List;
  TDataSource Source;
  TWinControl Form;
  TRecordEditor Editor;
  explicit TQuotes(const std::string& server, int width = 900) {
    List.Server = server;
    List.SetTransaction("quillomar.orcamentos.Lista");
    List.Open();
    Source.SetDataSet(&List);
    Form.SetBounds(0, 0, width, 500);
    Editor.SetParent(&Form);
    Editor.SetAlign(TAlign::alClient);
    Editor.SetDataSource(&Source);
    Editor.SetFieldName("ITENS");
    Editor.RecordView().First();  // from the empty row the editor offers to item 1
  }
  std::vector<std::string> Columns() {
    std::vector<std::string> names;
    THLGridColumns& columns = Editor.Grid().Columns();
    for (int c = 0; c < columns.Count(); ++c) names.push_back(columns.Items(c).FieldName());
    return names;
  }
  TColumn& Column(const std::string& name) {
    THLGridColumns& columns = Editor.Grid().Columns();
    return columns.Items(columns.IndexOfField(name));
  }
  TkuvRecordView& Items() { return Editor.RecordView(); }
};

TEST_F(RecordEditor, ColumnsFollowTheFieldInformation) {
  TQuotes q(host_.Address());
  // The nested details get a tab, the fields from the group of style 4 the
  // detail frame; fields with a lookup show through their lookup field.
  EXPECT_EQ(q.Columns(), (std::vector<std::string>{"ITEM", "LookupPRODUTO", "LookupUNIDADE", "QUANTIDADE", "PRECO",
                                                   "CATEGORIA", "LookupSUBSTITUTO", "LookupSUGESTAO", "FOTO"}));
  EXPECT_EQ(q.Column("PRECO").Title().Font().Color, RGB(128, 0, 0));  // required
  EXPECT_EQ(q.Column("LookupPRODUTO").Title().Font().Color, clBlack);
  EXPECT_EQ(q.Column("PRECO").Title().Caption(), "Preço"_w);
  EXPECT_EQ(q.Column("FOTO").ButtonStyle(), TColumnButtonStyle::cbsEllipsis);
  EXPECT_EQ(q.Items().FieldByName("FOTO").DisplayText(), "(Imagem)");
  for (int c = 0; c < q.Editor.Grid().Columns().Count(); ++c)
    EXPECT_LE(q.Editor.Grid().Columns().Items(c).Width(), q.Editor.ClientRect().Width() - 10);

  EXPECT_EQ(q.Editor.SplitOrder(), 11);
  ASSERT_NE(q.Editor.DetailFrame(), nullptr);
  // As high as its fields, within 60 % of the editor.
  const TkuvMethodFrame& detail = *q.Editor.DetailFrame();
  EXPECT_EQ(detail.Height(), detail.ContentHeight() + detail.Margins.Top);
  EXPECT_LE(detail.Height(), static_cast<int>(std::lround(q.Editor.ClientRect().Height() * 0.6)));

  // The module's caption for the remark.
  int32_t remark = -1;
  for (int32_t i = 0; i < q.Editor.FieldInfoCount(); ++i)
    if (q.Editor.FieldInfoAt(i).Name == "OBS") remark = i;
  ASSERT_GE(remark, 0);
  EXPECT_EQ(q.Editor.FieldInfoAt(remark).Caption, "Observação do item"_w);

  // One nested record: "Principal" and "Detalhes", its sub-editor behind the tab or beside the grid.
  ASSERT_EQ(q.Editor.Tabs().Links().Count(), 2);
  EXPECT_EQ(q.Editor.Tabs().Links().GetLink(0)->Caption(), "Principal");
  EXPECT_EQ(q.Editor.Tabs().Links().GetLink(1)->Caption(), "Detalhes");
  TRecordEditor* details = q.Editor.SubEditor("DETALHES");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->FieldName(), "DETALHES");
}

TEST_F(RecordEditor, ANarrowEditorShowsTheDetailsBehindTheirTab) {
  TQuotes q(host_.Address(), 200);
  q.Editor.Panel2Resize();
  EXPECT_TRUE(q.Editor.Tabs().Visible());
  q.Editor.ClickTab("Detalhes");
  EXPECT_EQ(q.Editor.ShownSubEditor(), q.Editor.SubEditor("DETALHES"));
  EXPECT_FALSE(q.Editor.Grid().Visible());
  q.Editor.ClickTab("Principal");
  EXPECT_TRUE(q.Editor.Grid().Visible());
  EXPECT_FALSE(q.Editor.SubEditor("DETALHES")->Visible());
}

TEST_F(RecordEditor, RowsAreNumberedAfterADeleteAndTheModuleKeepsTheFirst) {
  TQuotes q(host_.Address());
  TkuvRecordView& items = q.Items();
  ASSERT_EQ(items.RecordCount(), 3);
  items.First();
  try {
    items.Delete();
    FAIL() << "the module allowed deleting item 1";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), std::string(kDeleteRefused));
  }
  EXPECT_EQ(items.RecordCount(), 3);
  items.Next();
  items.Delete();  // item 2
  std::vector<int> numbers;
  for (items.First(); !items.Eof(); items.Next()) numbers.push_back(items.FieldByName("ITEM").AsInteger());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  items.Append();
  items.FieldByName("PRODUTO").SetAsInteger(9);
  items.FieldByName("PRECO").SetAsFloat(5);  // required
  items.Post();
  items.Last();
  EXPECT_EQ(items.FieldByName("ITEM").AsInteger(), 3);
}

// Bound, the editor stands on an empty row after quote 1's three items; the
// quote stays as it was until the row is typed into and posted, and the row
// then takes the next number.
TEST_F(RecordEditor, BindingOffersAnEmptyNumberedRow) {
  TQuotes q(host_.Address());
  q.Editor.SetFieldName("ITENS");  // binds again
  TkuvRecordView& items = q.Items();
  EXPECT_EQ(items.State(), TDataSetState::dsInsert);
  EXPECT_TRUE(items.FieldByName("PRODUTO").IsNull());
  EXPECT_EQ(q.List.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(q.Editor.Changed());
  items.FieldByName("PRODUTO").SetAsInteger(9);
  items.FieldByName("PRECO").SetAsFloat(5);  // required
  items.Post();
  EXPECT_EQ(items.RecordCount(), 4);
  EXPECT_EQ(items.FieldByName("ITEM").AsInteger(), 4);
  EXPECT_TRUE(q.Editor.Changed());
  EXPECT_EQ(q.List.State(), TDataSetState::dsEdit);
}

// A panel that holds a settings registry, as a method frame does.
class TRegistryPanel : public TWinControl, public TRegistryHolder {
 public:
  IntfPtr<IRegistry> Registry;
  IRegistry* HeldRegistry() override { return Registry.get(); }
};

// The user's own entry (level 2) for the quote items, saved in the host's
// store, relabels a column of the editor.
TEST_F(RecordEditor, TheUsersCustomizationRelabelsAColumn) {
  TQuotes q(host_.Address());
  const std::string itemType = q.Items().GetTransaction();
  TRegistryPanel holder;
  holder.Registry = IntfPtr<IRegistry>(new TkuvClientRegistry(host_.Address(), "editor-orcamentos"));
  TMethodViewCustomizer customizer;
  customizer.SetRegistry(holder.Registry);
  customizer.SetMethodName(itemType);
  customizer.SetParamsMode(false);
  customizer.SetMode(1);
  customizer.SetLevel(2);
  auto entry = std::make_unique<TKUVCItem>();
  entry->Name = "QUANTIDADE";
  entry->FieldLabel = "Qtde pedida";
  entry->Flags = kcFieldLabel;
  customizer.AddItem(std::move(entry));
  customizer.Save();

  EXPECT_EQ(q.Column("QUANTIDADE").Title().Caption(), "Quantidade");
  holder.SetParent(&q.Form);
  holder.SetAlign(TAlign::alClient);
  q.Editor.SetParent(&holder);
  q.Editor.SetFieldName("ITENS");  // binds again, under the holder
  EXPECT_EQ(q.Column("QUANTIDADE").Title().Caption(), "Qtde pedida") << itemType;
  q.Editor.SetParent(&q.Form);
}

TEST_F(RecordEditor, EditOnlyAllowsNoNewRowsAndKeyColumnsKeepTheirKeys) {
  TQuotes q(host_.Address());
  q.Editor.SetEditOnly(true);
  EXPECT_FALSE(q.Editor.ToolButton(TRecordEditor::tbInsert).Enabled());
  EXPECT_FALSE(q.Editor.ToolButton(TRecordEditor::tbDelete).Enabled());
  EXPECT_THROW(q.Items().Append(), EAbort);
  q.Editor.SetReadOnly(true);  // no effect in edit-only mode
  EXPECT_FALSE(q.Editor.ReadOnly());

  TDBGridEx& grid = q.Editor.Grid();
  grid.SetSelectedIndex(q.Editor.Grid().Columns().IndexOfField("LookupPRODUTO"));
  EXPECT_EQ(q.Editor.Perform(WM_KUV_FILTERKEYS()), 1);
  grid.SetSelectedIndex(q.Editor.Grid().Columns().IndexOfField("QUANTIDADE"));
  EXPECT_EQ(q.Editor.Perform(WM_KUV_FILTERKEYS()), 0);
}

TEST_F(RecordEditor, APictureFileGoesIntoItsField) {
  TQuotes q(host_.Address(), 2000);  // wide enough for the picture column
  const std::string png = std::string(KUV_UI_TESTDATA) + "/controls.png";
  TOpenDialogAnswer saved = SetOpenDialogAnswer([png](const TOpenDialog& dialog) -> std::optional<std::string> {
    EXPECT_EQ(dialog.Title, "Abrir Imagem");
    return png;
  });
  TDBGridEx& grid = q.Editor.Grid();
  grid.SetSelectedIndex(grid.Columns().IndexOfField("FOTO"));
  grid.OnEditButtonClick(grid);
  SetOpenDialogAnswer(saved);
  EXPECT_EQ(q.Items().FieldByName("FOTO").AsString(), ReadFileBytes(png));
  EXPECT_EQ(q.Editor.Grid().DefaultRowHeight() % 2, 0);

  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  const std::string path = std::string(KUV_ARTIFACTS_FOLDER) + "/orcamento-itens.png";
  q.Items().Post();
  grid.SetSelectedIndex(0);  // the picture column shows as a plain cell, not the current one
  q.Form.HandleNeeded();
  TCairoDC dc(q.Form.Width(), q.Form.Height());
  q.Form.PaintTo(dc, 0, 0);
  dc.SavePng(path);
  EXPECT_TRUE(std::filesystem::exists(path));

  // The picture's cell shows it below its margins; the next row's cell, without one, stays plain.
  TCairoDC cells(grid.Width(), grid.Height());
  grid.PaintTo(cells, 0, 0);
  const int32_t foto = grid.DataToRawColumn(grid.Columns().IndexOfField("FOTO"));
  auto inked = [&](int32_t row) {
    const TRect r = grid.CellRect(foto, row);
    int count = 0;
    for (int y = r.Top + 4; y < r.Bottom - 1; ++y)
      for (int x = r.Left + 2; x < r.Right - 2; ++x) count += cells.GetPixel(x, y) != clWhite;
    return count;
  };
  EXPECT_GT(inked(1), 50);
  EXPECT_EQ(inked(2), 0);
}

// The quote's frame embeds the items' editor: leaving its grid for another
// field of the quote writes the items into the quote at once, and the
// quote's change that this makes does not load them back into the editor.
TEST_F(RecordEditor, LeavingTheEmbeddedGridWritesTheItemsIntoTheQuote) {
  TkuvMethodView list;
  list.Server = host_.Address();
  list.SetTransaction("quillomar.orcamentos.Lista");
  list.Open();
  TWinControl form;
  form.SetBounds(0, 0, 1000, 900);
  TkuvMethodFrame frame;
  frame.SetParent(&form);
  frame.SetBounds(0, 0, 1000, 900);
  frame.SetViewType(TViewType::vtFields);
  frame.OnGetFieldInfo = [](TCustomMethodFrame&, TFieldInfo& info) {
    if (info.Name == "ITENS") info.Kind = 3;  // a grid in the frame
  };
  frame.SetMethodView(&list);
  auto control = [&](const char* name) -> TControl* {
    for (int i = 0; i < frame.FieldInfoCount(); ++i)
      if (frame.FieldInfoAt(i).Name == name) return frame.FieldControl(i);
    return nullptr;
  };
  auto* editor = dynamic_cast<TRecordEditor*>(control("ITENS"));
  auto* cliente = dynamic_cast<TFrameControl*>(control("CLIENTE"));
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(cliente, nullptr);
  TkuvRecordView& items = editor->RecordView();
  editor->Grid().SetFocus();
  items.First();
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(9);
  items.Next();  // item 2, the change posted
  cliente->ActivateAndFocus();  // its editor takes the focus

  TkuvRecordset written;
  written.SetDefinitionName("quillomar.orcamentos.Item");
  written.SetAsString(list.FieldByName("ITENS").AsString());
  written.First();
  EXPECT_EQ(written.GetValue("QUANTIDADE").ToInt(), 9);
  EXPECT_EQ(list.State(), TDataSetState::dsEdit);
  EXPECT_FALSE(editor->Changed());
  EXPECT_EQ(items.RecNo(), 2) << "the editor stays on its row";
  EXPECT_EQ(items.RecordCount(), written.RecordCount());
  list.Cancel();
}

TEST_F(RecordEditor, ModalEditsGoBackToTheHostThroughGrava) {
  TkuvMethodView list;
  list.Server = host_.Address();
  list.SetTransaction("quillomar.orcamentos.Lista");
  list.Open();
  list.Next();  // quote 2: one item
  TDataSource source;
  source.SetDataSet(&list);
  std::string caption;
  SetModalUser([&](TCustomForm& form) {
    auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
    caption = dialog.Caption();
    TkuvRecordView& items = dialog.Editor().RecordView();
    items.First();  // from the offered empty row to the quote's item
    items.Edit();
    items.FieldByName("QUANTIDADE").SetAsInteger(7);
    items.Post();
    dialog.Ok();
  });
  TRecordEditorDialog dialog;
  ASSERT_TRUE(dialog.EditModal(source, "ITENS"));
  SetModalUser(nullptr);
  EXPECT_EQ(caption, "Tabela de Itens");
  list.Post();
  TkuvRecordset params;
  params.SetDefinitionName("quillomar.orcamentos.Grava");
  const std::string names[] = {"ORCAMENTO", "CLIENTE", "ITENS"};
  const Variant values[] = {list.FieldByName("ORCAMENTO").AsVariant(), list.FieldByName("CLIENTE").AsVariant(),
                            list.FieldByName("ITENS").AsVariant()};
  KuvCall("quillomar.orcamentos.Grava", names, values, host_.Address());

  TkuvMethodView again;
  again.Server = host_.Address();
  again.SetTransaction("quillomar.orcamentos.Lista");
  again.Open();
  again.Next();
  TkuvRecordset items;
  items.SetAsString(again.FieldByName("ITENS").AsString());
  items.First();
  EXPECT_EQ(items.GetValue("QUANTIDADE").ToInt(), 7);
}

}  // namespace
}  // namespace kuv
