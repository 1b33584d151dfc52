#include "client/grids/record_editor.h"

#include <gtest/gtest.h>

#include "client/grids/grid_fixture_for_tests.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/methodviews/rules_test_interfaces.h"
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
    editor.SetRecordField("ITENS");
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
  b.editor.OnDataChange = [&](TRecordEditor&) { ++changes; };
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(11);
  items.Post();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(b.editor.Changed());
}

TEST(RecordEditor, EditOnlyRefusesNewAndDeletedRows) {
  TEditorBench b;
  b.editor.SetOptionText("editonly");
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

}  // namespace
}  // namespace kuv
