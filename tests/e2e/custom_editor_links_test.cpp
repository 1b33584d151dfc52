// Custom editor items over the host in this process: an item linked to the
// customers of the form's state (quillomar.clientes.PorUF) refreshes its
// link when the selection form's UF changes, and only then, and streams the
// rows into its editor document.
#include <gtest/gtest.h>

#include "client/frameeditors/lookup_copy.h"
#include "client/framecontrols/custom_editors.h"
#include "client/framecontrols/field_editor_document_for_tests.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "platform/text/ansi_case.h"
#include "platform/values/stored_value.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

constexpr const char* kCustomersOfState = "quillomar.clientes.PorUF";

// The frame of the selection form's parameters on the host: CLIENTES links to
// the customers of the state, and the lookup copy fills the link's parameters.
class TSelectionEditorsFrame : public TCustomEditorsFrame {
 public:
  explicit TSelectionEditorsFrame(TDataSet& form) : form_(form) {}
  std::string RecordTypeName(const std::string& fieldName) override { return fieldName; }
  IMethodFrameHost* FrameHost() override { return nullptr; }
  std::string LinkTransaction(const std::string& fieldName) override {
    return AnsiSameText(fieldName, "CLIENTES") ? kCustomersOfState : "";
  }
  bool CopyFormValues(TkuvCustomMethodView& view) override { return CopyFormValuesToLookup(view, form_).Changed; }
  std::string ViewServer() override { return test::TSalesHost::Address(); }

 private:
  TDataSet& form_;
};

class CustomEditorLinks : public test::DocumentHostTest {
 protected:
  static void SetUpTestSuite() { test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"}); }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }

  void SetUp() override {
    test::DocumentHostTest::SetUp();
    selection.Server = test::TSalesHost::Address();
    selection.SetTransaction("quillomar.vendas.Selecao");
    params.SetMethodView(&selection);
    params.Open();
    params.Edit();
    test::LoadFieldEditorDocument(window, *frame, calls);
    item.FieldName = "CLIENTES";
    item.OnCreateEditor = [this](TCustomEditorItem&, TWinControl*, TControl*& control) { control = frame; };
    item.OnDestroyEditor = [](TCustomEditorItem&, TWinControl*, TControl*& control) { control = nullptr; };
    editors.GetEditor(item, &window);
  }

  // The customers the editor was last loaded with: the saved rows carry no
  // definitions, so they are read with the link view's.
  std::vector<std::string> LoadedCustomers() {
    const std::string prefix = "LoadData CLIENTES ";
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
      if (call->rfind(prefix, 0) != 0) continue;
      TkuvRecordset rows;
      rows.CopyFrom(*item.LinkView().GetResultRecordset(), false, true);
      TMemoryStream saved(call->substr(prefix.size()));
      rows.LoadFromStream(saved, false);
      std::vector<std::string> keys;
      for (int32_t i = 0; i < rows.RecordCount(); ++i) {
        rows.GoTo(i);
        keys.push_back(ValueText(rows.GetValue("CLIENTE")));
      }
      return keys;
    }
    return {};
  }

  TkuvMethodView selection;
  TkuvParamsView params;
  TSelectionEditorsFrame methodFrame{params};
  TCustomEditors editors{methodFrame};
  TCustomEditorItem& item = editors.Add();
  std::vector<std::string> calls;
};

TEST_F(CustomEditorLinks, TheLinkRefreshesWhenTheFormsStateChangesAndLoadsItsRowsIntoTheEditor) {
  using test::TSalesHost;
  const std::vector<std::string> states = TSalesHost::States();
  ASSERT_GE(states.size(), 2u);
  const size_t before = TSalesHost::Calls(kCustomersOfState);
  params.FieldByName("UF").SetAsString(states[0]);
  editors.RefreshLink(item);
  EXPECT_EQ(TSalesHost::Calls(kCustomersOfState), before + 1);
  EXPECT_TRUE(AnsiSameText(item.LinkView().GetTransaction(), kCustomersOfState));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "SetFrame none") << "loaded, then told its frame";
  EXPECT_EQ(LoadedCustomers(), TSalesHost::CustomersOf(states[0]));
  ASSERT_FALSE(LoadedCustomers().empty());

  editors.RefreshLink(item);  // the state is the same: nothing to ask
  EXPECT_EQ(TSalesHost::Calls(kCustomersOfState), before + 1);
  EXPECT_EQ(calls.size(), 2u);

  params.FieldByName("UF").SetAsString(states[1]);
  editors.RefreshLink(item);
  EXPECT_EQ(TSalesHost::Calls(kCustomersOfState), before + 2);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(LoadedCustomers(), TSalesHost::CustomersOf(states[1]));
}

}  // namespace
}  // namespace kuv
