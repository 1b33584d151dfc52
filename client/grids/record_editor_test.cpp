/*
 * Checks the editor of a nested record field, both embedded in a form and shown as a modal dialog.
 * Two benches open the same orders dataset: one puts the editor on a plain window control, the
 * other runs the dialog against a scripted user who edits the first item and then does the test's
 * own step. The tests compare the editor's record view with the ITENS field of the master, whose
 * text shows when rows were written back. Customization tests save entries in a memory registry
 * first and look at the fields the editor then builds.
 */
#include "client/grids/record_editor.h"
#include "client/grids/record_editor_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/grids/grid_fixture_for_tests.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "client/methodframe/memory_registry_for_tests.h"
#include "client/ui/custom_com_form.h"
#include "client/ui/dm_base.h"
#include "client/ui/dm_document.h"
#include "client/ui/registry_holder.h"
#include "server/system/method_view_customizer.h"
#include "platform/controls/inplace_edit.h"
#include "platform/controls/input_events.h"
#include "platform/controls/modal_form.h"
#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Members are destroyed in reverse order, so the editor goes before the form, the data source and
// the orders it refers to, and the interfaces scope outlasts them all.
struct TEditorBench {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView orders;
  TDataSource source;
  TWinControl form;
  TRecordEditor editor;
  TEditorBench() {
    orders.SetClientRecordset(test::Orders().release());
    orders.Open();
    source.SetDataSet(&orders);
    form.SetBounds(0, 0, 300, 200);
    editor.SetParent(&form);
    editor.SetDataSource(&source);
    // Set last: with the parent and the data source in place, naming the field binds the editor to
    // the current order's items.
    editor.SetFieldName("ITENS");
  }
};

TEST(RecordEditor, ShowsTheRecordFieldsRowsAndTellsWhetherTheyChanged) {
  TEditorBench b;
  TkuvRecordView& items = b.editor.RecordView();
  ASSERT_TRUE(items.Active());
  items.Cancel();  // the offered empty row
  EXPECT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(b.editor.Grid().DataLink().DataSet(), &items);
  EXPECT_FALSE(b.editor.Changed());
  int changes = 0;
  // The comparison is made first and adds 1 or 0, so only changes reported for ITENS are counted.
  b.editor.OnRecordDataChange = [&](TDataSource&, const std::string& record, TField*) { changes += record == "ITENS"; };
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(11);
  items.Post();
  // Edit, a new value and Post together must report one change, not one for each step.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(b.editor.Changed());
}

// An editable record is shown with an empty row to type into after its
// rows; the row is no change until it is posted, and a read-only or
// edit-only editor offers none.
TEST(RecordEditor, BindingOffersAnEmptyRowWhereRowsMayBeAdded) {
  struct TCase {
    bool readOnly, editOnly, offered;
  };
  for (const TCase c : {TCase{false, false, true}, TCase{true, false, false}, TCase{false, true, false}}) {
    SCOPED_TRACE(std::to_string(c.readOnly) + "/" + std::to_string(c.editOnly));
    TEditorBench b;
    // The bench has already bound ITENS with both flags off. The name is cleared and set again so
    // that the binding happens under this case's flags.
    b.editor.SetFieldName("");
    b.editor.SetReadOnly(c.readOnly);
    b.editor.SetEditOnly(c.editOnly);
    b.editor.SetFieldName("ITENS");
    TkuvRecordView& items = b.editor.RecordView();
    EXPECT_EQ(items.State(), c.offered ? TDataSetState::dsInsert : TDataSetState::dsBrowse);
    // The offered row counts while it is being inserted: two items and the empty row make 3.
    EXPECT_EQ(items.RecordCount(), c.offered ? 3 : 2);
    EXPECT_TRUE(items.FieldByName("PRODUTO").IsNull() || !c.offered);
    EXPECT_FALSE(b.editor.Changed());
    EXPECT_EQ(b.orders.State(), TDataSetState::dsBrowse) << "the master stays as it was";
    items.CheckBrowseMode();  // leaving the untouched row drops it
    EXPECT_EQ(items.RecordCount(), 2);
    EXPECT_FALSE(b.editor.Changed());
  }
  // The counterpart to the untouched row: a value typed into the offered row, without a call of
  // Insert, becomes the third item once posted and puts the master into edit state.
  TEditorBench typed;
  TkuvRecordView& items = typed.editor.RecordView();
  items.FieldByName("PRODUTO").SetAsString("Arruela");
  items.Post();
  EXPECT_EQ(items.RecordCount(), 3);
  EXPECT_TRUE(typed.editor.Changed());
  EXPECT_EQ(typed.orders.State(), TDataSetState::dsEdit);
}

// A panel that holds a settings registry, as a method frame does.
class TRegistryPanel : public TWinControl, public TRegistryHolder {
 public:
  IntfPtr<IRegistry> Registry;
  // The panel keeps the reference; the caller gets a borrowed pointer, good only while Registry
  // holds the object.
  IRegistry* HeldRegistry() override { return Registry.get(); }
};

// A user's entry (level 2) for the item type: PRODUTO relabelled, 45
// characters wide, read-only and "visible"; QUANTIDADE relabelled only.
void SaveItemEntries(IntfPtr<IRegistry> registry) {
  TMethodViewCustomizer customizer;
  customizer.SetRegistry(registry);
  customizer.SetMethodName("teste.Item");
  customizer.SetParamsMode(false);
  customizer.SetMode(1);
  customizer.SetLevel(2);
  auto entry = [&](const std::string& name, const std::string& label, uint16_t flags) {
    auto item = std::make_unique<TKUVCItem>();
    item->Name = name;
    item->FieldLabel = label;
    // Both entries carry the same read-only mark and width, and Flags tells which of the values
    // count. QUANTIDADE has only kcFieldLabel, so it must come out relabelled but still writable.
    item->Visible = item->ReadOnly = true;
    item->DisplayWidth = 45;
    item->Flags = flags;
    customizer.AddItem(std::move(item));
  };
  entry("PRODUTO", "Produto vendido", kcFieldLabel | kcVisible | kcDisplayWidth | kcReadOnly);
  entry("QUANTIDADE", "Qtde", kcFieldLabel);
  customizer.Save();
}

// Shared by the embedded and the dialog test, so both ways to the registry must give the same
// merged result from SaveItemEntries.
void ExpectItemEntriesApplied(TRecordEditor& editor) {
  TkuvRecordView& items = editor.RecordView();
  TField& produto = items.FieldByName("PRODUTO");
  EXPECT_EQ(produto.DisplayLabel(), "Produto vendido");
  EXPECT_EQ(produto.DisplayWidth(), 45) << "the entry's width, over the editor's 30";
  EXPECT_TRUE(produto.ReadOnly);
  EXPECT_FALSE(produto.Visible) << "the type hides it: an entry cannot show it";
  // The editor's own field list must take the new label as well as the dataset's field.
  EXPECT_EQ(editor.FieldInfoAt(0).Caption, "Produto vendido");
  TField& quantidade = items.FieldByName("QUANTIDADE");
  EXPECT_EQ(quantidade.DisplayLabel(), "Qtde");
  EXPECT_FALSE(quantidade.ReadOnly);
}

TEST(RecordEditor, TheRecordTakesTheMergedCustomizationOfItsType) {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView orders;
  orders.SetClientRecordset(test::Orders().release());
  orders.Open();
  TDataSource source;
  source.SetDataSet(&orders);
  TRegistryPanel holder;
  auto* registry = new test::TMemoryRegistry;
  holder.Registry = IntfPtr<IRegistry>(registry);
  // Saved before SetFieldName below, since the entries are merged in when the record is bound.
  SaveItemEntries(holder.Registry);
  holder.SetBounds(0, 0, 300, 200);
  TRecordEditor editor;
  // The parent leads the editor to the registry; the editor named plain has no parent and keeps
  // the type's labels.
  editor.SetParent(&holder);
  editor.SetDataSource(&source);
  editor.SetFieldName("ITENS");
  ExpectItemEntriesApplied(editor);

  // Without a registry the type's own labels show.
  TRecordEditor plain;
  plain.SetDataSource(&source);
  plain.SetFieldName("ITENS");
  EXPECT_EQ(plain.RecordView().FieldByName("QUANTIDADE").DisplayLabel(), "Quantidade");
}

TEST(RecordEditor, EditOnlyRefusesNewAndDeletedRows) {
  TEditorBench b;
  b.editor.SetEditOnly(true);
  ASSERT_TRUE(b.editor.EditOnly());
  TkuvRecordView& items = b.editor.RecordView();
  EXPECT_THROW(items.Insert(), EAbort);
  EXPECT_THROW(items.Delete(), EAbort);
  // The bench was bound while rows could still be added, so an empty row was on offer. The count
  // of 2 shows that it has gone too, and that neither refused call changed the rows.
  EXPECT_EQ(items.RecordCount(), 2);
  items.Edit();  // edits stay allowed
  EXPECT_EQ(items.State(), TDataSetState::dsEdit);
  items.Cancel();
}

TEST(RecordEditor, FrameMessagesReloadAndRebuild) {
  TEditorBench b;
  b.orders.Next();  // order 2: the view follows its master
  // Order 2 has one item of its own; following the master adds no empty row to the count.
  EXPECT_EQ(b.editor.RecordView().RecordCount(), 1);
  b.editor.Perform(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(&b.orders.FieldByName("ITENS")));
  EXPECT_EQ(b.editor.RecordView().FieldByName("PRODUTO").AsString(), "Parafuso");
  // Rebuilding the fields must leave the view open, the grid linked to it and the view still on
  // the rows of order 2.
  b.editor.Perform(MF_RELOADFIELDINFO);
  EXPECT_TRUE(b.editor.RecordView().Active());
  EXPECT_EQ(b.editor.Grid().DataLink().DataSet(), &b.editor.RecordView());
  EXPECT_EQ(b.editor.RecordView().RecordCount(), 1);
}

// The dialog over order 1's items, answered by a user who sets the first item's
// quantity to 11 and then does what act says.
struct TDialogBench {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView orders;
  TDataSource source;
  std::string caption;
  bool fieldChanged = false;
  IntfPtr<IDocument> Document;
  TDialogBench() {
    orders.SetClientRecordset(test::Orders().release());
    orders.Open();
    source.SetDataSet(&orders);
  }
  bool Run(const std::function<void(TRecordEditorDialog&)>& act) {
    // SetModalUser returns the user set before, which is put back after the dialog so that the
    // next test starts with it.
    TModalUser saved = SetModalUser([&](TCustomForm& form) {
      // The cast to a reference throws if any other form is shown, so a wrong dialog cannot pass
      // unnoticed.
      auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
      caption = dialog.Caption();
      EXPECT_TRUE(dialog.Editor().Grid().Focused());
      TkuvRecordView& items = dialog.Editor().RecordView();
      items.First();  // from the offered empty row
      items.Edit();
      items.FieldByName("QUANTIDADE").SetAsInteger(11);
      // The quantity is still an unposted edit here, so act decides its fate: OK posts it,
      // Cancelar drops it.
      act(dialog);
    });
    TRecordEditorDialog dialog;
    dialog.Document = Document;
    bool ok = dialog.EditModal(source, "ITENS");
    // The dialog ends with this call, so its answer is copied out for the test to read.
    fieldChanged = dialog.FieldChanged();
    SetModalUser(saved);
    return ok;
  }
  // The master's field as text; it stays the same until rows are written back, whatever the record
  // view holds.
  std::string Items() { return orders.FieldByName("ITENS").AsString(); }
};

TEST(RecordEditor, AsADialogEnterWritesTheRowsBackAndEscapeLeavesThem) {
  TDialogBench b;
  const std::string before = b.Items();
  EXPECT_FALSE(b.Run([](TRecordEditorDialog& dialog) { PressKey(dialog, VK_ESCAPE); }));
  EXPECT_EQ(b.caption, "Tabela de Itens");  // the field's label
  EXPECT_EQ(b.Items(), before);
  EXPECT_FALSE(b.fieldChanged);
  bool changed = false;
  EXPECT_TRUE(b.Run([&](TRecordEditorDialog& dialog) {
    PressKey(dialog, VK_RETURN);
    // Read between closing and writing back: Enter has posted the edit and closed the dialog, but
    // EditModal writes the rows only after ShowModal returns, and that clears Changed.
    changed = dialog.Editor().Changed();
  }));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(b.fieldChanged);
  EXPECT_NE(b.Items(), before);
  // Writing back leaves the order itself in edit state; posting it is up to the owner of the
  // dataset.
  EXPECT_EQ(b.orders.State(), TDataSetState::dsEdit);
}

// A modal dialog has no parent: it reaches the caller's registry through the
// document it is given.
TEST(RecordEditor, AsADialogItTakesTheCustomizationThroughTheCallersDocument) {
  TWinControl form;
  TdmDocument container;
  container.SetParent(&form);
  container.HandleNeeded();
  container.Registry = IntfPtr<IRegistry>(new test::TMemoryRegistry);
  SaveItemEntries(container.Registry);
  IntfPtr<IDocument> document(TCustomCOMForm::CreateCOMForm<TDMBase>(static_cast<IFrame*>(&container), nullptr));
  TDialogBench b;  // released before the document's form and its container
  bool applied = false;
  b.Document = document;
  b.Run([&](TRecordEditorDialog& dialog) {
    void* answered = nullptr;
    ASSERT_TRUE(dialog.GetInterface(IDocument::IID, &answered));
    // GetInterface has added a reference for its caller. The temporary takes that reference over
    // and releases it at once; the pointer is only compared afterwards.
    IntfPtr<IDocument>::Attach(static_cast<IDocument*>(answered));
    EXPECT_EQ(answered, static_cast<void*>(document.get()));
    ExpectItemEntriesApplied(dialog.Editor());
    applied = true;
    PressKey(dialog, VK_ESCAPE);
  });
  // Shows that the scripted user ran to the end: a failed ASSERT inside the lambda leaves only the
  // lambda, not the test.
  EXPECT_TRUE(applied);
}

// An embedded editor writes its rows into the master record when the focus
// leaves its grid, from the grid or from its in-place editor; moving into
// that editor is no leaving. The dialog's editor leaves them until OK.
TEST(RecordEditor, LeavingTheGridWritesTheRowsBackWhenEmbedded) {
  TEditorBench b;
  b.editor.SetBounds(0, 0, 300, 150);
  TWinControl next;
  next.SetParent(&b.form);
  TkuvRecordView& items = b.editor.RecordView();
  TDBGridEx& grid = b.editor.Grid();
  const std::string before = b.orders.FieldByName("ITENS").AsString();
  // Reads the quantities from the master's text through a recordset of its own, so it shows what
  // was stored and not what the editor's view holds.
  auto written = [&] {
    TkuvRecordset rows;
    rows.SetDefinitionName("teste.Item");
    rows.SetAsString(b.orders.FieldByName("ITENS").AsString());
    std::vector<std::string> quantities;
    for (rows.First(); !rows.Eof(); rows.Next()) quantities.push_back(rows.GetValue("QUANTIDADE").ToString());
    return quantities;
  };
  grid.SetFocus();
  items.First();  // from the offered empty row
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(11);
  grid.ShowEditor();
  // The focus is now in the grid's in-place editor, a move inside the grid, so the master's text
  // must still be the old one.
  ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->Focused());
  EXPECT_EQ(b.orders.FieldByName("ITENS").AsString(), before);
  // The new quantity counts as a change although the row has not been posted yet.
  EXPECT_TRUE(b.editor.Changed());

  // Leaving posts the pending row and writes all rows back: both items are there, the first with
  // 11, and no empty row has slipped in.
  next.SetFocus();
  ASSERT_EQ(written().size(), 2u);
  EXPECT_EQ(written()[0], "11");
  EXPECT_FALSE(b.editor.Changed()) << "written back";
  EXPECT_EQ(items.RecordCount(), 2);

  // Once more from the grid itself, on the second row.
  grid.SetFocus();
  items.Last();
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(12);
  next.SetFocus();
  EXPECT_EQ(written(), (std::vector<std::string>{"11", "12"}));
  // Writing back must not move the user: the second row is still current.
  EXPECT_EQ(items.RecNo(), 2);

  TDialogBench dialog;
  const std::string kept = dialog.Items();
  EXPECT_FALSE(dialog.Run([](TRecordEditorDialog& shown) {
    shown.Editor().Grid().SetFocus();
    // The links can be given the focus by a call although they are no tab stop. Leaving the grid
    // this way must not write back, so Escape still finds the old text.
    shown.Links().SetFocus();
    EXPECT_FALSE(shown.Editor().Grid().Focused());
    PressKey(shown, VK_ESCAPE);
  }));
  EXPECT_EQ(dialog.Items(), kept);
}

// The dialog is as wide as its tool bar, its columns and a scroll bar; on a
// screen narrower than 640 pixels it fills the screen without a border and
// its caption bar is 12 high.
TEST(RecordEditor, AsADialogItFitsItsColumnsOrFillsANarrowScreen) {
  // Screen() is shared by all tests, so the copy is put back at the end.
  const TScreenInfo saved = Screen();
  for (const int screenWidth : {1280, 600}) {
    SCOPED_TRACE(screenWidth);
    Screen().Width = screenWidth;
    TRect bounds;
    TFormBorderStyle border{};
    int32_t captionBar = 0, wanted = 0;
    // Made anew for each width, because EditModal reads the screen's size when it shows the
    // dialog.
    TDialogBench b;
    b.Run([&](TRecordEditorDialog& dialog) {
      bounds = dialog.BoundsRect();
      border = dialog.BorderStyle();
      captionBar = dialog.CaptionBar().Height();
      TDBGridEx& grid = dialog.Editor().Grid();
      wanted = Screen().ScrollBarWidth + dialog.Editor().ToolBar().Width();
      for (int32_t c = 0; c < grid.ColCount(); ++c) wanted += grid.ColWidths(c);
      PressKey(dialog, VK_ESCAPE);
    });
    if (screenWidth < 640) {
      EXPECT_EQ(bounds, (TRect{0, 0, screenWidth, Screen().Height}));
      EXPECT_EQ(border, TFormBorderStyle::bsNone);
      EXPECT_EQ(captionBar, 12);
    } else {
      EXPECT_EQ(bounds.Width(), wanted);
      // Keeps the equality above from holding on widths of zero: more than the scroll bar must
      // have been added up.
      EXPECT_GT(wanted, Screen().ScrollBarWidth + 24) << "the tool bar and the columns count";
      EXPECT_EQ(border, TFormBorderStyle::bsSingle);
      EXPECT_EQ(captionBar, 19);
    }
  }
  Screen() = saved;
}

TEST(RecordEditor, AsADialogAFailingPostOnOkKeepsItOpen) {
  TDialogBench b;
  EXPECT_FALSE(b.Run([](TRecordEditorDialog& dialog) {
    dialog.Editor().RecordView().BeforePost = [](TDataSet&) { throw Exception("Quantidade recusada"); };
    // OK posts the pending quantity before it sets the modal result. The exception leaves Ok at
    // that point, so the result is still 0 and the form still visible.
    EXPECT_THROW(dialog.Links().Links().GetLink(0)->Click(), Exception);  // "OK"
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.ModalResult(), 0);
    // Cancelar does not post, so the same handler cannot keep the dialog open.
    dialog.Links().Links().GetLink(1)->Click();  // "Cancelar"
    EXPECT_FALSE(dialog.Visible());
  }));
}

}  // namespace
}  // namespace kuv
