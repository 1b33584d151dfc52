// The panel: finding data through nested items, tags handed down before a
// prepare, context changes, settings, and its drills and conditions in XML.
#include "reports/dashboards/items/dash_panel.h"

#include <gtest/gtest.h>

#include "client/methodframe/method_frame.h"
#include "client/ui/link.h"
#include "client/ui/link_list.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "reports/dashboards/items/custom_data_edit.h"
#include "server/common/defs/symbol_def.h"
#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::DataViewTest;
using Testing::ErrorOf;
using Testing::TRunnerView;

// A panel P holding, inside a plain container, the data view "Inner".
class PanelTest : public DataViewTest {
 protected:
  // Own keeps all three objects, so the fields are plain pointers. The container is no viewlet
  // itself, so any call from the panel that reaches Inner shows that plain containers are walked
  // through. Inner has one row to deliver, and its Runs counter tells how often it was run.
  PanelTest() {
    panel = dashboard.Own(std::make_unique<TMDODashPanel>(&dashboard));
    panel->SetName("P");
    panel->SetParent(&dashboard);
    container = dashboard.Own(std::make_unique<TdmPanel>());
    container->SetParent(panel);
    inner = dashboard.Own(std::make_unique<TRunnerView>(&dashboard));
    inner->SetName("Inner");
    inner->SetParent(container);
    AddItem(*inner, "carteira.uf", MDModel::mtDim);
    inner->Rows = {{{"carteira.uf", Variant("SP")}}};
  }
  TMDODashPanel* panel;
  TdmPanel* container;
  TRunnerView* inner;
};

// The panel is opened first so that Inner has data to find; its single run comes through the
// container. The lookup compares names exactly, so a lower-case first letter is enough to miss.
TEST_F(PanelTest, FindDataGoesThroughNestedItemsByExactName) {
  panel->Open();
  EXPECT_EQ(inner->Runs, 1);
  EXPECT_TRUE(panel->FindData("Inner"));
  EXPECT_FALSE(panel->FindData("inner"));
  EXPECT_FALSE(panel->FindData("P"));  // a panel has no data of its own
}

// OLD is set on Inner itself and is gone after the panel's prepare: handing tags down replaces the
// child's tags instead of adding to them. Inner ends with ANO = 2024 alone.
TEST_F(PanelTest, TagsFlowDownBeforeEachPrepare) {
  inner->SetTag("OLD", Variant(1));
  panel->SetTag("ANO", Variant(int32_t(2024)));
  panel->Prepare();
  EXPECT_EQ(inner->GetTag("ANO").ToInt(), 2024);
  EXPECT_TRUE(inner->GetTag("OLD").IsEmpty());
}

// The run count stays at 1 in both steps, for different reasons. At first no link names Other, so
// Inner ignores the change; with the link in place Inner is opened again, but its source cannot
// feed it.
TEST_F(PanelTest, AContextChangeReopensOnlyLinkedItems) {
  inner->Open();
  TRunnerView& other = NewView("Other");
  inner->ContextChanged(&other);
  EXPECT_EQ(inner->Runs, 1);
  inner->ContextLinks().push_back({"Other", {}});
  inner->ContextChanged(&other);
  EXPECT_EQ(inner->Runs, 1);  // Other has no data: not ready, nothing runs
  EXPECT_TRUE(inner->IsOpened());
}

// The item's settings editor, answered as a user would: its form's fields
// typed into, then one of its two links followed.
class PanelSettingsTest : public PanelTest {
 protected:
  // The handler writes down the item and the text it was given, so a test sees both whether the
  // dashboard was told and with what: item P with 60 gives "P=60".
  PanelSettingsTest() {
    dashboard.OnIntervalChanged = [this](const std::string& item, const std::string& value) {
      changes.push_back(item + "=" + value);
    };
    panel->SetCaption("Antes");
  }
  // Opens an editor when there is none, also after the last one was left. A test that expects no
  // editor must therefore ask the panel's SettingsEditor directly.
  TMDOCustomDataEdit& Editor() {
    if (!panel->SettingsEditor()) panel->EditSettings();
    return *panel->SettingsEditor();
  }
  TField& Field(const char* name) { return Editor().Frame().DataSet()->FieldByName(name); }
  // As the field's control does when typed into.
  void Type(const char* name, const std::string& text) {
    TDataSet& data = *Editor().Frame().DataSet();
    // A field takes a value only while its data set is being edited, so a browsing one is switched
    // first.
    if (data.State() == TDataSetState::dsBrowse) data.Edit();
    data.FieldByName(name).SetAsString(text);
  }
  // Link 0 accepts and link 1 cancels. The editor is only put away during the click, not freed, so
  // the link stays valid while its own handler runs. An error raised by the handler comes out of
  // this call, where ErrorOf can catch it.
  void Follow(int link) {
    TLink* chosen = Editor().Links().Links().GetLink(link);
    chosen->OnClick(chosen);
  }
  std::vector<std::string> changes;
};

// The interval starts at 0, and loading the editor turns it into 60, which the accepted form hands
// to the dashboard as text. Inner's only run comes from the reopening, as nothing was opened
// before.
TEST_F(PanelSettingsTest, TheEditorShowsSixtyForAnUnsetIntervalAndOKAppliesItAndReopens) {
  TMDOCustomDataEdit& editor = Editor();
  EXPECT_TRUE(editor.Visible());
  EXPECT_EQ(editor.Parent(), panel);
  EXPECT_EQ(editor.Align(), TAlign::alClient);
  ASSERT_EQ(editor.Defs().Count(), 2);
  EXPECT_EQ(editor.Defs().GetItem(0).StoredCaption(), "Título"_w);
  EXPECT_EQ(editor.Defs().GetItem(1).StoredCaption(), "Intervalo de Atualização(Minutos)"_w);
  EXPECT_EQ(editor.Defs().GetItem(1).DataType(), 'N');
  EXPECT_EQ(Field("CAPTION").AsString(), "Antes");
  EXPECT_EQ(Field("INTERVAL_UPDATE").AsString(), "60");
  panel->EditSettings();
  EXPECT_EQ(panel->SettingsEditor(), &editor) << "one editor at a time";

  Type("CAPTION", "Depois");
  Follow(0);  // "OK"
  EXPECT_EQ(panel->SettingsEditor(), nullptr);
  EXPECT_EQ(changes, std::vector<std::string>{"P=60"});
  EXPECT_EQ(panel->GetRefreshInterval(), 60);
  EXPECT_EQ(panel->Caption(), "Depois");
  EXPECT_TRUE(panel->IsOpened());
  EXPECT_EQ(inner->Runs, 1) << "closed, prepared and opened again";
}

// The error is raised after the caption is set and before the dashboard is told, so the caption is
// new while changes stays empty. The 15 typed later is dropped by the cancel, and the interval
// keeps the 60 that loading the editor put there. Inner never runs, because SettingsApplied is not
// reached.
TEST_F(PanelSettingsTest, AZeroIntervalKeepsTheEditorOpenAndCancelLeavesTheRest) {
  Type("CAPTION", "Novo");
  Type("INTERVAL_UPDATE", "0");
  EXPECT_EQ(ErrorOf([&] { Follow(0); }), "Intervalo de atualização não pode ser menor ou igual a 0"_w);
  ASSERT_NE(panel->SettingsEditor(), nullptr);
  EXPECT_TRUE(panel->SettingsEditor()->Visible());
  EXPECT_EQ(panel->Caption(), "Novo") << "the caption is applied first";
  Type("INTERVAL_UPDATE", "15");
  Follow(1);  // "Cancelar"
  EXPECT_EQ(panel->SettingsEditor(), nullptr);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(panel->GetRefreshInterval(), 60);
  EXPECT_EQ(inner->Runs, 0);
}

// A view that shows only the panel's two fields and the period.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TPeriodView : public TRunnerView {
 public:
  using TRunnerView::TRunnerView;
  // The editor asks this for its fields through OnGetVisible. The flag is assigned both ways, so a
  // name outside the three is hidden whatever value came in.
  void IsSettingVisible(const std::string& name, bool& visible) override {
    visible = name == "CAPTION" || name == "INTERVAL_UPDATE" || name == "PERIOD";
  }
};
#pragma GCC diagnostic pop

// All seven fields are declared, hidden ones too; visibility only cuts the frame down to the three
// names that TPeriodView lets through. The lookup text of DIMENSIONS carries "UF", the caption
// given to the view's item before the editor was opened.
TEST_F(DataViewTest, ADataViewsEditorOffersItsListsAndHidesWhatTheItemSays) {
  auto* view = dashboard.Own(std::make_unique<TPeriodView>(&dashboard));
  view->SetParent(&dashboard);
  dashboard.SetBounds(0, 0, 600, 400);
  dashboard.HandleNeeded();
  AddItem(*view, "carteira.uf", MDModel::mtDim).SetCaption("UF");
  view->EditSettings();
  TMDOCustomDataEdit& editor = *view->SettingsEditor();
  ASSERT_EQ(editor.Defs().Count(), 7);
  const TKUVSymbolDef& dimensions = editor.Defs().GetItem(2);
  EXPECT_EQ(dimensions.Name(), "DIMENSIONS");
  EXPECT_EQ(dimensions.LookupSource, "list:'0','UF';");
  EXPECT_EQ(dimensions.EditorKind, 4);
  EXPECT_EQ(dimensions.Size(), 500);
  EXPECT_EQ(editor.Frame().VisibleFieldCount(), 3);
}

// Own condition carteira.uf = prompt(':uf'); the panel has a window.
class PanelPromptTest : public PanelTest {
 protected:
  // Without the window made by HandleNeeded, UpdatePrompt would return early and the condition
  // would never give a prompt field.
  PanelPromptTest() {
    dashboard.SetBounds(0, 0, 400, 300);
    panel->SetBounds(0, 0, 400, 300);
    panel->HandleNeeded();
    TxpObjModelEx xml;
    xml.LoadMemory(R"x(<c><condition leftmember="carteira.uf" compop="=" rightmember="prompt(':uf')"/></c>)x");
    ReadConditions(panel->Conditions(), xml.DocumentElement());
  }
};

// The tag is set before Prepare because the prompts are bound with the tags at that point.
// GetValue reads the frame's field and not the tag, so "SP" there proves that the tag reached the
// prompt. The frame is visible, so Open runs Inner.
TEST_F(PanelPromptTest, TagsFillThePromptsOfAFrameAtMostThirtyPixelsHigh) {
  panel->SetTag("uf", Variant("SP"));
  panel->Prepare();
  EXPECT_TRUE(panel->PromptFrame().Visible());
  EXPECT_GT(panel->PromptFrame().Height(), 0);
  EXPECT_LE(panel->PromptFrame().Height(), kMaxPromptHeight);
  ASSERT_TRUE(panel->HasValue("uf"));
  EXPECT_EQ(panel->GetValue("uf").ToString(), "SP");
  panel->Open();
  EXPECT_EQ(inner->Runs, 1);
}

// The panel has a window here, so it is the lack of conditions that stops UpdatePrompt. The test
// asks HasPromptFrame, since PromptFrame would make the frame it is looking for. Having no frame
// does not hold Open back.
TEST_F(PanelTest, APanelWithoutConditionsMakesNoPromptFrame) {
  panel->HandleNeeded();
  panel->Prepare();
  panel->Open();
  EXPECT_FALSE(panel->HasPromptFrame());
  EXPECT_FALSE(inner->HasPromptFrame());
  EXPECT_FALSE(panel->HasValue("uf"));
  EXPECT_EQ(inner->Runs, 1);
}

// The frame is hidden by hand after Prepare has shown it. With a window, Open would show it again
// through UpdatePrompt and Inner would run.
TEST_F(PanelPromptTest, AHiddenFrameWithFieldsMarksTheItemOpenedAndRunsNothing) {
  panel->Prepare();
  ASSERT_GT(panel->PromptFrame().VisibleFieldCount(), 0);
  panel->PromptFrame().SetVisible(false);
  panel->DestroyHandle();  // without a window the prompt is not rebuilt
  panel->Open();
  EXPECT_TRUE(panel->IsOpened());
  EXPECT_EQ(inner->Runs, 0);
}

// An empty list leaves no element behind, while loaded drills and conditions come back out in the
// same form. A second drills element is refused with an error instead of one of the two being
// picked.
TEST_F(PanelTest, DrillsAndConditionsAreWrittenOnlyWhenThere) {
  EXPECT_EQ(SaveToXMLText(*panel, "dash").find("drills"), std::string::npos);
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<dash name="P"><drills><drill name="Det" caption="Detalhe"><bodytable/></drill></drills>)"
                 R"(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="'SP'"/></conditions></dash>)");
  panel->LoadFromXML(xml.DocumentElement());
  EXPECT_TRUE(panel->Drills().Find("Det"));
  EXPECT_TRUE(dashboard.Drills().Find("Det"));  // the outermost dashboard's list gets them too
  EXPECT_EQ(panel->Conditions().Count(), 1);
  const std::string saved = SaveToXMLText(*panel, "dash");
  EXPECT_NE(saved.find(R"(<drills><drill name="Det" caption="Detalhe"><bodytable)"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<conditions><condition leftmember="carteira.uf")"), std::string::npos) << saved;
  TxpObjModelEx twice;
  twice.LoadMemory("<dash><drills/><drills/></dash>");
  EXPECT_EQ(ErrorOf([&] { panel->LoadFromXML(twice.DocumentElement()); }), "Found more than one node with name:drills");
}

}  // namespace
}  // namespace kuv::Reports
