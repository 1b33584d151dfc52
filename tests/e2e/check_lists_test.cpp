// Check lists over the host in this process: the customers of the form's
// state (quillomar.clientes.PorUF) listed for the selection form's
// parameters (quillomar.vendas.Selecao), asynchronously through the main
// thread's queue, reloaded when the state changes, and not asked for while
// a delayed box is hidden.
#include <gtest/gtest.h>

#include <optional>

#include "client/checklists/db_flat_check_list_box.h"
#include "client/grids/record_editor.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "host/host.h"
#include "host/host_server.h"
#include "platform/data/data_source.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/ansi_case.h"
#include "platform/values/stored_value.h"
#include "tests/e2e/host_suite_for_tests.h"

namespace kuv {
namespace {

// The expected customers come from SQL text instead of fixed keys, and the tests check the method
// view's rows or the box's rows against that result, order included. TSelectionForm chains a
// method view, its editable parameters, a data source and the box, but leaves BindList to the
// test, which first sets whether the box is hidden or asynchronous. From there a state change
// travels from the parameter field to the box as a message, and the selected keys travel back into
// the bound field. The host is started once for the suite and its journal is shared, so calls are
// counted as differences.
constexpr const char* kCustomersOfState = "quillomar.clientes.PorUF";

class CheckLists : public test::THostSuite {
 protected:
  static void SetUpTestSuite() { StartHost(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"}); }
  // Journal entries are compared with the name again, ignoring case, and only equal ones add one
  // to the count.
  static size_t Calls(const std::string& method) {
    size_t count = 0;
    for (const THostJournalEntry& e : host_.Host->Tasks().Journal(method)) count += AnsiSameText(e.Task.Method, method);
    return count;
  }
  static std::string Customers(const std::string& state) {
    return "select CLIENTE from CLIENTE where UF = '" + state + "' order by CLIENTE";
  }
  // The states of the sample, those with the most customers first.
  static std::vector<std::string> States() {
    // The second sort key, UF, keeps the order fixed when two states have equally many customers.
    return Column("select UF from CLIENTE group by UF order by count(*) desc, UF");
  }
};

// The selection form's parameters, edited, with a check list in a form.
struct TSelectionForm {
  // Members are destroyed in reverse order, so the box goes before the form, source and parameters
  // it was given pointers to. Keep it last.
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
    // The state is set before the box is attached, so its first list is already for this state.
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
  // Walking the rows leaves the list's cursor at the end, so a test must position it again before
  // it acts on the current row.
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
    // The message carries the field's address and follows the assignment, so the box finds the new
    // state when it handles it.
    box.Perform(MF_FIELDCHANGED, reinterpret_cast<uintptr_t>(&uf));
  }
};

TEST_F(CheckLists, TheSampleHasTheCustomersOfAStateAndASelectionFormOverThem) {
  TkuvMethodView customers;
  customers.Server = host_.Address();
  customers.SetTransaction(kCustomersOfState);
  EXPECT_EQ(customers.ParamSymbolDef(0).Flags & 0x02, 0x02) << "UF follows the form";
  customers.SetParam("UF", Variant("SP"));
  customers.Open();
  std::vector<std::string> keys;
  for (customers.First(); !customers.Eof(); customers.Next())
    keys.push_back(customers.FieldByName("CLIENTE").AsString());
  EXPECT_EQ(keys, Column(Customers("SP")));
  // Two empty lists would also compare equal above.
  ASSERT_FALSE(keys.empty());

  TkuvMethodView selection;
  selection.Server = host_.Address();
  selection.SetTransaction("quillomar.vendas.Selecao");
  ASSERT_EQ(selection.ParamCount(), 3);
  const TKUVSymbolDef& names = selection.ParamSymbolDef(1);
  // The joined text checks four properties at once: name CLIENTES, data type A, editor kind 4 and
  // lookup source clientes.PorUF.
  EXPECT_EQ(names.Name() + names.DataType() + std::to_string(names.EditorKind) + names.LookupSource,
            "CLIENTESA4clientes.PorUF");
  const TKUVSymbolDef& codes = selection.ParamSymbolDef(2);
  EXPECT_EQ(codes.Name() + codes.DataType() + std::to_string(codes.EditorKind) + codes.TypeName(),
            "CODIGOSR6kuvsystem.internaltypes.integerarray");
  selection.SetParam("UF", Variant("SP"));
  EXPECT_NO_THROW(selection.Open());
}

TEST_F(CheckLists, AsynchronousRowsArriveThroughTheMainThreadQueueAndAStateChangeReloadsAndClears) {
  const std::vector<std::string> states = States();
  ASSERT_GE(states.size(), 2u);
  TSelectionForm t(host_.Address(), "CLIENTES", states[0]);
  // The option and the counter are in place before BindList, so the first refresh is counted.
  t.box.AsyncLists = true;
  int refreshed = 0;
  t.box.OnRefreshed = [&](TDBFlatCheckListBox&) { ++refreshed; };
  t.box.BindList();
  ASSERT_NE(t.box.ListView(), nullptr);
  EXPECT_TRUE(t.box.ParamsBound());
  EXPECT_TRUE(t.box.ListView()->IsEmpty()) << "rows appear only through the queue";
  ASSERT_TRUE(test::PumpUntil([&] { return refreshed > 0; }));
  const std::vector<std::string> first = Column(Customers(states[0]));
  EXPECT_EQ(t.ListedKeys(), first);
  ASSERT_GE(first.size(), 2u);

  // Record numbers start at 1, so rows 1 and 2 are first[0] and first[1]; keys 3 and 7 would give
  // "(3,7)" in the field.
  for (int32_t recNo : {1, 2}) {
    t.box.ListView()->SetRecNo(recNo);
    t.box.ToggleCurrentRow();
  }
  EXPECT_EQ(t.params.FieldByName("CLIENTES").AsString(), "(" + first[0] + "," + first[1] + ")");

  t.ChangeState(states[1]);
  // This is checked before the queue is pumped: the selection is cleared at the change, not when
  // the new rows arrive.
  EXPECT_EQ(t.box.SelectedRows().Count(), 0) << "the selection goes with the old rows";
  ASSERT_TRUE(test::PumpUntil([&] { return refreshed > 1 && !t.box.ListView()->IsEmpty(); }));
  EXPECT_EQ(t.ListedKeys(), Column(Customers(states[1])));
  EXPECT_EQ(t.box.SelectedRows().Count(), 0);
  EXPECT_TRUE(t.params.FieldByName("CLIENTES").IsNull()) << "keys of another state are dropped while editing";

  // A change while the list is still being fetched fetches again when it ends.
  t.ChangeState(states[0]);
  // Without a fetch under way here, the two changes below would not overlap it.
  ASSERT_TRUE(t.Busy());
  t.ChangeState(states[1]);
  t.ChangeState(states[0]);
  const int before = refreshed;
  // A refresh alone is not enough, since the follow-up fetch may still be running; the last state
  // set is states[0], so its rows must remain.
  ASSERT_TRUE(test::PumpUntil([&] { return refreshed > before && !t.Busy(); }));
  EXPECT_EQ(t.ListedKeys(), first);
}

TEST_F(CheckLists, AHiddenDelayedBoxAsksNothingUntilShown) {
  const std::string state = States().at(0);
  TSelectionForm t(host_.Address(), "CODIGOS", state);
  t.box.SetVisible(false);
  // Taken after construction, so earlier calls by other tests or the setup do not count.
  const size_t before = Calls(kCustomersOfState);
  t.box.BindList();
  EXPECT_TRUE(t.box.LoadPending());
  EXPECT_EQ(Calls(kCustomersOfState), before);
  t.box.SetVisible(true);
  // Nothing is pumped here: showing the box makes exactly one call, and its rows can be read at
  // once.
  EXPECT_EQ(Calls(kCustomersOfState), before + 1);
  const std::vector<std::string> listed = Column(Customers(state));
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
