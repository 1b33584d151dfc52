// The reference item: what it asks the owner for, the item it makes of the
// stored viewlet, the interfaces it hands on, and what it writes back.
#include "reports/dashboards/items/dash_reference.h"

#include <gtest/gtest.h>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/dash_document_view.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::ErrorOf;

// A stored viewlet: a document item with its hint and a link.
constexpr const char* kStoredViewlet =
    R"(<viewlets><viewlet><dash.document caption="Ficha" name="Ficha"><information>Ficha do cliente</information>)"
    R"(<navigate link="cliente.lista"/></dash.document></viewlet></viewlets>)";

// The owner keeps stored viewlets by key and writes down what it is asked.
class ReferenceTest : public Testing::DataViewTest {
 protected:
  // The three hooks stand in for the dashboard's owner and are set before the reference is added.
  // They capture the fixture, so a test can still change Stored and Interval up to the moment it
  // calls Load.
  ReferenceTest() {
    Testing::StartDashboardItemsOnce();
    dashboard.OnLoadReference = [this](const std::string& key, TxpObjModelEx& model) {
      Asked.push_back("load " + key);
      // An unknown key leaves the model as it was handed in and raises nothing, which is how a
      // test plays an owner with nothing stored.
      if (const auto it = Stored.find(key); it != Stored.end()) model.LoadMemory(it->second);
    };
    dashboard.OnSaveReference = [this](const std::string& key, TxpObjModelEx& model) {
      Asked.push_back("save " + key);
      Stored[key] = model.SaveToString();
    };
    dashboard.OnGetInterval = [this](const std::string& item, std::string& value) {
      Asked.push_back("interval " + item);
      value = Interval;
    };
    reference = Testing::AddItem<TMDODashReference>(dashboard, dashboard, "R");
  }
  // xml lives only for this call, so what a test checks afterwards cannot depend on the element
  // still being there.
  void Load(const std::string& element) {
    TxpObjModelEx xml;
    xml.LoadMemory(element);
    reference->LoadFromXML(xml.DocumentElement());
  }
  // Needs an item to be referenced, since the result of GetReferencedItem is used unchecked.
  TControl* Referenced() const { return dynamic_cast<TControl*>(reference->GetReferencedItem()->GetObject()); }

  std::map<std::string, std::string> Stored;
  std::vector<std::string> Asked;
  std::string Interval;
  TMDODashReference* reference;
};

// Both keys have a stored document, so choosing the wrong key would show up as another item and
// not as a failed load.
TEST_F(ReferenceTest, APreferenceNameIsAskedForBeforeTheGuid) {
  Stored = {{"painel.ana", kStoredViewlet},
            {"{G}", R"(<v><viewlet><dash.document name="Outra"/></viewlet></v>)"}};
  Load(R"(<dash.reference name="R"><reference guid="{G}" prefusuario="painel.ana"/></dash.reference>)");
  // The whole list is compared: one load by name, none by guid, then one question for the
  // interval, put by the item's name Ficha and not by the stored key.
  EXPECT_EQ(Asked, (std::vector<std::string>{"load painel.ana", "interval Ficha"}));
  Asked.clear();
  TMDODashReference& byGuid = *Testing::AddItem<TMDODashReference>(dashboard, dashboard, "S");
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<dash.reference name="S"><reference guid="{G}"/></dash.reference>)");
  byGuid.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(Asked.front(), "load {G}");
  EXPECT_EQ(byGuid.GetReferencedItem()->GetName(), "Outra");
  EXPECT_EQ(byGuid.GetPreferenceName(), "");
}

TEST_F(ReferenceTest, TheStoredItemIsMadeInTheDashboardAndShownInTheReference) {
  Stored = {{"{G}", kStoredViewlet}};
  Interval = "15";
  int added = 0;
  dashboard.OnItemCreated = [&](TMDPageLayout&, IMDPageItem*) { ++added; };
  Load(R"(<dash.reference name="R"><reference guid="{G}"/></dash.reference>)");
  ASSERT_TRUE(reference->GetReferencedItem());
  auto* document = dynamic_cast<TMDODashDocumentView*>(Referenced());
  ASSERT_NE(document, nullptr);
  // Ownership and place differ: the dashboard owns the stored item, while the reference is its
  // parent control.
  EXPECT_EQ(document->Owner(), &dashboard);
  EXPECT_EQ(document->Parent(), reference);
  EXPECT_EQ(document->Name(), "Ficha");
  EXPECT_EQ(document->NavigateLink(), "cliente.lista");
  EXPECT_EQ(reference->Hint(), "Ficha do cliente");
  EXPECT_EQ(document->GetRefreshInterval(), 15);
  EXPECT_EQ(added, 0);  // the page's event is held off while the reference loads
  // The handler has to be there once loading ends, or items created later would go unreported.
  EXPECT_TRUE(dashboard.OnItemCreated);
  // The portal page drives the referenced item through the reference.
  const IntfPtr<IMDDashViewlet> viewlet = ComponentAs<IMDDashViewlet>(reference);
  ASSERT_TRUE(viewlet);
  // The reference itself is called R, so getting Ficha shows that the interface came from the
  // referenced item.
  EXPECT_EQ(viewlet->GetName(), "Ficha");
  EXPECT_TRUE(ComponentAs<IMDDashReference>(reference));
  EXPECT_EQ(reference->GetDescription(), "Ficha");
}

TEST_F(ReferenceTest, BadStoredDocumentsAreRefusedAndAnEmptyOneReferencesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"<viewlets/>", "Portlet armazenada incorretamente [TPortletExecutor.LoadViewletReference]"},
      {"<viewlets><viewlet/></viewlets>", "No child at viewlet"},
      {"<viewlets><viewlet><dash.nada/></viewlet></viewlets>", "Item type dash.nada not supported"},
  };
  // One reference goes through the three failures in turn and then loads the empty document, so a
  // failed load must leave it fit to load again.
  for (const auto& [stored, message] : cases) {
    Stored = {{"{G}", stored}};
    EXPECT_EQ(ErrorOf([&] { Load(R"(<d><reference guid="{G}"/></d>)"); }), message) << stored;
    // A load that lost the hook while raising would leave the next round with nobody to ask.
    EXPECT_TRUE(dashboard.OnLoadReference);
  }
  Stored.clear();
  Load(R"(<d><reference guid="{G}"/></d>)");
  EXPECT_FALSE(reference->GetReferencedItem());
  EXPECT_EQ(reference->GetDescription(), "");
}

TEST_F(ReferenceTest, WithAPreferenceNameTheItemIsWrittenBackThroughTheOwner) {
  Stored = {{"painel.ana", kStoredViewlet}};
  Load(R"(<dash.reference name="R"><reference guid="{G}" prefusuario="painel.ana"/></dash.reference>)");
  // The link is changed after loading, so finding cliente.ficha in the store proves that the live
  // item was written and not the text loaded before.
  dynamic_cast<TMDODashDocumentView*>(Referenced())->SetNavigateLink("cliente.ficha");
  Asked.clear();
  const std::string saved = SaveToXMLText(*reference, "dash.reference");
  EXPECT_NE(saved.find(R"(<reference guid="{G}" prefusuario="painel.ana"/>)"), std::string::npos) << saved;
  EXPECT_EQ(Asked, std::vector<std::string>{"save painel.ana"});
  EXPECT_NE(Stored["painel.ana"].find(R"(<viewlet><dash.document caption="Ficha" name="Ficha">)"), std::string::npos)
      << Stored["painel.ana"];
  EXPECT_NE(Stored["painel.ana"].find(R"(<navigate link="cliente.ficha"/>)"), std::string::npos);
}

TEST_F(ReferenceTest, WithoutAPreferenceNameOnlyTheGuidIsWritten) {
  Stored = {{"{G}", kStoredViewlet}};
  Load(R"(<dash.reference name="R"><reference guid="{G}"/></dash.reference>)");
  // Loading has already logged a load and an interval question; with those dropped, an empty list
  // means that saving asked the owner nothing.
  Asked.clear();
  const std::string saved = SaveToXMLText(*reference, "dash.reference");
  EXPECT_NE(saved.find(R"(<reference guid="{G}"/>)"), std::string::npos) << saved;
  EXPECT_TRUE(Asked.empty());
}

}  // namespace
}  // namespace kuv::Reports
