// Rowset frames over the host in this process: the form of one order
// (quillomar.pedidos.Edita) with its items in a rowset frame, its gifts in
// a single-row frame and its attachments behind a compound rowset button.
// The items are filled from the customer's usual items
// (quillomar.pedidos.ItensPadrao). A picture of the form goes to the
// artifacts folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/grids/record_editor_dialog.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/rowsetframes/compound_rowset.h"
#include "client/rowsetframes/rowset_frame.h"
#include "client/rowsetframes/rowset_frame_controls.h"
#include "platform/controls/modal_form.h"
#include "platform/graphics/cairo_dc.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

// Drives the order form's frames as a user would and checks what they show and what reaches the
// order's fields. One host serves the whole suite; each test opens its own TOrderForm on an order,
// fetches the control of a rowset field by name and edits through that control's record view. The
// control factories are registered before any form is built, since the method frame makes its
// field controls from them.
class RowsetFrames : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
  static void SetUpTestSuite() {
    test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv"});
    RegisterStandardFrameControls();
    RegisterRowsetFrameControls();
  }
};

// The form of one order: a method frame over the result fields of
// quillomar.pedidos.Edita, 640 x 480 on a form.
struct TOrderForm {
  // Members are destroyed in reverse order, so the frame goes before its parent form and before
  // the method view it displays. Keep this order when adding members.
  TkuvMethodView Order;
  TWinControl Form;
  TkuvMethodFrame Frame;

  // The parameter is set before Open, which fetches the order. The frame gets its view last, when
  // its parent, bounds and view type are already in place.
  TOrderForm(const std::string& server, int order) {
    Order.Server = server;
    Order.SetTransaction("quillomar.pedidos.Edita");
    Order.SetParam("PEDIDO", Variant(order));
    Order.Open();
    Form.SetBounds(0, 0, 640, 480);
    Frame.SetName("Pedido");
    Frame.SetParent(&Form);
    Frame.SetBounds(0, 0, 640, 480);
    Frame.SetViewType(TViewType::vtFields);
    Frame.SetMethodView(&Order);
  }
  // Detaches the frame while the method view is still whole, before the members are destroyed.
  ~TOrderForm() { Frame.SetMethodView(nullptr); }
  // Finds a field's control through the index that the field infos and controls share. It throws
  // when the field is missing or its control is of another type, so a returned reference is valid
  // for as long as the form lives.
  template <class T>
  T& Control(const std::string& field) {
    for (int i = 0; i < Frame.FieldInfoCount(); ++i)
      if (Frame.GetFieldInfo(i).Name == field)
        if (auto* control = dynamic_cast<T*>(Frame.FieldControl(i))) return *control;
    throw Exception("no control for " + field);
  }
};

TEST_F(RowsetFrames, TheItemsFrameAppendsARowAndCountsIt) {
  TOrderForm t(test::TSalesHost::Address(), 2);  // one item
  TRowsetFrame& items = t.Control<TRowsetFrame>("ITENS");
  EXPECT_EQ(items.RecordView().GetTransaction(), "quillomar.pedidos.Item");
  EXPECT_EQ(items.PositionText(), "1/1");
  items.ButtonClick(2);  // Inserir
  EXPECT_EQ(items.PositionText(), "(ins)");
  items.RecordView().FieldByName("PRODUTO").SetAsInteger(4);
  items.RecordView().FieldByName("QUANTIDADE").SetAsInteger(2);
  items.RecordView().Post();
  EXPECT_EQ(items.PositionText(), "2/2");
  // Posting the item above ended only the edit of that row; posting the frame is what the check of
  // the order's ITENS field relies on.
  t.Frame.Post();  // saving the order takes the items along
  EXPECT_EQ(items.RecordView().State(), TDataSetState::dsBrowse);
  // The ITENS field holds the rowset as text, so it is read back into a recordset of the item
  // definition to count its rows: the original one and the new one.
  TkuvRecordset stored;
  stored.SetDefinitionName("quillomar.pedidos.Item");
  stored.SetAsString(t.Order.FieldByName("ITENS").AsString());
  EXPECT_EQ(stored.RecordCount(), 2);
}

TEST_F(RowsetFrames, TheGiftsDockAppearsAtTheSecondRow) {
  TOrderForm t(test::TSalesHost::Address(), 1);
  TSingleRowsetFrame& gifts = t.Control<TSingleRowsetFrame>("BRINDES");
  EXPECT_EQ(gifts.PositionText(), "");
  EXPECT_FALSE(gifts.Dock().Visible());
  for (int product : {7, 8}) {
    gifts.RecordView().Append();
    gifts.RecordView().FieldByName("PRODUTO").SetAsInteger(product);
    gifts.RecordView().Post();
    // The dock stays hidden after product 7, the first row, and shows after product 8, the second.
    EXPECT_EQ(gifts.Dock().Visible(), product == 8) << product;
  }
  EXPECT_EQ(gifts.PositionText(), "2/2");
}

TEST_F(RowsetFrames, TheFillTransactionPutsTheCustomersUsualItemsInPlace) {
  TOrderForm t(test::TSalesHost::Address(), 3);
  const std::string customer = t.Order.FieldByName("CLIENTE").AsString();
  // The expected products come straight from the sales table, distinct and sorted, so both the
  // content and the order of the filled rows are checked.
  const std::vector<std::string> expected = test::TSalesHost::Column(
      "select distinct PRODUTO from VENDA where CLIENTE = " + customer + " order by PRODUTO");
  ASSERT_FALSE(expected.empty());  // the customer bought something
  TRowsetFrame& items = t.Control<TRowsetFrame>("ITENS");
  EXPECT_EQ(items.FillTransaction, "quillomar.pedidos.ItensPadrao");
  TkuvRecordView& rows = items.RecordView();
  // Goes to the first row before every Delete and goes by the count, so it ends at once on an
  // empty rowset.
  const auto emptyRows = [&rows] {
    while (rows.RecordCount() > 0) {
      rows.First();
      rows.Delete();
    }
  };
  EXPECT_EQ(rows.RecordCount(), 3);
  // Filling applies to an empty rowset: the three rows of order 3 are left alone here, and the
  // same message after emptyRows brings the usual items.
  items.Perform(MF_LOADLIST);  // the order's own rows stay
  EXPECT_EQ(rows.RecordCount(), 3);
  emptyRows();
  items.Perform(MF_LOADLIST);
  std::vector<std::string> products;
  for (rows.First(); !rows.Eof(); rows.Next()) products.push_back(rows.FieldByName("PRODUTO").AsString());
  EXPECT_EQ(products, expected);

  // A transaction that has visible parameters fills nothing.
  emptyRows();
  items.FillTransaction = "quillomar.pedidos.Item";
  items.Perform(MF_LOADLIST);
  EXPECT_EQ(rows.RecordCount(), 0);
}

TEST_F(RowsetFrames, TheAttachmentsButtonOpensTheRecordEditorAndMarksTheFieldEdited) {
  TOrderForm t(test::TSalesHost::Address(), 1);
  TCompoundRowset& attachments = t.Control<TCompoundRowset>("ANEXOS");
  EXPECT_EQ(attachments.Caption(), "Tabela de Anexos");
  EXPECT_TRUE(attachments.IsNull());
  // Stays -1 if the dialog never opens, which the later comparison with 0 would then report.
  int32_t shown = -1;
  // The function acts as the user of the modal form, so it has to be set before Click and the
  // former one put back afterwards. It adds one row and confirms with Ok.
  TModalUser saved = SetModalUser([&](TCustomForm& form) {
    auto& dialog = dynamic_cast<TRecordEditorDialog&>(form);
    TkuvRecordView& rows = dialog.Editor().RecordView();
    rows.Cancel();  // the empty row the editor offers
    shown = rows.RecordCount();
    rows.Append();
    rows.FieldByName("PRODUTO").SetAsInteger(2);
    dialog.Ok();
  });
  attachments.Click();
  SetModalUser(saved);
  EXPECT_EQ(shown, 0);
  // Confirming the dialog must show in three places: the edited mark, the button's own value and
  // the ANEXOS field of the order.
  EXPECT_TRUE(attachments.Edited());
  EXPECT_FALSE(attachments.IsNull());
  EXPECT_FALSE(t.Order.FieldByName("ANEXOS").IsNull());
}

TEST_F(RowsetFrames, APictureOfTheOrderForm) {
  TOrderForm t(test::TSalesHost::Address(), 1);
  // The form is never shown on a screen, so its handle is requested explicitly before it is
  // painted.
  t.Form.HandleNeeded();
  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  const std::string path = std::string(KUV_ARTIFACTS_FOLDER) + "/pedidos-edita.png";
  TCairoDC dc(t.Form.Width(), t.Form.Height());
  t.Form.PaintTo(dc, 0, 0);
  dc.SavePng(path);
  // Checks that a file was written, not what the picture looks like; that is left to whoever opens
  // it.
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kuv
