#include "client/grids/record_editor.h"
#include "client/grids/record_editor_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/grids/grid_fixture_for_tests.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "platform/controls/input_events.h"
#include "platform/controls/modal_form.h"
#include "platform/data/data_source.h"
#include "platform/data/database_error.h"

namespace kuv {
namespace {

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
    editor.SetFieldName("ITENS");
  }
};

TEST(RecordEditor, ShowsTheRecordFieldsRowsAndTellsWhetherTheyChanged) {
  TEditorBench b;
  TkuvRecordView& items = b.editor.RecordView();
  ASSERT_TRUE(items.Active());
  EXPECT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(b.editor.Grid().DataLink().DataSet(), &items);
  EXPECT_FALSE(b.editor.Changed());
  int changes = 0;
  b.editor.OnRecordDataChange = [&](TDataSource&, const std::string& record, TField*) { changes += record == "ITENS"; };
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(11);
  items.Post();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(b.editor.Changed());
}

TEST(RecordEditor, EditOnlyRefusesNewAndDeletedRows) {
  TEditorBench b;
  b.editor.SetEditOnly(true);
  ASSERT_TRUE(b.editor.EditOnly());
  TkuvRecordView& items = b.editor.RecordView();
  EXPECT_THROW(items.Insert(), EAbort);
  EXPECT_THROW(items.Delete(), EAbort);
  EXPECT_EQ(items.RecordCount(), 2);
  items.Edit();  // edits stay allowed
  EXPECT_EQ(items.State(), TDataSetState::dsEdit);
  items.Cancel();
}

TEST(RecordEditor, FrameMessagesReloadAndRebuild) {
  TEditorBench b;
  b.orders.Next();  // order 2: the view follows its master
  EXPECT_EQ(b.editor.RecordView().RecordCount(), 1);
  b.editor.Perform(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(&b.orders.FieldByName("ITENS")));
  EXPECT_EQ(b.editor.RecordView().FieldByName("PRODUTO").AsString(), "Parafuso");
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
  TDialogBench() {
    orders.SetClientRecordset(test::Orders().release());
    orders.Open();
    source.SetDataSet(&orders);
  }
  bool Run(const std::function<void(TRecordEditorDialog&)>& act) {
    TModalUser saved = SetModalUser([&](TCustomForm& form) {
      auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
      caption = dialog.Caption();
      EXPECT_TRUE(dialog.Editor().Grid().Focused());
      TkuvRecordView& items = dialog.Editor().RecordView();
      items.Edit();
      items.FieldByName("QUANTIDADE").SetAsInteger(11);
      act(dialog);
    });
    TRecordEditorDialog dialog;
    bool ok = dialog.EditModal(source, "ITENS");
    fieldChanged = dialog.FieldChanged();
    SetModalUser(saved);
    return ok;
  }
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
    changed = dialog.Editor().Changed();
  }));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(b.fieldChanged);
  EXPECT_NE(b.Items(), before);
  EXPECT_EQ(b.orders.State(), TDataSetState::dsEdit);
}

TEST(RecordEditor, AsADialogAFailingPostOnOkKeepsItOpen) {
  TDialogBench b;
  EXPECT_FALSE(b.Run([](TRecordEditorDialog& dialog) {
    dialog.Editor().RecordView().BeforePost = [](TDataSet&) { throw Exception("Quantidade recusada"); };
    EXPECT_THROW(dialog.Links().Links().GetLink(0)->Click(), Exception);  // "OK"
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.ModalResult(), 0);
    dialog.Links().Links().GetLink(1)->Click();  // "Cancelar"
    EXPECT_FALSE(dialog.Visible());
  }));
}

}  // namespace
}  // namespace kuv
