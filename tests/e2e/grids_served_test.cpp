// Data grids over the host in this process, as ana (of USUARIOS) and admin
// (of ADMIN): column layouts kept in each user's own area of the host's
// settings store, and grouping and column filters over the grouped sales
// (quillomar.vendas.Agrupadas, grouped by UF when they open).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "client/grids/column_menu.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_ex_export.h"
#include "client/grids/filter_item.h"
#include "client/grids/grid_columns_for_tests.h"
#include "client/methodviews/client_registry.h"
#include "client/methodviews/method_view.h"
#include "client/ui/customize_dialog.h"
#include "client/ui/dm_base.h"
#include "client/ui/dm_document.h"
#include "platform/controls/form.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/top_level_windows.h"
#include "platform/data/data_source.h"
#include "platform/graphics/recording_dc.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "platform/values/stored_value.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/com_object.h"
#include "server/common/objects/com_string.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kAgrupadas = "quillomar.vendas.Agrupadas";
// Saved layouts of this view are read back under this key: the transaction name, a backslash, then
// "ResultSet". The tests below read the store directly through it, so it must stay in step with
// kAgrupadas.
constexpr const char* kAgrupadasKey = "quillomar.vendas.Agrupadas\\ResultSet";
const test::TTestUser& kAna = test::kTestUsers[0];
const test::TTestUser& kAdmin = test::kTestUsers[2];

// One host serves the whole suite, so what a test writes to the settings store or to the sales is
// still there for the tests after it. That is why tests that save a layout for ana on a shared key
// end by reverting it, and why the store test uses a key of its own.
class GridsServed : public ::testing::Test {
 protected:
  // The folder and the schema script are put in place before the host starts. A failed ASSERT
  // leaves this function at once, so the host is then not started at all.
  static void SetUpTestSuite() {
    folder_ = test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    ASSERT_TRUE(ForceDirectories(folder_ + "/schema"));
    WriteFileAtomic(folder_ + "/schema/kuvsys_userconf.sql",
                    ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/schema/kuvsys_userconf.sql"));
    host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH);
  }
  static void TearDownTestSuite() { host_.Stop(); }
  // Every test begins as ana, whoever was logged in when the previous one ended.
  void SetUp() override { test::LogClientInAs(kAna); }

  // Counts sales by SQL run on the host object itself, past the client's views, so the expected
  // numbers do not depend on the filtering under test. The condition may use v for the sale and c
  // for its client. The inner join leaves out a sale without a client.
  static int32_t Count(const std::string& where) {
    IntfPtr<IkuvData> rows = host_.Host->CallScript(
        "QUILLOMAR", "select count(*) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where " + where)
                                 ->ResultRows();
    rows->First();
    return rows->ValueByIndex(0).ToInt();
  }
  // The settings registry of the client's present session.
  static IntfPtr<IRegistry> Registry() { return IntfPtr<IRegistry>(new TkuvClientRegistry(host_.Address(), "")); }

  static inline std::string folder_;
  static inline test::TInProcessHost host_;
};

// One value of a key, or nullopt when the key lacks it.
std::optional<std::string> ReadValue(IRegistry& registry, int32_t level, const std::string& key,
                                     const std::string& name) {
  registry.OpenKey(level, key.c_str());
  // Stays nullopt unless the name exists, which lets a test tell a value that was never stored
  // from one stored as an empty text.
  std::optional<std::string> value;
  if (registry.ValueExists(name.c_str())) {
    IString* text = nullptr;
    registry.ReadValue(name.c_str(), &text);
    value = IStringToStr(IntfPtr<IString>::Attach(text).get());
  }
  registry.CloseKey(false);
  return value;
}

void WriteValue(IRegistry& registry, int32_t level, const std::string& key, const std::string& name,
                const std::string& value) {
  registry.OpenKey(level, key.c_str());
  registry.WriteValue(name.c_str(), StrToIString(value).get());
  // Writing closes the key with true, where ReadValue above closes it with false.
  registry.CloseKey(true);
}

// Turns the outcome of a call into text that can be searched. A call that succeeds gives "no
// error", which lacks the expected message, so a missing refusal fails the test just as a wrong
// message does.
std::string RemoteError(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// Level 2 is the user's own area, while 0 and 1 are shared. The test writes as ana, tries what she
// must be refused, then looks at the same key as admin and back again as ana.
TEST_F(GridsServed, TheSettingsStoreKeepsEachUsersKeysInTheirOwnArea) {
  const std::string key = "teste.Chaves\\ResultSet";
  IntfPtr<IRegistry> ana = Registry();
  WriteValue(*ana, 2, key, "VENDA.VISIBLE", "0");
  // A second registry object does the reading, so the value cannot come from anything the writing
  // object holds.
  EXPECT_EQ(ReadValue(*Registry(), 2, key, "VENDA.VISIBLE"), "0");
  IString* user = nullptr;
  ana->GetUser(&user);
  EXPECT_EQ(IStringToStr(IntfPtr<IString>::Attach(user).get()), "ana") << "the session's user";
  // The shared levels are written by ADMIN only; no key steps out of its area.
  EXPECT_NE(RemoteError([&] { WriteValue(*ana, 0, key, "VENDA.ORDER", "1"); }).find("Acesso negado"),
            std::string::npos);
  EXPECT_NE(RemoteError([&] { WriteValue(*ana, 1, key, "VENDA.ORDER", "1"); }).find("Acesso negado"),
            std::string::npos);
  // The first key climbs out at once towards another user's area, the second is empty, and the
  // third goes down one step and up two, ending outside although it begins with a plain name. The
  // host method is called directly, without the client's registry class in between.
  for (const char* outside : {"..\\..\\ADMIN\\admin\\teste", "", "teste\\..\\..\\x"})
    EXPECT_NE(RemoteError([&] {
                KuvCall("kuvsystem.INTFCUST.ReadKey", Names{"level", "key"}, std::vector{Variant(2), Variant(outside)},
                        host_.Address());
              }).find("Chave de personaliza"),
              std::string::npos)
        << outside;

  // The login has to change before Registry() is called, because the registry it makes belongs to
  // the session of that moment.
  test::LogClientInAs(kAdmin);
  EXPECT_EQ(ReadValue(*Registry(), 2, key, "VENDA.VISIBLE"), std::nullopt) << "ana's user level is not admin's";
  WriteValue(*Registry(), 0, key, "VENDA.ORDER", "3");
  test::LogClientInAs(kAna);
  EXPECT_EQ(ReadValue(*Registry(), 0, key, "VENDA.ORDER"), "3") << "every user reads the application level";
}

// A read-only grid over a view of the host (its drop buttons open column
// menus), bound before the view opens, in a document whose container keeps
// its settings on the host, on a shown form.
struct TServedGrid {
  // Members are destroyed in reverse order: the source and the view go first, then the grid, the
  // document, the container and last the form. Parents therefore outlive the controls placed in
  // them, so keep this order when adding a member.
  TForm form;
  TdmDocument container;
  IntfPtr<IDocument> document;
  TDBGridEx grid;
  TkuvMethodView view;
  TDataSource source;
  explicit TServedGrid(const std::string& server) {
    form.SetBounds(0, 0, 900, 500);
    container.SetParent(&form);
    container.SetBounds(0, 0, 900, 500);
    container.HandleNeeded();
    // The registry is made for whoever is logged in now, so a test must log its user in before it
    // builds a TServedGrid. It is set before the document is created inside this container.
    container.Registry = IntfPtr<IRegistry>(new TkuvClientRegistry(server, ""));
    document = IntfPtr<IDocument>(TCustomCOMForm::CreateCOMForm<TDMBase>(static_cast<IFrame*>(&container), nullptr));
    // The document comes back as an interface, but its bounds, its visibility and its role as the
    // grid's parent need the form class behind it.
    auto* documentForm = dynamic_cast<TDMBase*>(document.get());
    documentForm->SetBounds(0, 0, 900, 500);
    documentForm->SetVisible(true);
    grid.SetMeasureContext(std::make_unique<TRecordingDC>());
    grid.SetParent(documentForm);
    grid.SetBounds(0, 0, 800, 400);
    using O = TDBGridExOption;
    grid.SetOptions(Opt(O::dgeTitles) | Opt(O::dgeColSizing) | Opt(O::dgeMultiSelect));
    ShowTopLevelWindow(form, true);
    view.Server = server;
    source.SetDataSet(&view);
    grid.SetDataSource(&source);
  }
  // The body runs before any member is destroyed, so the form is no longer the active window by
  // the time it goes away.
  ~TServedGrid() { SetActiveWindow(nullptr); }
  void Open(const std::string& transaction) {
    view.SetTransaction(transaction);
    view.Open();
  }
  void Reopen() {
    view.Close();
    view.Open();
  }
  Names Shown() { return test::ShownFields(grid); }
  Names Listed() { return test::ListedFields(grid); }
  // The detail rows' values of a field, in row order.
  Names Details(const std::string& field) {
    // A group row carries a value in _level and a detail row has null there. The field is looked
    // up first because a view may have no _level, and then every row counts as a detail. The walk
    // leaves the view at its end, so a test must move to a row again before it acts on one.
    Names values;
    for (view.First(); !view.Eof(); view.Next())
      if (!view.FindField("_level") || view.FieldByName("_level").IsNull())
        values.push_back(view.FieldByName(field).AsString());
    return values;
  }
  // Moves to the group row of a state.
  bool GoToState(const std::string& uf) {
    // Level 0 is the outermost grouping. On success the view stays on the group row found, which
    // is the row ToggleGroup then works on; on failure it is left at the end.
    for (view.First(); !view.Eof(); view.Next())
      if (grid.GroupLevel() == 0 && view.FieldByName("UF").AsString() == uf) return true;
    return false;
  }
  // The column menu opens over the shown columns.
  void OpenMenu(const std::string& field) {
    // The menu is opened by position among the visible columns, not by field index. A hidden or
    // unknown field matches nothing and no menu is opened, which callers notice by checking
    // ColumnMenu().
    const std::vector<TColumn*> shown = grid.VisibleColumns();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i]->FieldName() == field) grid.OpenColumnMenu(static_cast<int32_t>(i));
  }
  // No grouping, the state's column shown again.
  void Ungroup() {
    grid.GroupFields.clear();
    grid.SetGroupFields({});
    // OpenMenu searches visible columns only, so UF must be visible before its menu can be opened.
    view.FieldByName("UF").Visible = true;
  }
  // Opens the column menu of a field, checks the list's rows of these values in this order and confirms.
  void FilterThroughTheMenu(const std::string& field, const Names& values) {
    OpenMenu(field);
    // A failed ASSERT leaves only this helper. The calling test goes on, and its own checks then
    // run without the filter.
    ASSERT_NE(grid.ColumnMenu(), nullptr) << field;
    TColumnMenu& menu = *grid.ColumnMenu();
    for (const std::string& value : values) {
      TkuvMethodView& list = menu.ListView();
      bool found = false;
      // Each value is searched from the first row, so the values may be given in any order. Next
      // is skipped on a match, which keeps the list on the row that the selection call below then
      // ticks.
      for (list.First(); !list.Eof() && !found;)
        if (!(found = ValueText(list.FieldByName(field).AsVariant()) == value)) list.Next();
      ASSERT_TRUE(found) << value;
      menu.List().SelectedRows().SetCurrentRowSelected(true);
    }
    menu.OkClick();
    // Messages still waiting in the queue are handled here, before the caller looks at the filter.
    ProcessMessages();
  }
  // The filter text the result rows really carry, as opposed to GetFilterItem, which gives the
  // values kept for one column.
  std::string Filter() { return FilterText(*view.GetResultRecordset()); }
};

TEST_F(GridsServed, AnasSavedLayoutHoldsExactlyHerColumnsAndAdminDoesNotSeeIt) {
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  // UF is listed although the view opens grouped by it: this list includes fields that grouping
  // hides from the shown columns.
  ASSERT_EQ(t.Listed(), (Names{"VENDA", "DATA", "UF", "SITUACAO", "VALOR", "ATIVA", "NOTA", "OBS"}));
  // Moving VALOR from fifth place to the front gives the layout one recognisable change, which
  // must come back as the order "0" below.
  t.view.FieldByName("VALOR").SetIndex(0);
  t.grid.RememberColumns();
  t.grid.SaveUserLayout();
  IntfPtr<IRegistry> registry = Registry();
  for (const std::string& field : t.Listed()) {
    for (const char* kept : {".VISIBLE", ".ORDER", ".DISPLAYWIDTH"})
      EXPECT_NE(ReadValue(*registry, 2, kAgrupadasKey, field + kept), std::nullopt) << field << kept;
    // These belong to the field's definition rather than to a user's layout, so saving must not
    // copy them into her area.
    for (const char* other : {".FIELDLABEL", ".DEFAULT", ".NOTNULL", ".GROUPNAME", ".READONLY", ".CROSSTAB",
                              ".LOOKUPLIST", ".SOURCEEXPRESSION"})
      EXPECT_EQ(ReadValue(*registry, 2, kAgrupadasKey, field + other), std::nullopt) << field << other;
  }
  EXPECT_EQ(ReadValue(*registry, 2, kAgrupadasKey, "VALOR.ORDER"), "0");
  test::LogClientInAs(kAdmin);
  EXPECT_EQ(ReadValue(*Registry(), 2, kAgrupadasKey, "VALOR.ORDER"), std::nullopt);
  // Registry() follows the login, so ana must be back before the check after the revert reads her
  // level.
  test::LogClientInAs(kAna);
  // "Reverter ao Original": the user level holds the definitions again.
  t.grid.RevertLayout();
  // This also holds when the value is missing altogether. The next check therefore looks at the
  // fields themselves: VALOR must stand behind VENDA again.
  EXPECT_NE(ReadValue(*Registry(), 2, kAgrupadasKey, "VALOR.ORDER"), "0");
  EXPECT_GT(t.view.FieldByName("VALOR").Index(), t.view.FieldByName("VENDA").Index());
}

constexpr const char* kPassThrough = "KUVSYSTEM.DIRECT.PASSTHROUGH";

// Rows as a pass-through query hands them to a view, no call made.
std::unique_ptr<TkuvRecordset> HandedSales() {
  // Two sales, 1 in SP for 10.00 and 2 in RJ for 20.00, with the same three columns that admin's
  // real query returns further down.
  auto rs = test::Table({{"VENDA", 'N', 10}, {"UF", 'A', 2}, {"VALOR", 'N', 15, 2}},
                        {{Variant(1), Variant("SP"), Variant(10.0)}, {Variant(2), Variant("RJ"), Variant(20.0)}});
  for (int32_t i = 0; i < rs->FieldCount(); ++i) rs->FieldDef(i).Flags = 0x01;  // visible
  return rs;
}
// Free-standing rows (kind 2, as every pass-through answer) have no "ResultSet" in their key.
constexpr const char* kPassThroughKey = "KUVSYSTEM.DIRECT.PASSTHROUGH\\Grid1";

// A pass-through grid keeps its layout under its own name: ana over handed
// rows, admin over a real call (whose answer names and shows the query's
// columns, and which opens again); each reads back only their own.
TEST_F(GridsServed, APassThroughGridKeepsEachUsersLayoutUnderItsName) {
  // The grid's name and the transaction together form the key of the layout, so both are set
  // before the view opens. The release gives up this side's ownership of the rows to the view.
  auto handed = [](TServedGrid& t) {
    t.grid.SetName("Grid1");
    t.view.SetTransaction(kPassThrough);
    t.view.AssignRecordset(HandedSales().release());
    t.view.Open();
  };
  {
    TServedGrid t(host_.Address());
    handed(t);
    ASSERT_EQ(t.Shown(), (Names{"VENDA", "UF", "VALOR"}));
    t.view.FieldByName("VALOR").SetIndex(0);
    t.grid.RememberColumns();
    t.grid.SaveUserLayout();
  }
  EXPECT_EQ(ReadValue(*Registry(), 2, kPassThroughKey, "VALOR.ORDER"), "0");
  {
    // The first grid is gone by now, so the order can only come from the store: VENDA, UF, VALOR
    // with VALOR moved to index 0 reads VALOR, VENDA, UF.
    TServedGrid t(host_.Address());
    handed(t);
    EXPECT_EQ(t.Shown(), (Names{"VALOR", "VENDA", "UF"})) << "a new grid reads ana's layout back";
  }

  test::LogClientInAs(kAdmin);
  EXPECT_EQ(ReadValue(*Registry(), 2, kPassThroughKey, "VALOR.ORDER"), std::nullopt) << "not admin's";
  {
    TServedGrid t(host_.Address());
    t.grid.SetName("Grid1");
    t.view.SetTransaction(kPassThrough);
    t.view.SetDynamic(true);  // the fields come with the answer
    t.view.SetParam("DATASOURCE", Variant("QUILLOMAR"));
    // The same join as in Count, so that the number of rows can be compared with the count under a
    // condition that is true for every sale.
    t.view.SetParam("SCRIPT", Variant("select VENDA, UF, VALOR from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE"));
    ASSERT_NO_THROW(t.view.Open());
    EXPECT_EQ(t.view.RecordCount(), Count("1 = 1"));
    // The query's own order also shows that ana's layout, saved under the same transaction and
    // grid name, does not reach admin.
    EXPECT_EQ(t.Shown(), (Names{"VENDA", "UF", "VALOR"})) << "the answer's fields are shown";
    t.view.FieldByName("UF").SetIndex(0);
    t.grid.RememberColumns();
    EXPECT_NO_THROW(t.grid.SaveUserLayout());
    t.view.Close();
    // Closed and opened in the same grid, the view must take up admin's saved order, with UF moved
    // from second place to first.
    ASSERT_NO_THROW(t.view.Open()) << "a dynamic pass-through view opens again";
    EXPECT_EQ(t.Shown(), (Names{"UF", "VENDA", "VALOR"})) << "admin's layout read back";
  }
  test::LogClientInAs(kAna);
  TServedGrid t(host_.Address());
  handed(t);
  EXPECT_EQ(t.Shown(), (Names{"VALOR", "VENDA", "UF"})) << "ana's layout stands";
  // Puts the query's order back and ends ana's use of this key.
  t.grid.RevertLayout();
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "UF", "VALOR"}));
}

TEST_F(GridsServed, AFieldHiddenThroughColunasStaysHiddenAfterReopening) {
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  // The menu entry below is picked by position, so this makes sure that position 3 is SITUACAO. If
  // the view's columns change, both numbers must change together.
  ASSERT_EQ(t.Listed()[3], "SITUACAO");
  t.grid.PopupMenu().Popup(0, 0);
  t.grid.MenuItem(0).Items(3)->Click();  // "Colunas", SITUACAO
  ASSERT_FALSE(t.view.FieldByName("SITUACAO").Visible);
  t.Reopen();
  EXPECT_FALSE(t.view.FieldByName("SITUACAO").Visible);
  // A field that was not touched must still be visible, so the check above cannot pass merely
  // because reopening hides everything.
  EXPECT_TRUE(t.view.FieldByName("VALOR").Visible);
}

// The stand-in of the outside dialog: it hides NOTA for the user and answers true.
class TNotaHidingDialog : public TCOMObject, public ICustomizeDialog {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, ICustomizeDialog)
  bool Execute(const char* key, const char* transaction, int32_t, IRegistry* registry, const char*, IStream*, int32_t,
               bool, bool, IString*, IString*, IInterface*, IInterface*, uint8_t) override {
    // The value goes only to the registry the grid passed in, under the same form of key as a
    // saved layout. The grid's field is not touched here, so NOTA can disappear only if the grid
    // reads its layout again after the true answer.
    WriteValue(*registry, 2, std::string(transaction) + "\\" + key, "NOTA.VISIBLE", "0");
    return true;
  }
};

TEST_F(GridsServed, TheDialogsTrueAnswerReappliesTheLayoutItWrote) {
  RegisterClassObject(ICustomizeDialog::IID, &COMClassOf<TNotaHidingDialog>, kCustomizeDialogModule, nullptr);
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  ASSERT_TRUE(t.view.FieldByName("NOTA").Visible);
  t.grid.ShowAdvancedSettings();
  EXPECT_FALSE(t.view.FieldByName("NOTA").Visible);
  ClearClassObjects();
  // Takes the hidden NOTA out of ana's level again, since later tests open the same view as ana.
  t.grid.RevertLayout();
}

TEST_F(GridsServed, TheGroupedSalesOpenGroupedByStateAndRegroupInLevelOrder) {
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  EXPECT_EQ(t.grid.GroupFields, (Names{"UF"}));
  ASSERT_TRUE(t.grid.IsGrouped());
  t.view.First();
  EXPECT_TRUE(t.grid.IsGroupRow()) << "the first state's group row comes first";
  t.grid.SetGroupFields({"UF", "SITUACAO"});
  const Names shown = t.Shown();
  for (const char* hidden : {"UF", "SITUACAO", "_level"})
    EXPECT_EQ(std::find(shown.begin(), shown.end(), hidden), shown.end()) << hidden;
  t.grid.SetColumnSort("VENDA", false);
  // Each row stays below its groups: the keys (UF, SITUACAO) never go back, and inside a group the sales ascend.
  std::string previous;
  // Sale numbers are above 0, so 0 lets the first sale of each group pass. It is set back at every
  // group row and whenever the keys change.
  int32_t lastSale = 0;
  for (t.view.First(); !t.view.Eof(); t.view.Next()) {
    const std::string keys = t.view.FieldByName("UF").AsString() + "|" + t.view.FieldByName("SITUACAO").AsString();
    const bool group = !t.view.FieldByName("_level").IsNull();
    if (group) {
      lastSale = 0;
      continue;
    }
    // The keys compare as text: "RJ|Aberta" comes before "RJ|Cancelada", and both come before
    // "SP|Aberta". Equal keys are allowed because a group holds several sales.
    EXPECT_GE(keys, previous);
    if (keys != previous) lastSale = 0;
    // Strictly greater, so a sale repeated within its group fails as well.
    EXPECT_GT(t.view.FieldByName("VENDA").AsInteger(), lastSale);
    lastSale = t.view.FieldByName("VENDA").AsInteger();
    previous = keys;
  }
}

TEST_F(GridsServed, ACollapsedStateShowsItsDetailsAfterAFilterChangeUntilTheNextToggle) {
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  // The expected number comes from the database, because a collapsed group's details cannot be
  // counted in the view. It must be above 0, or the checks for collapsed and expanded could not be
  // told apart.
  const int32_t rj = Count("c.UF = 'RJ'");
  ASSERT_GT(rj, 0);
  ASSERT_TRUE(t.GoToState("RJ"));
  t.grid.ToggleGroup();
  auto rjDetails = [&] {
    Names states = t.Details("UF");
    return std::count(states.begin(), states.end(), "RJ");
  };
  EXPECT_EQ(rjDetails(), 0);
  // Both states stay in the filter, so RJ's sales still pass it and any change in their number
  // comes from the collapsing alone.
  t.grid.SetColumnFilter("UF", "\"RJ\",\"SP\"");
  EXPECT_EQ(rjDetails(), rj) << "the filter change shows the details";
  // Counting the details has moved the view to its end, so the group row has to be found again
  // before each toggle.
  ASSERT_TRUE(t.GoToState("SP"));
  t.grid.ToggleGroup();
  // SP was toggled, not RJ. RJ was therefore still remembered as collapsed while the filter change
  // showed its details.
  EXPECT_EQ(rjDetails(), 0) << "the next toggle collapses RJ again";
  ASSERT_TRUE(t.GoToState("RJ"));
  t.grid.ToggleGroup();
  EXPECT_EQ(rjDetails(), rj) << "expanded";
}

TEST_F(GridsServed, ColumnMenusFilterByTheTickedValues) {
  // A sale whose situation holds a double quote.
  host_.Host->CallScript("QUILLOMAR", "update VENDA set SITUACAO = 'Em \"analise\"' where VENDA = 7");
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  t.Ungroup();
  // RJ and SP, ticked in either order.
  for (const Names& ticked : {Names{"RJ", "SP"}, Names{"SP", "RJ"}}) {
    t.FilterThroughTheMenu("UF", ticked);
    // The values come out the same whichever was ticked first, so the filter does not depend on
    // the order of the clicks.
    EXPECT_EQ(t.grid.GetFilterItem("UF").Values, "\"RJ\",\"SP\"");
    EXPECT_EQ(t.Filter(), "(UF in [\"RJ\",\"SP\"])");
    EXPECT_EQ(static_cast<int32_t>(t.Details("VENDA").size()), Count("c.UF in ('RJ', 'SP')"));
    t.grid.ClearColumnFilter("UF");
  }
  // Reopened, the last filtered field still lists every state; another field lists what passes.
  t.FilterThroughTheMenu("UF", {"RJ"});
  t.OpenMenu("UF");
  ASSERT_NE(t.grid.ColumnMenu(), nullptr);
  // Only states with at least one sale can appear in the list, so clients without sales are left
  // out of the expected count.
  EXPECT_EQ(t.grid.ColumnMenu()->ListView().RecordCount(),
            host_.Host->CallScript("QUILLOMAR", "select count(distinct UF) from CLIENTE c where exists "
                                                "(select 1 from VENDA v where v.CLIENTE = c.CLIENTE)")
                ->ResultRows()
                ->ValueByIndex(0)
                .ToInt());
  EXPECT_EQ(t.grid.ColumnMenu()->List().SelectedRows().Count(), 1) << "RJ checked again";
  t.grid.CloseColumnMenu();
  t.grid.ClearColumnFilter("UF");

  // NULL alone, and NULL with a value (which keeps the null rows asked for).
  t.grid.SetColumnFilter("NOTA", "\"NULL\"");
  // In this data the sales without a note are the open ones, which lets the count be taken by
  // situation.
  EXPECT_EQ(static_cast<int32_t>(t.Details("VENDA").size()), Count("v.SITUACAO = 'Aberta'"));
  t.grid.SetColumnFilter("NOTA", "\"NULL\",\"1\"");
  // The quoted "NULL" inside the list is only a text to compare with, so the separate null test is
  // what keeps the rows without a note.
  EXPECT_EQ(t.Filter(), "((NOTA = null ) or (NOTA in [\"NULL\",\"1\"]))");
  EXPECT_EQ(static_cast<int32_t>(t.Details("VENDA").size()),
            Count("v.SITUACAO = 'Aberta' or (v.VENDA = 1 and v.SITUACAO <> 'Aberta')"));
  t.grid.ClearColumnFilter("NOTA");
  // TRUE of a Boolean.
  t.FilterThroughTheMenu("ATIVA", {"True"});
  // A Boolean is kept as a bare TRUE and compared with an equals sign, not as a quoted text in a
  // list.
  EXPECT_EQ(t.grid.GetFilterItem("ATIVA").Values, "TRUE");
  EXPECT_EQ(t.Filter(), "(ATIVA = TRUE)");
  EXPECT_EQ(static_cast<int32_t>(t.Details("VENDA").size()), Count("v.SITUACAO <> 'Cancelada'"));
  t.grid.ClearColumnFilter("ATIVA");
  // A value holding a double quote goes in single quotes.
  t.FilterThroughTheMenu("SITUACAO", {"Em \"analise\""});
  EXPECT_EQ(t.grid.GetFilterItem("SITUACAO").Values, "'Em \"analise\"'");
  EXPECT_EQ(t.Details("VENDA"), (Names{"7"}));
  t.grid.ClearColumnFilter("SITUACAO");
}

TEST_F(GridsServed, NumberAndDateFiltersKeepExactlyTheirRowsAndTheExportWritesOnlyThose) {
  TServedGrid t(host_.Address());
  t.Open(kAgrupadas);
  t.Ungroup();
  // The filter values below are taken from the current row, so they must be read before Details
  // moves the view.
  t.view.Locate("VENDA", Variant(5), 0);
  const std::string valor = FormatFilterValue(t.view.FieldByName("VALOR"));
  const std::string data = FormatFilterValue(t.view.FieldByName("DATA"));
  const std::string valorSql = t.view.FieldByName("VALOR").AsString();
  t.grid.SetColumnFilter("VALOR", valor);
  const Names byValue = t.Details("VENDA");
  // The database compares the sale's value with itself, so the expected count does not depend on
  // how a number is written as text. Other sales with the same value count too, hence the separate
  // check for sale 5.
  EXPECT_EQ(static_cast<int32_t>(byValue.size()),
            Count("v.VALOR = (select VALOR from VENDA where VENDA = 5)"))
      << valor;
  EXPECT_NE(std::find(byValue.begin(), byValue.end(), "5"), byValue.end());
  // Cleared before the date filter is set, so the date's count is not narrowed by the value as
  // well.
  t.grid.ClearColumnFilter("VALOR");
  t.grid.SetColumnFilter("DATA", data);
  const Names byDate = t.Details("VENDA");
  EXPECT_EQ(static_cast<int32_t>(byDate.size()), Count("v.DATA = (select DATA from VENDA where VENDA = 5)")) << data;
  // "Exportar": the title row and the filtered rows.
  const std::string path = folder_ + "/filtradas.xml";
  // The date filter is still on, so a file holding all the sales would have too many rows.
  ExportGridToFile(t.grid, path);
  const std::string sheet = ReadFileBytes(path);
  size_t rows = 0;
  // Every tag that begins with Row is counted, one step past the previous hit each time. Three
  // filtered sales, for example, must give four rows with the title.
  for (size_t at = sheet.find("<Row"); at != std::string::npos; at = sheet.find("<Row", at + 1)) ++rows;
  EXPECT_EQ(rows, byDate.size() + 1);
}

}  // namespace
}  // namespace kuv
