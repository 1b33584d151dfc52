// Lookups of generated forms over the host in this process: a form whose
// CLIENTE takes its value from quillomar.clientes.Busca through the compound
// lookup its method frame places (kind 5: with the filter drop-down), and
// the filter drop-down over the same transaction.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "client/framecontrols/frame_buttons.h"
#include "client/frameeditors/flat_db_lookup_combo_box.h"
#include "client/lookups/compound_lookup.h"
#include "client/lookups/lookup_filter_settings.h"
#include "client/lookups/lookup_frame_controls.h"
#include "client/lookups/method_filter.h"
#include "client/methodframe/frame_control_factory.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/method_view.h"
#include "client/ui/flat_check_box.h"
#include "client/ui/flat_edit.h"
#include "platform/config/registry.h"
#include "platform/controls/beep.h"
#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/stored_value.h"
#include "server/common/objects/main_thread.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/remote/client_settings.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv {
namespace {

// Drives the lookup controls against a host in the same process and checks the form's fields, the
// saved settings and the calls the host recorded. One host serves the whole suite, while
// TCustomerForm builds a fresh form of one row, and Customers reads the expected rows by a direct
// query instead of through the lookup. Answers to calls in the background come through the main
// thread's queue, so a test must pump with PumpUntil before it looks at their effect. The host's
// journal grows from test to test, hence the comparisons with an earlier count or the last entry.
constexpr const char* kSearch = "quillomar.clientes.Busca";

// Runs the main thread's queue and the windows' messages (a closed filter
// frees itself through them) until done holds, 20 seconds at most.
bool PumpUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until) {
    CheckSynchronize(5);
    ProcessMessages();
  }
  // Asks once more, so a condition met in the last round still counts when the time has run out.
  return done();
}
// The forms here set no key of their own, so their lookups save under this default; SetUp and the
// settings test must use the same one to reach those values.
constexpr const char* kFrameKey = TCustomMethodFrame::kDefaultRegKey;

// Notes that a component it watches was freed.
class TFreeWatch : public TComponent {
 public:
  bool Freed = false;

 protected:
  // Does not look at which component went, so one watch is good for one component only. It has to
  // be registered through FreeNotification and must outlive what it watches.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove) Freed = true;
  }
};

// All three are kept as text, so they compare directly with AsString and with the journal's
// parameters.
struct TCustomer {
  std::string Code, Name, State;
};

class Lookups : public ::testing::Test {
 protected:
  // The host is static and shared, so it is stopped once, after the last test of the suite.
  static void TearDownTestSuite() { host_.Stop(); }
  static void SetUpTestSuite() {
    test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH);
    // Calls by service name (the cancel of a call) find this host.
    TkuvClientSettings client = TkuvClientCfg::Settings();
    // Only the address is changed in a copy of the current settings; the others go back as they
    // were.
    client.ForceAddress = host_.Address();
    TkuvClientCfg::SetSettings(client);
    RegisterStandardFrameControls();
    // Has to happen before the first TCustomerForm is built, because its Lookup() expects the
    // frame to have placed a TCompoundLookup for CLIENTE.
    RegisterLookupFrameControls();
  }
  void SetUp() override {
    SetBeepRoutine([this] { ++beeps_; });
    // The settings outlive a form and even the process. A filter left by an earlier test would
    // otherwise be applied to the next form and change its searches.
    for (const char* value : {"AutoFilter", "FilterData", "FilterDataVersion"}) {
      TRegistry registry;
      if (registry.OpenKey(LookupFilterKey(kFrameKey, "CLIENTE"), false)) registry.DeleteValue(value);
    }
  }
  // The routine captures this fixture, which is destroyed after the test, so it must not stay
  // installed.
  void TearDown() override { SetBeepRoutine(nullptr); }
  // The order by CLIENTE makes at(0), at(1) and at(2) the same customers on each call, so a test
  // may call this again instead of keeping the list.
  static std::vector<TCustomer> Customers() {
    IntfPtr<IkuvData> rows =
        host_.Host->CallScript("QUILLOMAR", "select CLIENTE, NOME, UF from CLIENTE order by CLIENTE")->ResultRows();
    std::vector<TCustomer> customers;
    for (rows->First(); !rows->Eof(); rows->Next())
      customers.push_back({ValueText(rows->ValueByIndex(0)), ValueText(rows->ValueByIndex(1)),
                           ValueText(rows->ValueByIndex(2))});
    return customers;
  }
  // The calls of the search so far, with their parameters.
  static std::vector<std::string> SearchCalls() {
    std::vector<std::string> calls;
    for (const THostJournalEntry& e : host_.Host->Tasks().Journal(kSearch))
      if (AnsiSameText(e.Task.Method, kSearch)) calls.push_back(e.Task.Params);
    return calls;
  }

  static inline test::TInProcessHost host_;
  int beeps_ = 0;
};

// A form's record, CLIENTE (looked up in clientes.Busca by code, kind 5)
// and UF, edited in a method frame on a shown window.
struct TCustomerForm {
  TkuvMethodView view;
  TForm window;
  TkuvMethodFrame frame;

  // The order matters: the column's lookup properties are set before the view takes the rows, and
  // the hook is in place before the frame gets its view, since the list may be asked for as soon
  // as the controls load. A cliente that is not null therefore starts a lookup during
  // construction.
  TCustomerForm(const std::string& server, const Variant& cliente,
                decltype(TCustomMethodFrame::OnGetLookupData) getLookupData = nullptr) {
    auto rows = test::Table({{"CLIENTE", 'N', 10}, {"UF", 'A', 2}}, {{cliente, Variant::Null()}});
    TKUVSymbolDef& def = rows->FieldDef(0);
    def.Flags = kSymbolVisible;
    def.LookupSource = kSearch;
    def.LookupKey = "CLIENTE";
    def.LookupCode = "CLIENTE";
    def.LookupDisplay = "NOME";
    def.EditorKind = 5;
    rows->FieldDef(1).Flags = kSymbolVisible;
    view.Server = server;
    // The view takes over the recordset here, so rows must not be used afterwards.
    view.SetClientRecordset(rows.release());
    view.Open();
    window.SetBounds(0, 0, 600, 300);
    frame.SetName("Pedido");
    frame.SetParent(&window);
    frame.SetBounds(0, 0, 600, 300);
    // Text is measured on a recording context instead of a real device.
    frame.SetMeasureContext(std::make_unique<TRecordingDC>());
    frame.SetViewType(TViewType::vtFields);
    frame.OnGetLookupData = std::move(getLookupData);
    window.Show();
    frame.SetMethodView(&view);
    frame.LoadPageLists(false);
  }
  // Detaches the frame while the view still exists. The members then go in reverse order: the
  // frame, its parent window and last the view.
  ~TCustomerForm() { frame.SetMethodView(nullptr); }
  // Finds the control by field name, not by position. A control of another kind makes the cast
  // throw, so a test fails here rather than working on the wrong control.
  TCompoundLookup& Lookup() {
    for (int i = 0; i < frame.FieldInfoCount(); ++i)
      if (frame.FieldInfoAt(i).Name == "CLIENTE") return dynamic_cast<TCompoundLookup&>(*frame.FieldControl(i));
    throw Exception("no CLIENTE");
  }
  std::string Value(const char* field) { return view.FieldByName(field).AsString(); }
  // Stands in for a user's typing: the text alone does not mark the edit as changed, so the flag
  // is set by hand before the code is accepted.
  void Type(const std::string& code) {
    Lookup().CodeEdit().SetText(code);
    Lookup().CodeEdit().SetModified(true);
    Lookup().AcceptCode();
  }
};

TEST_F(Lookups, TheSearchTransactionFindsByNameAndStateAndCopiesTheState) {
  TkuvMethodView search;
  search.Server = host_.Address();
  search.SetTransaction(kSearch);
  ASSERT_EQ(search.ParamCount(), 3);
  EXPECT_EQ(search.ParamSymbolDef(0).Flags & kSymbolVisible, kSymbolVisible);
  EXPECT_EQ(search.ParamSymbolDef(2).Flags & kSymbolVisible, 0) << "CLIENTE is a hidden key";
  const std::vector<TCustomer> customers = Customers();
  ASSERT_GE(customers.size(), 3u);
  // Takes the second to fourth characters of the name, so "Marcos" would give "%arc%"; the match
  // must work inside a name, not only at its start.
  search.SetParam("NOME", Variant("%" + customers[1].Name.substr(1, 3) + "%"));
  search.SetParam("UF", Variant(customers[1].State));
  search.Open();
  // Without a row the loop below would pass without checking anything.
  ASSERT_GT(search.RecordCount(), 0);
  for (search.First(); !search.Eof(); search.Next())
    EXPECT_EQ(search.FieldByName("UF").AsString(), customers[1].State);
  EXPECT_EQ(search.ResultSymbolDef(2).Flags & 0x02, 0x02) << "UF is copied back";
}

TEST_F(Lookups, ATypedCodeIsTakenWithItsStateOrBeepsAndKeepsThePreviousOne) {
  TCustomerForm form(host_.Address(), Variant::Null());
  TCompoundLookup& lookup = form.Lookup();
  // Arranged: the code edit 7 x CLIENTE's 4 stored bytes, the list 3 pixels
  // right of it, the filter button 18 wide at the right.
  ASSERT_TRUE(lookup.FilterAllowed());
  // 7 x 4 gives a code edit 28 wide, and 3 pixels more put the list at 31. In a lookup 300 wide
  // the list would take 300 - 31 - 18 = 251 and end at 282, where the button starts.
  EXPECT_EQ(lookup.CodeEdit().BoundsRect(), (TRect{0, 0, 28, lookup.Height()}));
  EXPECT_EQ(lookup.ComboBox()->Left(), 31);
  EXPECT_EQ(lookup.ComboBox()->Width(), lookup.Width() - 31 - 18);
  EXPECT_EQ(lookup.FilterButton().Left(), lookup.Width() - 18);

  const TCustomer second = Customers().at(1);
  form.Type(second.Code);
  // No pumping is needed: the fields are already filled when AcceptCode returns.
  EXPECT_EQ(form.Value("CLIENTE"), second.Code);
  EXPECT_EQ(form.Value("UF"), second.State);
  EXPECT_EQ(beeps_, 0);
  ASSERT_FALSE(SearchCalls().empty());
  EXPECT_NE(SearchCalls().back().find("CLIENTE=" + second.Code), std::string::npos) << SearchCalls().back();

  // A code no customer has. The field and the text in the edit must both go back to the last
  // accepted code.
  form.Type("99999");
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(form.Value("CLIENTE"), second.Code);
  EXPECT_EQ(lookup.CodeEdit().Text(), second.Code);
}

TEST_F(Lookups, AFormValueTheListDoesNotHoldIsCleared) {
  TCustomerForm form(host_.Address(), Variant(99999));
  // The constructor only starts the lookup of 99999; the field is cleared once the empty answer
  // has come through the queue.
  ASSERT_TRUE(PumpUntil([&] { return form.view.FieldByName("CLIENTE").IsNull(); }));
  EXPECT_NE(SearchCalls().back().find("CLIENTE=99999"), std::string::npos);

  TCustomerForm known(host_.Address(), Variant(std::stoi(Customers().at(0).Code)));
  TkuvMethodView& list = dynamic_cast<TkuvMethodView&>(*known.Lookup().LookupView());
  // Waiting for the record count alone could catch the list before its call has ended.
  ASSERT_TRUE(PumpUntil([&] { return !list.IsBusy() && list.RecordCount() == 1; }));
  EXPECT_EQ(known.Value("CLIENTE"), Customers().at(0).Code);
  EXPECT_EQ(known.Lookup().ComboBox()->DisplayText(), Customers().at(0).Name);
}

TEST_F(Lookups, TheFramesHookMayFillTheListInsteadOfTheServer) {
  const size_t before = SearchCalls().size();
  std::vector<std::string> asked;
  // The hook returns true to say that it has dealt with the list. It must have been called exactly
  // once, for CLIENTE, by the time the constructor returns, with no new call in the journal.
  TCustomerForm form(host_.Address(), Variant(1),
                     [&](TCustomMethodFrame&, const std::string& field, TkuvMethodView&) {
                       asked.push_back(field);
                       return true;
                     });
  EXPECT_EQ(asked, std::vector<std::string>{"CLIENTE"});
  EXPECT_EQ(SearchCalls().size(), before);
}

TEST_F(Lookups, SearchStartsAtTheThirdCharacterWithFiftyRowsAndTheTextInsideWildcards) {
  TCustomerForm form(host_.Address(), Variant::Null());
  TCompoundLookup& lookup = form.Lookup();
  const std::string text = Customers().at(0).Name.substr(1, 3);
  const size_t before = SearchCalls().size();
  // One and two characters must not reach the host, so the journal keeps its size until the third.
  lookup.Search(text.substr(0, 1));
  lookup.Search(text.substr(0, 2));
  EXPECT_EQ(SearchCalls().size(), before);
  lookup.Search(text);
  EXPECT_EQ(lookup.LookupView()->RowLimit, 50);
  ASSERT_TRUE(PumpUntil([&] { return !lookup.Searching(); }));
  // Exactly one more: the two short texts were not queued up to be sent later.
  ASSERT_EQ(SearchCalls().size(), before + 1);
  EXPECT_NE(SearchCalls().back().find("NOME=%" + text + "%"), std::string::npos) << SearchCalls().back();
  TkuvCustomMethodView& rows = *lookup.LookupView();
  ASSERT_GT(rows.RecordCount(), 0);
  for (rows.First(); !rows.Eof(); rows.Next())
    EXPECT_NE(AnsiUpperCase(rows.FieldByName("NOME").AsString()).find(AnsiUpperCase(text)), std::string::npos);
}

TEST_F(Lookups, TheFilterDropDownTakesTheCustomerItFinds) {
  TCustomerForm form(host_.Address(), Variant::Null());
  TCompoundLookup& lookup = form.Lookup();
  const TCustomer third = Customers().at(2);
  lookup.OpenFilter();
  // The filter belongs to the lookup and is gone once Filter() gives null, so this pointer must
  // not be used after the wait below.
  TMethodFilter* filter = lookup.Filter();
  ASSERT_NE(filter, nullptr);
  EXPECT_GE(filter->Width(), 300);
  filter->Frame().ParamsView()->FieldByName("NOME").SetAsString(third.Name);
  // Runs the search as a click on the frame's first link would. A single match is taken at once
  // and closes the filter.
  filter->FirstLinkClick();
  ASSERT_TRUE(PumpUntil([&] { return lookup.Filter() == nullptr; }));
  EXPECT_EQ(form.Value("CLIENTE"), third.Code);
  EXPECT_EQ(form.Value("UF"), third.State);
  EXPECT_TRUE(lookup.ChosenFromFilter());
}

TEST_F(Lookups, TheFilterOutcomeOverTheHost) {
  struct Case {
    const char* name;
    std::string nome;
    // Whether OnFilterConfirmed is expected at all; result is what the filter reports there, and
    // boxes counts the messages shown. With "%" several customers match, so the filter confirms
    // with a false result; with an unknown name it only shows a message.
    bool confirmed;
    bool result;
    size_t boxes;
  };
  const Case cases[] = {
      {"one customer", Customers().at(0).Name, true, true, 0},
      {"several without the list", "%", true, false, 0},
      {"nobody", std::string("Ninguém com este nome"_w), false, false, 1},
  };
  // Static, so that the hook below can use it without a capture. It keeps its content between
  // rounds and is emptied for each case.
  static std::vector<std::string> boxes;
  InstallMessageBoxHooks(
      [](const std::string& text, const std::string&, uint32_t) {
        boxes.push_back(text);
        return IDOK;
      },
      nullptr);
  TForm window;
  window.SetBounds(0, 0, 400, 300);
  window.Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    TkuvMethodView search;
    search.Server = host_.Address();
    search.SetTransaction(kSearch);
    std::vector<bool> outcome;
    bool gone = false;
    // Not deleted here, because a closed filter frees itself through the window's messages.
    auto* filter = new TMethodFilter();
    filter->Frame().SetMeasureContext(std::make_unique<TRecordingDC>());
    filter->OnFilterConfirmed = [&](TMethodFilter& f) { outcome.push_back(f.Result()); };
    filter->OnFilterClose = [&](TMethodFilter&, TCloseAction&) { gone = true; };
    filter->DropDownFilter(10, 10, false, "Filtrar", "CLIENTE", &search, false, 300);
    filter->Frame().ParamsView()->FieldByName("NOME").SetAsString(c.nome);
    filter->FirstLinkClick();
    EXPECT_NE(filter->Overlay(), nullptr) << "the overlay is up during the run";
    // Closing and confirming are separate events, so both are awaited where a confirmation is due;
    // without one, closing is enough.
    ASSERT_TRUE(PumpUntil([&] { return gone && (outcome.size() > 0 || !c.confirmed); }));
    // The view lives on this round's stack and must have no call under way when it goes.
    ASSERT_TRUE(PumpUntil([&] { return !search.IsBusy(); }));
    EXPECT_EQ(outcome, c.confirmed ? std::vector<bool>{c.result} : std::vector<bool>{});
    EXPECT_EQ(boxes.size(), c.boxes);
  }
  RemoveMessageBoxHooks();
}

TEST_F(Lookups, ClosingTheFilterMidRunRestoresTheViewAndCancelsTheCall) {
  TForm window;
  window.SetBounds(0, 0, 400, 300);
  window.Show();
  TkuvMethodView search;
  search.Server = host_.Address();
  search.SetTransaction(kSearch);
  int ownRefreshes = 0;
  search.OnRefreshDone = [&](TkuvCustomMethodView&) { ++ownRefreshes; };
  bool confirmed = false;
  // Declared ahead of the filter and kept to the end of the test, so it still exists when the
  // filter frees itself.
  TFreeWatch watch;
  auto* filter = new TMethodFilter();
  filter->FreeNotification(&watch);
  filter->Frame().SetMeasureContext(std::make_unique<TRecordingDC>());
  filter->OnFilterConfirmed = [&](TMethodFilter&) { confirmed = true; };
  filter->DropDownFilter(10, 10, false, "Filtrar", "", &search, false, 300);
  filter->FirstLinkClick();
  // Nothing pumps the queue between the click and this check, so even a fast answer cannot have
  // been handled yet.
  ASSERT_TRUE(filter->Running()) << "the answer comes through the main thread's queue";
  EXPECT_EQ(search.ExecMode, 1);
  try {
    filter->CancelClick();
  } catch (const Exception& e) {
    // The call may end before its cancel arrives: the host says it runs no more,
    // and the filter, enabled again, closes at the next request.
    EXPECT_NE(std::string(e.what()).find(std::string(" execução"_w)), std::string::npos) << e.what();
    filter->CancelClick();
  }
  // The filter switched the view's mode to 1 for its run and must put it back on closing, since
  // the view belongs to the caller.
  EXPECT_EQ(search.ExecMode, 0);
  EXPECT_FALSE(filter->Running());
  EXPECT_EQ(filter->Overlay(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !search.IsBusy(); })) << "the call is cancelled, not waited for";
  ASSERT_TRUE(PumpUntil([&] { return watch.Freed; })) << "the filter frees itself";
  EXPECT_FALSE(confirmed);
  // The view's own handler is back after the cancel, so an answer already on its way may still
  // call it once, while the filter must not confirm any more.
  EXPECT_LE(ownRefreshes, 1) << "a late answer reaches the view's own handler only";
}

TEST_F(Lookups, FilterSettingsRoundTripIgnoreAnotherVersionAndDropCorruptData) {
  const TCustomer first = Customers().at(0);
  int32_t version = -1;
  {
    TCustomerForm form(host_.Address(), Variant::Null());
    TCompoundLookup& lookup = form.Lookup();
    // The version of the search's parameters, which is saved beside the filter data to tell
    // whether the data still fits them.
    version = lookup.LookupView()->GetParamsRecordset()->Schema()->DefVersion();
    lookup.OpenFilter();
    lookup.Filter()->Frame().ParamsView()->FieldByName("NOME").SetAsString(first.Name);
    lookup.Filter()->AutoFilterBox().SetChecked(true);
    lookup.Filter()->FirstLinkClick();
    ASSERT_TRUE(PumpUntil([&] { return lookup.Filter() == nullptr; }));
    EXPECT_TRUE(lookup.AutoFilter());
  }  // the frame saves the settings as it goes
  const TLookupFilterSettings saved = ReadLookupFilterSettings(kFrameKey, "CLIENTE");
  EXPECT_TRUE(saved.AutoFilter);
  EXPECT_EQ(saved.FilterDataVersion, version);
  ASSERT_FALSE(saved.FilterData.empty());

  struct Case {
    const char* name;
    int32_t version;
    std::string data;
    bool autoFilter;
    std::string nome;
    // What the registry holds after the form has loaded, as opposed to autoFilter, which is what
    // the lookup uses. Another version only leaves the filter unused and keeps the saved flag;
    // corrupt data clears the saved flag, although this lookup still has it on.
    bool autoFilterKept;
  };
  const Case cases[] = {
      {"the same version", version, saved.FilterData, true, first.Name, true},
      {"another version", version + 1, saved.FilterData, false, "", true},
      {"corrupt data", version, "\x01\x02\x03", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the form exists, because the lookup reads its settings while the form is
    // built.
    WriteLookupAutoFilter(kFrameKey, "CLIENTE", true);
    WriteLookupFilterData(kFrameKey, "CLIENTE", c.data, c.version);
    TCustomerForm form(host_.Address(), Variant::Null());
    TCompoundLookup& lookup = form.Lookup();
    EXPECT_EQ(lookup.AutoFilter(), c.autoFilter);
    TkuvMethodView& list = dynamic_cast<TkuvMethodView&>(*lookup.LookupView());
    EXPECT_EQ(list.GetParam("NOME").IsNull() ? std::string() : list.GetParam("NOME").ToString(), c.nome);
    // Read while the form is still alive, since its frame saves the settings again when it goes.
    EXPECT_EQ(ReadLookupFilterSettings(kFrameKey, "CLIENTE").AutoFilter, c.autoFilterKept);
    // Only the first case has both the flag and a name to search with, so only there can the list
    // be expected to hold that one customer.
    if (c.autoFilter && !c.nome.empty()) {
      lookup.DropDownList();  // the stale list loads with the saved filter
      EXPECT_EQ(list.RecordCount(), 1);
      lookup.ComboBox()->CloseUp(false);
    }
  }
}

}  // namespace
}  // namespace kuv
