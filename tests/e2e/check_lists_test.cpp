// Check lists over the host in this process: the customers of the form's
// state (quillomar.clientes.PorUF) listed for the selection form's
// parameters (quillomar.vendas.Selecao), asynchronously through the main
// thread's queue, reloaded when the state changes, and not asked for while
// a delayed box is hidden.
#include <gtest/gtest.h>

#include "client/checklists/db_flat_check_list_box.h"
#include "client/grids/record_editor.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/data/data_source.h"
#include "platform/graphics/recording_dc.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

constexpr const char* kCustomersOfState = "quillomar.clientes.PorUF";

class CheckLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"}); }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
};

using test::TSalesHost;

// The selection form's parameters, edited, with a check list in a form.
struct TSelectionForm {
  TkuvMethodView selection;
  TkuvParamsView params;
  TDataSource source;
  TWinControl form;
  TDBFlatCheckListBox box;

  TSelectionForm(const std::string& server, const std::string& field, const std::string& state) {
    selection.Server = server;
    selection.SetTransaction("quillomar.vendas.Selecao");
    params.SetMethodView(&selection);
    params.Open();
    params.Edit();
    params.FieldByName("UF").SetAsString(state);
    source.SetDataSet(&params);
    form.SetBounds(0, 0, 300, 200);
    box.SetMeasureContext(std::make_unique<TRecordingDC>());
    box.SetParent(&form);
    box.SetBounds(0, 0, 200, 150);
    form.HandleNeeded();
    box.LookupTrans = kCustomersOfState;
    box.KeyField = "CLIENTE";
    box.DisplayField = "NOME";
    box.SetDataSource(&source);
    box.SetDataField(field);
  }
  std::vector<std::string> ListedKeys() {
    std::vector<std::string> keys;
    TkuvCustomMethodView& rows = *box.ListView();
    for (rows.First(); !rows.Eof(); rows.Next()) keys.push_back(rows.FieldByName("CLIENTE").AsString());
    return keys;
  }
  bool Busy() { return dynamic_cast<TkuvMethodView&>(*box.ListView()).IsBusy(); }
  void ChangeState(const std::string& state) {
    TField& uf = params.FieldByName("UF");
    uf.SetAsString(state);
    box.Perform(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(&uf));
  }
};

TEST_F(CheckLists, TheSampleHasTheCustomersOfAStateAndASelectionFormOverThem) {
  TkuvMethodView customers;
  customers.Server = TSalesHost::Address();
  customers.SetTransaction(kCustomersOfState);
  EXPECT_EQ(customers.ParamSymbolDef(0).Flags & 0x02, 0x02) << "UF follows the form";
  customers.SetParam("UF", Variant("SP"));
  customers.Open();
  std::vector<std::string> keys;
  for (customers.First(); !customers.Eof(); customers.Next())
    keys.push_back(customers.FieldByName("CLIENTE").AsString());
  EXPECT_EQ(keys, TSalesHost::CustomersOf("SP"));
  ASSERT_FALSE(keys.empty());

  TkuvMethodView selection;
  selection.Server = TSalesHost::Address();
  selection.SetTransaction("quillomar.vendas.Selecao");
  ASSERT_EQ(selection.ParamCount(), 3);
  const TKUVSymbolDef& names = selection.ParamSymbolDef(1);
  EXPECT_EQ(names.Name() + names.DataType() + std::to_string(names.EditorKind) + names.LookupSource,
            "CLIENTESA4clientes.PorUF");
  const TKUVSymbolDef& codes = selection.ParamSymbolDef(2);
  EXPECT_EQ(codes.Name() + codes.DataType() + std::to_string(codes.EditorKind) + codes.TypeName(),
            "CODIGOSR6kuvsystem.internaltypes.integerarray");
  selection.SetParam("UF", Variant("SP"));
  EXPECT_NO_THROW(selection.Open());
}

TEST_F(CheckLists, AsynchronousRowsArriveThroughTheMainThreadQueueAndAStateChangeReloadsAndClears) {
  const std::vector<std::string> states = TSalesHost::States();
  ASSERT_GE(states.size(), 2u);
  TSelectionForm t(TSalesHost::Address(), "CLIENTES", states[0]);
  t.box.AsyncLists = true;
  int refreshed = 0;
  t.box.OnRefreshed = [&](TDBFlatCheckListBox&) { ++refreshed; };
  t.box.BindList();
  ASSERT_NE(t.box.ListView(), nullptr);
  EXPECT_TRUE(t.box.ParamsBound());
  EXPECT_TRUE(t.box.ListView()->IsEmpty()) << "rows appear only through the queue";
  ASSERT_TRUE(test::PumpUntil([&] { return refreshed > 0; }));
  const std::vector<std::string> first = TSalesHost::CustomersOf(states[0]);
  EXPECT_EQ(t.ListedKeys(), first);
  ASSERT_GE(first.size(), 2u);

  for (int32_t recNo : {1, 2}) {
    t.box.ListView()->SetRecNo(recNo);
    t.box.ToggleCurrentRow();
  }
  EXPECT_EQ(t.params.FieldByName("CLIENTES").AsString(), "(" + first[0] + "," + first[1] + ")");

  t.ChangeState(states[1]);
  EXPECT_EQ(t.box.SelectedRows().Count(), 0) << "the selection goes with the old rows";
  ASSERT_TRUE(test::PumpUntil([&] { return refreshed > 1 && !t.box.ListView()->IsEmpty(); }));
  EXPECT_EQ(t.ListedKeys(), TSalesHost::CustomersOf(states[1]));
  EXPECT_EQ(t.box.SelectedRows().Count(), 0);
  EXPECT_TRUE(t.params.FieldByName("CLIENTES").IsNull()) << "keys of another state are dropped while editing";

  // A change while the list is still being fetched fetches again when it ends.
  t.ChangeState(states[0]);
  ASSERT_TRUE(t.Busy());
  t.ChangeState(states[1]);
  t.ChangeState(states[0]);
  const int before = refreshed;
  ASSERT_TRUE(test::PumpUntil([&] { return refreshed > before && !t.Busy(); }));
  EXPECT_EQ(t.ListedKeys(), first);
}

TEST_F(CheckLists, AHiddenDelayedBoxAsksNothingUntilShown) {
  const std::string state = TSalesHost::States().at(0);
  TSelectionForm t(TSalesHost::Address(), "CODIGOS", state);
  t.box.SetVisible(false);
  const size_t before = TSalesHost::Calls(kCustomersOfState);
  t.box.BindList();
  EXPECT_TRUE(t.box.LoadPending());
  EXPECT_EQ(TSalesHost::Calls(kCustomersOfState), before);
  t.box.SetVisible(true);
  EXPECT_EQ(TSalesHost::Calls(kCustomersOfState), before + 1);
  const std::vector<std::string> listed = TSalesHost::CustomersOf(state);
  EXPECT_EQ(t.ListedKeys(), listed);
  ASSERT_FALSE(listed.empty());
  // The record field takes one integer row per selected customer.
  t.box.SelectKey(Variant(std::stoi(listed.back())));
  TkuvRecordset codes;
  codes.SetDefinitionName("kuvsystem.internaltypes.integerarray");
  codes.SetAsString(t.params.FieldByName("CODIGOS").AsString());
  ASSERT_EQ(codes.RecordCount(), 1);
  codes.First();
  EXPECT_EQ(codes.GetValueByIndex(0).ToString(), listed.back());
}

}  // namespace
}  // namespace kuv
