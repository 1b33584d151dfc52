// The fill methods of the record editor over the quotes of the host in this
// process: "Buscar Dados" with the product selection (quillomar.produtos.
// Selecao, asking for its parameters), the customer's products
// (quillomar.orcamentos.ItensCliente, asking nothing) that replace the items
// when the quote's customer changes, PRODUTO's no-duplicates flag, and the
// items' extension module, which keeps refusing with a fill loaded.
#include <gtest/gtest.h>

#include "client/grids/record_editor.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodinput/method_input.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/record_view.h"
#include "platform/controls/messages.h"
#include "platform/controls/modal_form.h"
#include "platform/core/exception.h"
#include "platform/data/data_source.h"
#include "platform/os/files.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordops/recordops_test_util.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

constexpr const char* kSelection = "quillomar.produtos.Selecao";
constexpr const char* kCustomerItems = "quillomar.orcamentos.ItensCliente";

class RecordEditorFills : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    ASSERT_TRUE(ForceDirectories(folder + "/apps"));
    const std::string module(QUOTE_ITEMS_MODULE);
    WriteFileAtomic(folder + "/apps/" + module.substr(module.rfind('/') + 1), ReadFileBytes(module));
    test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    RegisterStandardFrameControls();
  }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
  void TearDown() override { SetModalUser(nullptr); }

  // The products a customer bought most, as ItensCliente lists them.
  static std::vector<std::string> TopProducts(int customer) {
    return test::TSalesHost::Column(
        "select first 3 PRODUTO from VENDA where CLIENTE = " + std::to_string(customer) +
        " group by PRODUTO order by sum(QUANTIDADE) desc, PRODUTO");
  }
};

// Quote 1 (customer 1, products 1, 5 and 8) in an editor with the fills given.
struct TQuoteWithFills {
  TkuvMethodView List;
  TDataSource Source;
  TWinControl Form;
  TRecordEditor Editor;
  explicit TQuoteWithFills(std::vector<std::string> fills) {
    List.Server = test::TSalesHost::Address();
    List.SetTransaction("quillomar.orcamentos.Lista");
    List.Open();
    Source.SetDataSet(&List);
    Form.SetBounds(0, 0, 900, 500);
    Editor.SetParent(&Form);
    Editor.SetAlign(TAlign::alClient);
    Editor.FillMethods = std::move(fills);
    Editor.SetDataSource(&Source);
    Editor.SetFieldName("ITENS");
  }
  // The nested rows' products, a pending new row left out.
  std::vector<std::string> Products() { return test::Column(*Editor.RecordView().GetResultRecordset(), "PRODUTO"); }
};

// What the user does in each parameter dialog: a category and a name and
// OK twice (select, then keep every ticked row), or cancel.
struct TDialogAnswer {
  const char* Category;
  const char* Name;
};
constexpr TDialogAnswer kCancel{nullptr, nullptr};

TEST_F(RecordEditorFills, FetchRunsTheFirstFillMethod) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Fills;
    std::vector<TDialogAnswer> Answers;
    std::vector<std::string> Expected;  // empty: the customer's top products
    bool Filled;
  } cases[] = {
      {"picked rows follow the items; a product already held stays out", {kSelection, kCustomerItems},
       {{"Padaria", ""}}, {"1", "5", "8", "6", "7"}, true},
      {"a single row asks again until cancelled", {kSelection, kCustomerItems},
       {{"Padaria", "Bolo"}, {"Bebidas", "Suco"}, kCancel}, {"1", "5", "8", "6", "3"}, true},
      {"a cancelled dialog fills nothing", {kSelection}, {kCancel}, {"1", "5", "8"}, false},
      {"a fill asking nothing replaces the items", {kCustomerItems}, {}, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQuoteWithFills q(c.Fills);
    ASSERT_TRUE(q.Editor.ToolButton(TRecordEditor::tbFetch).Visible());
    size_t dialogs = 0;
    SetModalUser([&](TCustomForm& form) {
      auto& d = dynamic_cast<TfrmMethodInput&>(form);
      ASSERT_LT(dialogs, c.Answers.size());
      const TDialogAnswer answer = c.Answers[dialogs++];
      if (!answer.Category) return d.Perform(WM_KEYDOWN, 0x1B), void();  // Esc: Cancelar
      d.CMFrame.Edit();
      d.CMFrame.ParamsView()->FieldByName("CATEGORIA").SetAsString(answer.Category);
      d.CMFrame.ParamsView()->FieldByName("NOME").SetAsString(answer.Name);
      d.Button1Click();
      if (d.ModalResult() != mrOk) d.Button1Click();
    });
    TSpeedButton& fetch = q.Editor.ToolButton(TRecordEditor::tbFetch);
    fetch.OnClick(&fetch);
    EXPECT_EQ(dialogs, c.Answers.size());
    EXPECT_EQ(q.Products(), c.Expected.empty() ? TopProducts(1) : c.Expected);
    // The master stays in edit; after a fill a new row waits for the user.
    EXPECT_EQ(q.List.State(), TDataSetState::dsEdit);
    EXPECT_EQ(q.Editor.RecordView().State() == TDataSetState::dsInsert, c.Filled);
  }
}

TEST_F(RecordEditorFills, ANewCustomerReplacesTheItemsOnce) {
  TQuoteWithFills q({kSelection, kCustomerItems});
  ASSERT_NE(TopProducts(2), TopProducts(1));
  const size_t before = test::TSalesHost::Calls(kCustomerItems);
  q.List.Edit();
  TField& customer = q.List.FieldByName("CLIENTE");
  customer.SetAsInteger(2);
  q.Editor.Perform(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(&customer));
  EXPECT_EQ(q.Products(), TopProducts(2));
  // The same customer again: no link changed, nothing runs.
  q.Editor.Perform(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(&customer));
  EXPECT_EQ(test::TSalesHost::Calls(kCustomerItems), before + 1);
  // The replaced rows go back into the quote: read again from it, they stay.
  q.Editor.RecordView().WriteBack();
  q.Editor.RecordView().RefreshView();
  EXPECT_EQ(q.Products(), TopProducts(2));
}

// The fill's module file is the items' own: it is not loaded twice and the
// items' handler stays, so item 1 still cannot be deleted.
TEST_F(RecordEditorFills, TheItemsModuleKeepsRefusingWithAFillLoaded) {
  TQuoteWithFills q({kCustomerItems});
  ASSERT_EQ(q.Editor.Fills().size(), 1u);
  EXPECT_TRUE(q.Editor.Fills().front()->NoVisibleParams);
  TkuvRecordView& items = q.Editor.RecordView();
  items.First();
  EXPECT_THROW(items.Delete(), Exception);
  EXPECT_EQ(items.RecordCount(), 3);
}

}  // namespace
}  // namespace kuv
