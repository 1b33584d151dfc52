#include "client/grids/record_editor.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// Orders of teste.Pedido: order 1 with two items, order 2 with one.
std::unique_ptr<TkuvRecordset> EditorOrders() {
  auto items = [](const std::vector<std::pair<std::string, int>>& rows) {
    TkuvRecordset rs;
    rs.SetDefinitionName("teste.Item");
    for (const auto& [produto, quantidade] : rows)
      rs.AppendValues(std::vector<Variant>{Variant(produto), Variant(quantidade)});
    return rs.GetAsString();
  };
  auto rs = test::Table({{"PEDIDO", 'N'}, {"ITENS", 'R'}},
                        {{Variant(1), Variant(items({{"Prego", 10}, {"Porca", 5}}))},
                         {Variant(2), Variant(items({{"Parafuso", 7}}))}});
  rs->FieldDef(1).SetTypeName("teste.Item");
  return rs;
}

struct TEditorBench {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView orders;
  TDataSource source;
  TWinControl form;
  TRecordEditor editor;
  TEditorBench() {
    orders.SetClientRecordset(EditorOrders().release());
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
