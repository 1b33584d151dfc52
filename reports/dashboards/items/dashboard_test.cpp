// The dashboard document: its element, lazy loading, the walks over its
// items with headers first, its header band, prompts from the page
// conditions and tags, live and design mode, and its headers' context.
#include "reports/dashboards/items/dashboard.h"

#include <gtest/gtest.h>

#include <regex>

#include "client/methodframe/method_frame.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/pager.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/core/exception.h"
#include "reports/dashboards/items/dash_item_factory.h"
#include "reports/dashboards/items/dash_panel.h"
#include "reports/dashboards/items/dash_prompt.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/dashboards/items/string_list_adapter.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_page_geometry.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::ErrorOf;

// Everything the dashboard did to its items, in order.
using TDashLog = std::vector<std::string>;

// An item that records what it is asked and whose readiness is set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TLoggingItem : public TMDODashPanel, public IMDPromptHost {
 public:
  explicit TLoggingItem(TComponent* owner) : TMDODashPanel(owner) {}
  // QueryInterface turns GetInterface's yes or no into a result code, so both ways of asking for
  // an interface agree.
  int32_t QueryInterface(const TGUID& iid, void** obj) override { return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE; }
  bool GetInterface(const TGUID& iid, void** obj) override {
    // The prompt host is tried before the panel's own interfaces. The dashboard's mode change
    // finds its targets through this interface, so without this line no "live" or "design" entry
    // would be logged.
    if (QueryFor<TLoggingItem, IMDPromptHost>(this, iid, obj) == S_OK) return true;
    return TMDODashPanel::GetInterface(iid, obj);
  }
  std::string GetTypeName() override { return "dash.test"; }
  // For a header this answer decides PromptsComplete, and with it whether the other items are
  // opened. For an ordinary item the dashboard's prompts do not depend on it.
  bool IsReady() override { return Ready; }
  // The tag is read at the moment of the call, so the entry shows whether the dashboard had handed
  // its tags down by then: "open" before, "open UF=SP" after.
  void DoOpen() override { Note("open" + TagText()); }
  void DoClose() override { Note("close"); }
  void DoPrepare() override { Note("prepare" + TagText()); }
  // This replaces the panel's Unprepare and does not call it, so a test sees the request and
  // nothing else happens to the item.
  void Unprepare() override { Note("unprepare"); }
  void DoRefresh() override { Note("refresh"); }
  IntfPtr<IkuvData> FindData(const std::string& name) override {
    // The call is noted before the panel answers, so the log shows the order of the search even
    // when nothing is found.
    Note("find " + name);
    return TMDODashPanel::FindData(name);
  }
  bool GetShowPrompt() override { return shown_; }
  void SetShowPrompt(bool value) override {
    shown_ = value;
    Note(value ? "live" : "design");
  }

  // Not owned. It stays null for items the factory makes while XML is read, and those items record
  // nothing.
  TDashLog* Log = nullptr;
  bool Ready = true;

 private:
  void Note(const std::string& what) {
    if (Log) Log->push_back(Name() + " " + what);
  }
  // An empty UF tag adds nothing to the entry, so a bare "open" means that the item had no value
  // for UF.
  std::string TagText() {
    const Variant uf = GetTag("UF");
    return uf.IsEmpty() ? "" : " UF=" + uf.ToString();
  }
  bool shown_ = false;
};

// The header item: the same, with the header marker and a fixed context.
class TLoggingHeader : public TLoggingItem, public IMDDashHeaderItem, public IMDContextFilter {
 public:
  using TLoggingItem::TLoggingItem;
  int32_t QueryInterface(const TGUID& iid, void** obj) override { return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE; }
  bool GetInterface(const TGUID& iid, void** obj) override {
    // These two interfaces set a header apart from an ordinary item: the marker puts it among the
    // headers in the dashboard's walks, and the context filter lets the dashboard count and read
    // its sections. Everything else falls through to the logging item.
    if (QueryFor<TLoggingHeader, IMDDashHeaderItem, IMDContextFilter>(this, iid, obj) == S_OK) return true;
    return TLoggingItem::GetInterface(iid, obj);
  }
  int32_t Count() override { return static_cast<int32_t>(Sections.size()); }
  IntfPtr<IMDContextValues> Get(int32_t index) override {
    // The index counts within this header alone. at() throws when it is out of range, so the
    // dashboard must first take off the sections of the headers before this one.
    return IntfPtr<IMDContextValues>(new TMDStringListAdapter(Sections.at(static_cast<size_t>(index))));
  }
  bool IsActive() override { return true; }
  // One entry per section, each a list of name and value pairs. A test fills it after the header
  // is made.
  std::vector<TMDStringListAdapter::TPairs> Sections;
};
#pragma GCC diagnostic pop

// A dashboard whose headers are logging header items.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TLoggingDashboard : public TMDODashboard {
 public:
  // One log for the headers and the items added by AddLoggingItem, so the order of calls between
  // different items can be compared.
  TDashLog Log;
  // In order of creation, which is also the order of their names. The pointers are not owned: the
  // dashboard owns the headers through Own.
  std::vector<TLoggingHeader*> Headers;
  bool PlainHeaders = false;

 protected:
  TControl* CreateHeaderItem() override {
    // A null result makes the dashboard fall back to a plain page header, which is neither logged
    // nor listed in Headers.
    if (PlainHeaders) return nullptr;
    auto* header = Own(std::make_unique<TLoggingHeader>(this));
    // The name comes from the number of headers made so far: with an empty list the first is H1,
    // the next H2. The tests rely on these names in the log and in the saved XML.
    header->SetName("H" + std::to_string(Headers.size() + 1));
    header->Log = &Log;
    Headers.push_back(header);
    return header;
  }
};
#pragma GCC diagnostic pop

void RegisterTestItemKind() {
  // The fixture's constructor runs for each test, but the static initialiser runs once per
  // program, so the kind is registered a single time. Its name has to equal GetTypeName and the
  // element name dash.test in the XML samples.
  static const bool registered = [] {
    RegisterDashItemFactory<TLoggingItem>({"dash.test", "Testes", "Item de teste", 4});
    return true;
  }();
  (void)registered;
}

// Connects the new item to the dashboard's log. The parent may be the dashboard or a container
// within it, while the log stays the dashboard's.
TLoggingItem& AddLoggingItem(TLoggingDashboard& dashboard, TWinControl& parent, const std::string& name) {
  auto* item = Testing::AddItem<TLoggingItem>(dashboard, parent, name);
  item->Log = &dashboard.Log;
  return *item;
}

std::string Saved(TMDODashboard& dashboard) { return SaveToXMLText(dashboard, "mdo.dashboard"); }

// Written by hand from the element's table, in its order: caption,
// register, conditions, headers, drills, body table with one item, which
// stands in its cell: a row of no height takes the table's default of 30.
constexpr const char* kDashboardXml =
    R"(<?xml version="1.0"?>)"
    "\n"
    R"(<mdo.dashboard caption="Vendas">)"
    R"(<register guid="{0A1B2C3D-0000-4000-8000-00000000000F}" description="Painel de vendas" path="/comercial"/>)"
    R"x(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="prompt(':uf')"/></conditions>)x"
    R"(<drills><drill name="Det" caption="Detalhe"><bodytable><tr height="0"><td width="100" datacols="1"/></tr>)"
    R"(</bodytable></drill></drills>)"
    R"(<bodytable><tr height="0"><td width="100" datacols="1"><dash.test caption="Itens" name="A"><information></information>)"
    R"(<bounds left="0" top="0" right="0" bottom="30"/><margins left="0" top="0" right="0" bottom="0"/>)"
    R"(<contextlinks/></dash.test></td></tr></bodytable></mdo.dashboard>)"
    "\n";

class DashboardTest : public Testing::DataViewTest {
 protected:
  DashboardTest() {
    RegisterTestItemKind();
    logging.SetUniverse(&universe);
    logging.AutoRefresh = false;
  }
  TLoggingDashboard logging;
};

// Checks the parts that were read and then the bytes written. The saved text is also read into a
// second dashboard, which has no universe set on it, and must come out the same again.
TEST_F(DashboardTest, ReadsTheHandWrittenElementAndWritesTheSameBytes) {
  TxpObjModelEx xml;
  xml.LoadMemory(kDashboardXml);
  logging.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(logging.Caption(), "Vendas");
  EXPECT_EQ(logging.HeaderPanel().Caption(), "Vendas");
  EXPECT_EQ(logging.Register().Description, "Painel de vendas");
  EXPECT_EQ(logging.GetConditions()->Count(), 1);
  EXPECT_TRUE(logging.Drills().Find("Det"));
  EXPECT_TRUE(dynamic_cast<TLoggingItem*>(FindComponentByName(&logging, "A")));
  EXPECT_EQ(Saved(logging), kDashboardXml);
  TLoggingDashboard again;
  TxpObjModelEx copy;
  copy.LoadMemory(Saved(logging));
  again.LoadFromXML(copy.DocumentElement());
  EXPECT_EQ(Saved(again), kDashboardXml);
}

TEST_F(DashboardTest, OptionalChildrenAreWrittenOnlyWhenThereAndAbsentOnesChangeNothing) {
  // An empty dashboard has no guid, and saving makes one. A fixed source keeps the expected text
  // constant.
  logging.Register().NewGuid = [] { return std::string("{11111111-2222-4333-8444-555555555555}"); };
  // The register and the body table are written even when empty, the table with one row and one
  // cell. Conditions, headers and drills are left out.
  EXPECT_EQ(Saved(logging), "<?xml version=\"1.0\"?>\n"
                            R"(<mdo.dashboard caption=""><register guid="{11111111-2222-4333-8444-555555555555}" )"
                            R"(description="" path=""/><bodytable><tr height="0"><td width="100" datacols="1"/></tr></bodytable>)"
                            "</mdo.dashboard>\n");
  // The element read next has no register, so this description must survive the load: a missing
  // child leaves the current value alone and does not reset it.
  logging.Register().Description = "mantida";
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<mdo.dashboard caption="Outro"><bodytable/></mdo.dashboard>)");
  logging.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(logging.Register().Description, "mantida");
  EXPECT_EQ(logging.Drills().Count(), 0);
  EXPECT_EQ(logging.GetConditions()->Count(), 0);
  logging.AddHeader();
  EXPECT_NE(Saved(logging).find(R"(<headers><header caption="" name="H1">)"), std::string::npos) << Saved(logging);
}

TEST(DashboardRegisterTest, AMissingIdentityIsMadeOrLeftEmpty) {
  TMDORegister made;
  MDModel::TxpObjModelEx xml;
  made.SaveToXML(xml.NewDocument("register"));
  EXPECT_TRUE(std::regex_match(xml.DocumentElement().Attribute("guid"),
                               std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")));
  TMDORegister failing;
  // A source of guids that throws must not stop the save: the attribute is then written empty.
  failing.NewGuid = []() -> std::string { throw Exception("sem fonte aleatória"); };
  failing.SaveToXML(xml.NewDocument("register"));
  // Asked separately from the value, so that an attribute written empty is told from one left out.
  EXPECT_TRUE(xml.DocumentElement().HasAttribute("guid"));
  EXPECT_EQ(xml.DocumentElement().Attribute("guid"), "");
}

// The root is called d in these samples, because the dashboard does not check the name of the
// element it is given. Each load must fail with the exact message and still release the hold on
// the layout.
TEST_F(DashboardTest, ARepeatedChildStopsTheLoadKeepsWhatWasReadAndRealigns) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(<d><drills/><drills/></d>)", "Found more than one node with name:drills"},
      {R"(<d><register description="lido"/><bodytable/><bodytable/></d>)", "Found more than one node with name:bodytable"},
      {R"(<d><register/><conditions/><conditions/></d>)", "Found more than one node with name:conditions"},
  };
  for (const auto& [text, message] : cases) {
    TLoggingDashboard dashboard;
    dashboard.SetBounds(0, 0, 300, 200);
    TxpObjModelEx xml;
    xml.LoadMemory(text);
    EXPECT_EQ(ErrorOf([&] { dashboard.LoadFromXML(xml.DocumentElement()); }), message) << text;
    EXPECT_FALSE(dashboard.AlignDisabled()) << text;
  }
  TLoggingDashboard dashboard;
  TxpObjModelEx xml;
  xml.LoadMemory(cases[1].first);
  (void)ErrorOf([&] { dashboard.LoadFromXML(xml.DocumentElement()); });
  // The register is read before the repeated body table raises the error, and nothing is rolled
  // back.
  EXPECT_EQ(dashboard.Register().Description, "lido");
}

TEST_F(DashboardTest, ALazyDashboardKeepsItsElementAndReadsItBeforeItWrites) {
  TLoggingDashboard lazy;
  lazy.DeferredLoad = true;
  TxpObjModelEx xml;
  xml.LoadMemory(kDashboardXml);
  // With DeferredLoad set, this call only keeps a copy of the element: no item exists until
  // something needs the content.
  lazy.LoadFromXML(xml.DocumentElement());
  EXPECT_FALSE(lazy.Loaded());
  EXPECT_TRUE(lazy.HasStoredElement());
  EXPECT_FALSE(FindComponentByName(&lazy, "A"));
  xml.LoadMemory("<mdo.dashboard/>");  // the kept copy outlives the document
  // Saving reads the kept element first. Writing without that step would replace the stored
  // dashboard with an empty one.
  EXPECT_EQ(Saved(lazy), kDashboardXml);
  EXPECT_TRUE(lazy.Loaded());
  EXPECT_TRUE(FindComponentByName(&lazy, "A"));

  // A lazy dashboard that was given no element has nothing to read, yet it saves an empty body
  // table and counts as loaded from then on.
  TLoggingDashboard neverRead;
  neverRead.DeferredLoad = true;
  neverRead.Register().Guid = "{0A1B2C3D-0000-4000-8000-00000000000F}";
  EXPECT_NE(Saved(neverRead).find("<bodytable>"), std::string::npos);
  EXPECT_TRUE(neverRead.Loaded());
}

TEST_F(DashboardTest, ADrillNeverPreparedWritesItsBodyTableUnchanged) {
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<drills><drill name="Det" caption="Detalhe"><bodytable><tr height="7"><td width="60" datacols="1">)"
                 R"(<dash.test caption="Linhas" name="L"><information></information>)"
                 R"(<bounds left="0" top="0" right="0" bottom="0"/><margins left="0" top="0" right="0" bottom="0"/>)"
                 R"(<contextlinks/></dash.test></td></tr></bodytable></drill></drills>)");
  logging.Drills().LoadFromXML(xml.DocumentElement());
  auto* drill = dynamic_cast<TMDODashDrillItem*>(logging.Drills().Find("Det").get());
  ASSERT_NE(drill, nullptr);
  // The drill has kept its element and not yet built a dashboard from it, so the save below has to
  // write from that copy.
  EXPECT_TRUE(drill->HasStoredElement());
  const std::string saved = Saved(logging);
  // The row height of 7 and the cell width of 60 are not the values of an empty table (0 and 100),
  // so a table built anew in place of the kept one would show here.
  EXPECT_NE(saved.find(R"(<drills><drill name="Det" caption="Detalhe"><bodytable><tr height="7"><td width="60" datacols="1">)"
                       R"(<dash.test caption="Linhas" name="L">)"),
            std::string::npos)
      << saved;
}

// Headers H1 (in the band) and items A, B (B inside a plain container).
class DashboardWalkTest : public DashboardTest {
 protected:
  DashboardWalkTest() {
    logging.SetName("D");
    logging.AddHeader();
    AddLoggingItem(logging, logging, "A");
    // The box is a plain panel and no viewlet. B is reached only if the walk goes down into
    // containers that are not viewlets themselves.
    auto* box = logging.Own(std::make_unique<TdmPanel>());
    box->SetParent(&logging);
    AddLoggingItem(logging, *box, "B");
    // The tag is set on the dashboard alone, so a UF in an item's entry proves that the dashboard
    // passed it down.
    logging.SetTag("UF", Variant("SP"));
    // Drops whatever the setup itself logged, so each test compares only its own calls.
    logging.Log.clear();
  }
};

TEST_F(DashboardWalkTest, OpenRunsHeadersFirstAndTheItemsOnlyWhenThePromptsAreComplete) {
  logging.Open();
  // H1 has no UF in its entry because Open hands the tags to the items other than headers. Prepare
  // is what gives them to a header.
  EXPECT_EQ(logging.Log, (TDashLog{"H1 open", "A open UF=SP", "B open UF=SP"}));
  EXPECT_TRUE(logging.IsOpened());
  logging.Close();
  EXPECT_FALSE(logging.IsOpened());

  // One header that is not ready is enough to make the prompts incomplete, so the next Open stops
  // after H1, and A and B stay closed.
  logging.Headers[0]->Ready = false;
  EXPECT_FALSE(logging.PromptsComplete());
  EXPECT_FALSE(logging.IsReady());
  logging.Log.clear();
  logging.Open();
  EXPECT_EQ(logging.Log, TDashLog{"H1 open"});
  EXPECT_TRUE(logging.IsOpened());  // marked opened all the same
}

TEST_F(DashboardWalkTest, PrepareClosesCopiesTagsAndPreparesEveryViewlet) {
  logging.Prepare();
  // Closing and preparing are two full passes: every viewlet is closed before the first is
  // prepared. The tags are already in place when each prepare runs, the header's included.
  EXPECT_EQ(logging.Log, (TDashLog{"H1 close", "A close", "B close", "H1 prepare UF=SP", "A prepare UF=SP",
                                   "B prepare UF=SP"}));
  logging.Log.clear();
  logging.Refresh();
  logging.Unprepare();
  EXPECT_EQ(logging.Log,
            (TDashLog{"H1 refresh", "A refresh", "B refresh", "H1 unprepare", "A unprepare", "B unprepare"}));
}

TEST_F(DashboardWalkTest, FindDataAsksItemsButNeverHeadersNorTheDashboardItself) {
  // D is the dashboard's own name, so a search that considered the dashboard would succeed. The
  // log shows A and B asked in turn and H1 left out.
  EXPECT_FALSE(logging.FindData("D"));
  EXPECT_EQ(logging.Log, (TDashLog{"A find D", "B find D"}));
}

TEST_F(DashboardWalkTest, ModesReachEveryPromptHostAndDesignModeUnprepares) {
  logging.SetLiveMode(true);
  EXPECT_TRUE(logging.GetLiveMode());
  EXPECT_TRUE(logging.GetShowPrompt());
  // Going live also prepares the items, which adds other entries. Only the number of "live"
  // entries is checked here: one for each item, with none reached twice.
  EXPECT_EQ(std::count(logging.Log.begin(), logging.Log.end(), "A live"), 1);
  EXPECT_EQ(std::count(logging.Log.begin(), logging.Log.end(), "B live"), 1);
  EXPECT_EQ(std::count(logging.Log.begin(), logging.Log.end(), "H1 live"), 1);
  logging.Log.clear();
  logging.SetShowPrompt(false);
  // SetShowPrompt does the same as SetLiveMode. All items are unprepared before the first is told
  // of design mode.
  EXPECT_EQ(logging.Log, (TDashLog{"H1 unprepare", "A unprepare", "B unprepare", "H1 design", "A design", "B design"}));
}

TEST_F(DashboardWalkTest, TheContextIsTheHeadersSectionsInTurn) {
  logging.AddHeader();
  // H1 gives two sections and H2 one, three in total. Index 1 is H1's second section, index 2
  // becomes index 0 of H2, and index 3 lies past the end and gives null.
  logging.Headers[0]->Sections = {{{"UF", "SP"}}, {{"UF", "RJ"}}};
  logging.Headers[1]->Sections = {{{"ANO", "2024"}}};
  ASSERT_EQ(logging.Count(), 3);
  EXPECT_EQ(logging.Get(1)->GetValue(0).ToString(), "RJ");
  EXPECT_EQ(logging.Get(2)->GetName(0), "ANO");
  EXPECT_FALSE(logging.Get(3));
  TLoggingDashboard plain;
  plain.PlainHeaders = true;
  plain.AddHeader();
  // A plain header has no context filter. Counting raises an error for it and does not skip it.
  EXPECT_EQ(ErrorOf([&] { plain.Count(); }), "Interface not supported");
}

// The band holds a 40 px header item; the body starts below it.
int32_t BodyTop(TMDODashboard& dashboard) {
  // The top of the first body cell shows how much room the header band took from the page.
  return MDRectToRect(*dashboard.BodyTable().GetRow(0)->GetCol(0)->GetBounds()).Top;
}

TEST_F(DashboardTest, AStandAloneHeaderBandHasItsCaptionBandAndAGapBelow) {
  logging.SetBounds(0, 0, 400, 300);
  EXPECT_FALSE(logging.HeaderPanel().Visible());  // no prompt, no header: no band
  EXPECT_EQ(BodyTop(logging), 0);
  logging.AddHeader();
  logging.Headers[0]->SetBounds(0, 0, 400, 40);
  // One pixel more in height is a real change of bounds, which lays the page out again with the
  // header's 40 pixels.
  logging.SetBounds(0, 0, 400, 301);
  EXPECT_TRUE(logging.HeaderPanel().Visible());
  EXPECT_TRUE(logging.HeaderPanel().ShowCaption());
  // 5 + 20 + 40 gives a band of 65 pixels, and with the gap of 5 below it the body starts at 70.
  EXPECT_EQ(logging.HeaderPanel().Height(), kDashHeaderGap + kDashCaptionBand + 40);
  EXPECT_EQ(BodyTop(logging), logging.HeaderPanel().Height() + kDashHeaderGap);

  // Owned by a pager, the dashboard no longer stands alone: no caption band and no gaps, so the
  // band is just the header's 40 pixels and the body starts at 40.
  TPager pager;
  auto* page = pager.Own(std::make_unique<TLoggingDashboard>());
  page->SetBounds(0, 0, 400, 300);
  page->AddHeader();
  page->Headers[0]->SetBounds(0, 0, 400, 40);
  page->SetBounds(0, 0, 400, 301);
  EXPECT_FALSE(page->IsStandAlone());
  EXPECT_FALSE(page->HeaderPanel().ShowCaption());
  EXPECT_EQ(page->HeaderPanel().Height(), 40);
  EXPECT_EQ(BodyTop(*page), 40);
}

TEST_F(DashboardTest, EachItemStandsInItsOwnCellAfterTheLoadAndAfterAResize) {
  std::string xml = "<mdo.dashboard caption=\"Grade\"><bodytable>";
  for (const char* row : {"AB", "CD"}) {
    xml += R"(<tr height="50">)";
    // Each letter of the row text becomes one cell with an item of that name: AB gives A and B
    // side by side, CD the row below.
    for (const char* name = row; *name; ++name)
      xml += std::string(R"(<td width="50" datacols="1"><dash.test caption="I" name=")") + *name + R"("/></td>)";
    xml += "</tr>";
  }
  xml += "</bodytable></mdo.dashboard>";
  TxpObjModelEx model;
  model.LoadMemory(xml);
  TWinControl form;
  form.SetBounds(0, 0, 400, 300);
  logging.SetParent(&form);
  logging.SetBounds(0, 0, 400, 300);
  logging.LoadFromXML(model.DocumentElement());
  for (const int width : {400, 600}) {
    logging.SetBounds(0, 0, width, 300);
    std::vector<TRect> cells, items;
    // Collects each cell's rectangle next to that of the item in it, in table order A, B, C, D, so
    // the two lists can be compared as a whole.
    ForEachItemCell(logging.BodyTable(), [&](IMDBodyCol& cell, IMDPageItem& item) {
      cells.push_back(MDRectToRect(*cell.GetBounds()));
      items.push_back(dynamic_cast<TControl&>(*item.GetObject()).BoundsRect());
    });
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items, cells) << width;
    EXPECT_EQ(items[1].Left, items[0].Right) << width;  // side by side, not one over the other
    // D, the last item, ends at the page's right edge: at 400, then at 600 after the resize.
    EXPECT_EQ(items[3].Right, width) << width;
  }
}

TEST_F(DashboardTest, TheLayoutWaitsWhileHeldAndRunsOnceAtTheLastRelease) {
  logging.SetBounds(0, 0, 400, 300);
  logging.AddHeader();
  logging.Headers[0]->SetBounds(0, 0, 400, 40);
  logging.DisableAlign();
  // The holds are counted: two calls need two releases, and the new size set below waits until the
  // second.
  logging.DisableAlign();
  logging.SetBounds(0, 0, 400, 301);
  EXPECT_EQ(BodyTop(logging), 0);
  logging.EnableAlign();
  // One hold is still left after the first release, so the body has not moved.
  EXPECT_EQ(BodyTop(logging), 0);
  logging.EnableAlign();
  // The last release lays the page out with the waiting size: 5 + 20 + 40 + 5 puts the body at 70.
  EXPECT_EQ(BodyTop(logging), kDashHeaderGap + kDashCaptionBand + 40 + kDashHeaderGap);
  logging.EnableAlign();  // an unmatched release changes nothing
  EXPECT_FALSE(logging.AlignDisabled());
}

// Page condition Cliente.UF = prompt(':uf').
class DashboardPromptTest : public DashboardTest {
 protected:
  DashboardPromptTest() {
    logging.HandleNeeded();
    logging.SetBounds(0, 0, 400, 300);
    TxpObjModelEx xml;
    xml.LoadMemory(R"x(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="prompt(':uf')"/></conditions>)x");
    // Reads straight into the page's conditions, so the prompts are not built until a test asks
    // for them.
    ReadConditions(*logging.GetConditions(), xml.DocumentElement());
  }
};

TEST_F(DashboardPromptTest, TagsFillThePromptsAndTheFrameShowsExactlyWhenItHasFields) {
  // Without page conditions there is no parameter field, so the frame stays hidden even after
  // BuildPrompts.
  TLoggingDashboard bare;
  bare.HandleNeeded();
  bare.BuildPrompts();
  EXPECT_FALSE(bare.Prompt().Visible());
  EXPECT_FALSE(bare.HasValue("uf"));

  // The tag's name is the prompt's name without its colon: uf fills prompt(':uf'). It has to be
  // set before BuildPrompts, which takes the field's value from it.
  logging.SetTag("uf", Variant("SP"));
  logging.BuildPrompts();
  EXPECT_TRUE(logging.Prompt().Visible());
  EXPECT_TRUE(logging.HeaderPanel().Visible());
  ASSERT_TRUE(logging.HasValue("uf"));
  EXPECT_EQ(logging.GetValue("uf").ToString(), "SP");
}

TEST_F(DashboardPromptTest, BackFromDesignModeThePromptsComeFromTheTags) {
  logging.SetTag("uf", Variant("RJ"));
  logging.SetLiveMode(true);
  EXPECT_TRUE(logging.Prompt().Visible());
  // Design mode hides the frame and drops its fields, so HasValue is false although the tag is
  // still set.
  logging.SetLiveMode(false);
  EXPECT_FALSE(logging.Prompt().Visible());
  EXPECT_FALSE(logging.HasValue("uf"));
  // The tag changes while there is no field. Going live again must build the field from MG; a
  // field kept from before would still say RJ.
  logging.SetTag("uf", Variant("MG"));
  logging.SetLiveMode(true);
  ASSERT_TRUE(logging.HasValue("uf"));
  EXPECT_EQ(logging.GetValue("uf").ToString(), "MG");
}

TEST_F(DashboardPromptTest, TheCustomisedPromptTellsItsConditions) {
  logging.BuildPrompts();
  std::vector<std::string> values;
  logging.Prompt().GetCustomizationValues(values);
  // Outside custom mode the prompt adds nothing to the list.
  EXPECT_TRUE(values.empty());
  logging.Prompt().CustomMode = true;
  logging.Prompt().GetCustomizationValues(values);
  // In custom mode the conditions come as a single name=value entry, with the condition text in
  // brackets and the prompt left as written, not replaced by a value.
  EXPECT_EQ(values, std::vector<std::string>{"CUSTOMMODE_TEXT_CONDITIONS=(carteira.uf = prompt(':uf'))"});
}

}  // namespace
}  // namespace kuv::Reports
