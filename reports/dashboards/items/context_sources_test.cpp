// The context sources: the filter list of one condition build, the text
// sections, the popup filter handed to drills, and the drills themselves.
#include <gtest/gtest.h>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/context_filter_list.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/dashboards/items/popup_context_filter.h"
#include "reports/dashboards/items/string_list_adapter.h"
#include "reports/model/md_test_items.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;

// Expressions compare case by case, unlike the names of context links. They are also kept apart
// from the filters: after AddExpression the list still has no filter at index 0, so Get raises
// with the index in its text.
TEST(ContextFilterListTest, ExpressionsCompareExactly) {
  TMDContextFilterList list;
  list.AddExpression("Cliente.UF");
  EXPECT_TRUE(list.ContainsExpression("Cliente.UF"));
  EXPECT_FALSE(list.ContainsExpression("cliente.uf"));
  EXPECT_EQ(ErrorOf([&] { list.Get(0); }), "List index out of bounds (0)");
  const IntfPtr<TMDODashPopupContextFilter> filter(new TMDODashPopupContextFilter);
  list.Add(filter.get());
  // A slot can be overwritten with null; it then stays in the list and reads back as an empty
  // pointer instead of raising.
  list.Put(0, nullptr);
  EXPECT_FALSE(list.Get(0));
}

TEST(PopupContextFilterTest, HoldsItsSectionsAndIsAlwaysActive) {
  const IntfPtr<TMDODashPopupContextFilter> filter(new TMDODashPopupContextFilter);
  // The temporary pointer lets go of the adapter at the end of this statement, so the section read
  // below lives on the reference that the filter took.
  filter->Add(IntfPtr<IMDContextValues>(new TMDStringListAdapter(TMDStringListAdapter::TPairs{{"Cliente.UF", "SP"}})).get());
  EXPECT_TRUE(filter->IsActive());
  ASSERT_EQ(filter->Count(), 1);
  const IntfPtr<IMDContextValues> section = filter->Get(0);
  EXPECT_EQ(section->GetName(0), "Cliente.UF");
  EXPECT_EQ(section->GetValue(0).ToString(), "SP");
  // An index past the end gives an empty pointer from the filter, but raises from the section it
  // holds.
  EXPECT_FALSE(filter->Get(1));
  EXPECT_EQ(ErrorOf([&] { section->GetName(1); }), "List index out of bounds (1)");
}

// Written by hand: two drills of one name (the first counts), one other.
constexpr const char* kDrillsXml =
    R"(<drills><drill name="Det" caption="Detalhe"><bodytable/></drill>)"
    R"(<drill name="Det" caption="Outro"/><drill name="det" caption="Minúsculo"><bodytable/></drill></drills>)";

// Of the three drills in the text two remain: the second "Det" is dropped, while "det" differs by
// case and counts as a drill of its own.
TEST(DrillItemsTest, FindIsExactAndARepeatedNameKeepsTheFirst) {
  TMDODashboard dashboard;
  TMDODashPopupItems& drills = dashboard.Drills();
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(kDrillsXml);
  drills.LoadFromXML(xml.DocumentElement());
  // An empty element neither raises nor clears the list: the count below is still 2.
  drills.LoadFromXML(TXmlElement());
  ASSERT_EQ(drills.Count(), 2);
  EXPECT_EQ(drills.Find("Det")->GetCaption(), "Detalhe");
  EXPECT_EQ(drills.Find("det")->GetCaption(), "Minúsculo"_w);
  EXPECT_FALSE(drills.Find("DET"));
  auto* drill = dynamic_cast<TMDODashDrillItem*>(drills.Find("Det").get());
  ASSERT_NE(drill, nullptr);
  EXPECT_TRUE(drill->HasStoredElement());
  EXPECT_EQ(ErrorOf([&] { TMDODashDrillItem().LoadFromXML(TXmlElement()); }), "(no error)");
}

TEST(DrillItemsTest, ADrillWritesNameCaptionAndItsBodyTableOnly) {
  TMDODashboard dashboard;
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(kDrillsXml);
  dashboard.Drills().LoadFromXML(xml.DocumentElement());
  // The filter set here belongs to the running drill only. It is set before saving so that the
  // last check can show that no "conditions" reach the XML.
  dashboard.Drills().Find("Det")->SetContextFilter(IntfPtr<IMDContextFilter>(new TMDODashPopupContextFilter).get());
  // Lets SaveToXMLText write the drill list through the interface it expects. The writer lives on
  // the stack, so its reference methods count nothing and free nothing.
  struct TDrillsWriter : IMDSerializable {
    explicit TDrillsWriter(TMDODashPopupItems& drills) : drills_(drills) {}
    int32_t QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void SaveToXML(TXmlElement element) override { drills_.SaveToXML(element); }
    void LoadFromXML(TXmlElement) override {}
    TMDODashPopupItems& drills_;
  } writer(dashboard.Drills());
  const std::string text = SaveToXMLText(writer, "drills");
  EXPECT_NE(text.find(R"(<drill name="Det" caption="Detalhe"><bodytable)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Outro"), std::string::npos);
  EXPECT_EQ(text.find("conditions"), std::string::npos);
}

TEST(DrillItemsTest, ADrillCountsItsOwnReferences) {
  auto* drill = new TMDODashDrillItem();
  // This pointer holds the first reference. AddRef by hand makes it 2 and the matching Release
  // brings it back to 1, so the reset below drops the last one.
  IntfPtr<IMDDrillContext> first(static_cast<IMDDrillContext*>(drill));
  EXPECT_EQ(drill->AddRef(), 2);
  EXPECT_EQ(drill->Release(), 1);
  first.reset();  // frees the drill: the sanitizer build would see a leak otherwise
}

}  // namespace
}  // namespace kuv::Reports
