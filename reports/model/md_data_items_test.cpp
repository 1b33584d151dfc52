// Data items, layout items, their lists and groups, KPIs and the checking
// of expressions.
#include <gtest/gtest.h>

#include "dimmod/md_kpi.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_model_test_util.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_layout_item.h"
#include "reports/model/md_sample_text.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::ErrorOf;

// Makes a check result by hand, so a test can give an item a checked kind, caption, type or size
// without a universe.
TExprInfo Info(uint8_t kind, const std::string& caption, int32_t type = 1, int32_t size = 0) {
  TExprInfo info;
  info.Kind = kind;
  info.Caption = caption;
  info.DataType = type;
  info.Size = size;
  return info;
}

TEST(DataItemTest, OwnCaptionIsClearedWhenItEqualsTheCheckedOne) {
  TMDDataItemList list;
  TMDCustomDataItem& item = *list.AddNew();
  item.SetExprInfo(Info(1, "Cliente"));
  // Equal to the checked caption, so no own caption is kept. Were it stored, the next check could
  // not change what GetCaption answers.
  item.SetCaption("Cliente");
  EXPECT_EQ(item.GetCaption(), "Cliente");
  item.SetExprInfo(Info(1, "Nome do cliente"));
  EXPECT_EQ(item.GetCaption(), "Nome do cliente");  // follows the checked caption
  item.SetCaption("cliente");                       // differs in case: kept
  EXPECT_EQ(item.GetCaption(), "cliente");
  item.SetExprInfo(Info(1, "cliente"));             // a check equal to the own caption clears it
  item.SetExprInfo(Info(1, "Outro"));
  EXPECT_EQ(item.GetCaption(), "Outro");
}

TEST(DataItemTest, AutomaticTypeResolvesAndIsSavedResolved) {
  struct Case {
    TMDOType stored;
    uint8_t kind;
    const char* written;
  };
  // An unknown stored type is settled by the checked kind: 1 gives "0" (mtDim), while 2 and the
  // unchecked 0 give "1" (mtFact). The last two cases pair a stored type with the opposite kind to
  // show that the stored type wins.
  for (const Case& c : {Case{mtUnknown, 1, "0"}, Case{mtUnknown, 2, "1"}, Case{mtUnknown, 0, "1"},
                        Case{mtDim, 2, "0"}, Case{mtFact, 1, "1"}}) {
    TMDDataItemList list;
    TMDCustomDataItem& item = *list.AddNew();
    item.SetExprType(c.stored);
    item.SetExprInfo(Info(c.kind, ""));
    TxpObjModelEx xml;
    item.SaveToXML(xml.NewDocument("item"));
    EXPECT_EQ(xml.DocumentElement().Attribute("exprtype"), c.written);
    // This second item is never checked, so an automatic type would resolve to mtFact. Getting
    // mtDim back in the "0" cases proves that the type was read from the XML.
    TMDCustomDataItem& back = *list.AddNew();
    back.LoadFromXML(xml.DocumentElement());
    EXPECT_EQ(back.GetExprType(), c.written[0] == '0' ? mtDim : mtFact);
  }
}

TEST(DataItemTest, ReadsAttributesAsTheFileHasThem) {
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<item expression="vendas.valor" order="2" totaltype="1" caption="Valor" editable="1" exprtype="" visible="0"/>)");
  TMDDataItemList list;
  TMDCustomDataItem& item = *list.AddNew();
  item.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(item.GetExpression(), "vendas.valor");
  EXPECT_EQ(item.GetOrder(), otDescending);
  EXPECT_EQ(item.GetTotalType(), ttSum);
  // The element has no "showtotals", which leaves the automatic setting. An attribute that is
  // present but empty is an error instead, as the next test shows.
  EXPECT_EQ(item.GetShowTotals(), sttAuto);
  EXPECT_EQ(item.GetCaption(), "Valor");
  EXPECT_TRUE(item.Editable);
  EXPECT_FALSE(item.Visible);
  // Also absent from the element: a missing "autoquery" reads as true.
  EXPECT_TRUE(item.AutoQuery);
  // Kind 1 is needed to tell the cases apart: an automatic type follows it to mtDim, where an
  // unchecked item would answer mtFact.
  item.SetExprInfo(Info(1, ""));
  EXPECT_EQ(item.GetExprType(), mtDim);  // empty "exprtype": automatic
  xml.LoadMemory(R"(<item exprtype="x"/>)");
  item.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(item.GetExprType(), mtDim);  // unreadable reads 0
}

TEST(DataItemTest, BadIntegersFailWithTheConversionError) {
  // The rows cover text that is no number, a number outside the enumeration ("7"), an empty value
  // and a word given for a flag. They share one message form, which quotes the text as it was
  // read.
  const std::pair<const char*, const char*> table[] = {
      {R"(<item order="x"/>)", "'x' is not a valid integer value"},
      {R"(<item totaltype="7"/>)", "'7' is not a valid integer value"},
      {R"(<item showtotals=""/>)", "'' is not a valid integer value"},
      {R"(<item visible="yes"/>)", "'yes' is not a valid integer value"},
  };
  for (const auto& [text, message] : table) {
    TxpObjModelEx xml;
    xml.LoadMemory(text);
    // A fresh list per row, so an item left half read by one failure plays no part in the next.
    TMDDataItemList list;
    EXPECT_EQ(ErrorOf([&] { list.AddNew()->LoadFromXML(xml.DocumentElement()); }), message) << text;
  }
}

TEST(DataItemTest, WritesFlagsOnlyWhenFalseAndKpiExpressionsOnlyWithoutAName) {
  TMDDataItemList list;
  TMDCustomDataItem& item = *list.AddNew();
  // Both expressions are set while the KPI name stays empty, the one state in which they are
  // written out.
  item.KPI().TargetExpression = "meta";
  item.KPI().ValueExpression = "vendas";
  // Flags that are true are left out of the XML, so this keeps "editable" out of the expected
  // text.
  item.Editable = true;
  // The "1" in exprtype is the automatic type of an unchecked item, whose Kind is 0. The
  // comparison is of the whole text, so the order of the attributes counts too.
  EXPECT_EQ(Testing::ElementText("item", [&](TXmlElement element) { item.SaveToXML(element); }),
            "<item expression=\"\" showtotals=\"0\" totaltype=\"0\" order=\"0\" notes=\"\" caption=\"\" exprtype=\"1\" "
            "displayformat=\"\" classname=\"\" group=\"\" kpiname=\"\" expressiontarget=\"meta\" "
            "expressionsource=\"vendas\"/>\n");
  // Turned off only after the first comparison, so the same item shows both sides of the rule:
  // absent when true, "0" when false.
  item.Visible = false;
  item.AutoQuery = false;
  TxpObjModelEx xml;
  item.SaveToXML(xml.NewDocument("item"));
  EXPECT_EQ(xml.DocumentElement().Attribute("visible"), "0");
  EXPECT_EQ(xml.DocumentElement().Attribute("autoquery"), "0");
  EXPECT_FALSE(xml.DocumentElement().HasAttribute("editable"));
}

// Gives the tests one KPI that binds fully and one that fails halfway.
class KpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MDModel::TMDKPI& kpi = universe.KPIs->AddItem(&universe, "faturamento");
    kpi.GroupName = "comercial";
    universe.KPIGroups->AddItem(&universe, "comercial").TimeDimension = "tempo.mes";
    // The group "sumido" is never added, so this KPI is found by name but its group is not. That
    // reaches the second of the two lookup errors.
    universe.KPIs->AddItem(&universe, "orfao").GroupName = "sumido";
  }
  MDModel::TTestUniverse universe;
};

TEST_F(KpiTest, BindingFillsTheExpressions) {
  TMDDataItemList list;
  TMDKPIDataItem& kpi = list.AddNew()->KPI();
  // The item finds the universe through its list, whose Universe is still null here, so binding a
  // name must fail.
  EXPECT_EQ(ErrorOf([&] { kpi.SetKPIName("faturamento"); }), "Universe is not defined.");
  kpi.SetKPIName("");  // the current name: nothing
  list.Universe = &universe;
  kpi.SetKPIName("faturamento");
  // The two expressions are built from the KPI's name, "faturamento" plus ".value" or ".target".
  // The time dimension comes from the KPI's group, "comercial", and not from the KPI.
  EXPECT_EQ(kpi.ValueExpression, "faturamento.value");
  EXPECT_EQ(kpi.TargetExpression, "faturamento.target");
  EXPECT_EQ(kpi.TimeDimension, "tempo.mes");
  EXPECT_TRUE(kpi.IsDefined());
  // The KPI is looked up before its group, so an unknown name reports the KPI, and "orfao" gets
  // past that step and reports the group.
  EXPECT_EQ(ErrorOf([&] { kpi.SetKPIName("nada"); }), "KPI nada not found");
  EXPECT_EQ(ErrorOf([&] { kpi.SetKPIName("orfao"); }), "KPIGroup sumido not found");
}

TEST_F(KpiTest, ReadingAKpiNameNeedsAUniverse) {
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<item kpiname="faturamento" expressiontarget="ignored"/>)");
  TMDDataItemList list;
  // The name is bound while the item is being read, so the missing universe makes the whole read
  // fail.
  EXPECT_EQ(ErrorOf([&] { list.AddNew()->LoadFromXML(xml.DocumentElement()); }), "Universe is not defined.");
  list.Universe = &universe;
  // A second item is used, because the failed read above left its own item in the list.
  TMDCustomDataItem& item = *list.AddNew();
  item.LoadFromXML(xml.DocumentElement());
  // The bound name wins: "ignored" from the same element is replaced by the expression derived
  // from the KPI.
  EXPECT_EQ(item.KPI().TargetExpression, "faturamento.target");
}

TEST(DataItemListTest, GroupsByNameWithOneUnnamedGroup) {
  TxpObjModelEx xml;
  xml.LoadMemory(
      "<f><groups><group name=\"Totais\" caption=\"T\"/></groups><items>"
      "<item expression=\"a\" group=\"totais\"/><item expression=\"b\" group=\"desconhecido\"/>"
      "<item expression=\"c\" group=\"\"/><item expression=\"d\"/></items></f>");
  TMDLayoutList list;
  // Groups are read before the items, since an item looks up its group by name while it reads
  // itself.
  list.EnsureGroups().LoadFromXML(FindChildElement(xml.DocumentElement(), "groups"));
  list.LoadFromXML(FindChildElement(xml.DocumentElement(), "items"));
  ASSERT_EQ(list.Count(), 4);
  TMDGroupDataItemList& groups = *list.GetGroups();
  // One group came from the XML and one was made for the items without a name. The unknown name
  // "desconhecido" added none.
  ASSERT_EQ(groups.Count(), 2);
  // "totais" finds "Totais": group names match without regard to case.
  EXPECT_EQ(list.Item(0)->Group(), groups.Group(0));
  EXPECT_EQ(list.Item(1)->Group(), nullptr);
  EXPECT_EQ(groups.Group(1)->Name, "");  // made by the first item without a group
  EXPECT_EQ(list.Item(2)->Group(), groups.Group(1));
  EXPECT_EQ(list.Item(3)->Group(), groups.Group(1));
  EXPECT_EQ(groups.Group(1)->DataItems().Count(), 2);
  // The groups of a layout list are layout groups because TMDLayoutList overrides NewGroupList.
  EXPECT_NE(dynamic_cast<TMDLayoutGroupItem*>(groups.Group(0)), nullptr);
  // The group's caption "T" does not pass to its members.
  EXPECT_EQ(list.Item(0)->GetCaption(), "");
}

TEST(DataItemListTest, LayoutGroupsAreFoundByTheirBox) {
  TMDLayoutList list;
  // The cast holds because EnsureGroups on a layout list makes a TMDGroupLayoutList.
  TMDGroupLayoutList& groups = static_cast<TMDGroupLayoutList&>(list.EnsureGroups());
  auto* first = static_cast<TMDLayoutGroupItem*>(groups.AddNew());
  first->Left = 10;
  first->Top = 10;
  first->Width = 100;
  first->Height = 50;
  auto* second = static_cast<TMDLayoutGroupItem*>(groups.AddNew());
  second->Left = 50;
  second->Width = 100;
  second->Height = 100;
  // The first box spans x from 10 up to 110 and the second from 50 up to 150, so x = 60 lies in
  // both and list order decides.
  EXPECT_EQ(groups.GroupAt(60, 20), first);  // the first that holds it
  // The right edge is outside the box: 10 + 100 = 110 no longer belongs to the first group, which
  // leaves the second.
  EXPECT_EQ(groups.GroupAt(110, 20), second);
  // 50 + 100 = 150 is the second box's own right edge, so no group is left.
  EXPECT_EQ(groups.GroupAt(150, 20), nullptr);
  // The header takes the full width and the top 25 units of the box: 10 to 110 across, 10 to 35
  // down.
  EXPECT_EQ(first->GetHeaderRect(), (TRect{10, 10, 110, 35}));
}

TEST(DataItemListTest, AnItemSharedByTwoListsLivesUntilBothLetGo) {
  // Counted lists die with their last reference, so they are made with new and never deleted by
  // hand.
  auto* first = new TMDDataItemList(false, true);
  auto* second = new TMDDataItemList(false, true);
  IntfPtr<IMDDataItemList> a(static_cast<IMDDataItemList*>(first));
  IntfPtr<IMDDataItemList> b(static_cast<IMDDataItemList*>(second));
  TMDCustomDataItem* item = first->AddNew();
  // Adding takes a reference of its own but leaves the owner alone: the item still belongs to the
  // first list.
  second->Add(item);
  EXPECT_EQ(item->RefCount(), 2);
  // This destroys the first list, so the pointer "first" must not be used from here on.
  a.reset();  // the owner list goes; the item forgets it
  EXPECT_EQ(item->RefCount(), 1);
  EXPECT_EQ(item->Owner(), nullptr);
  // Without an owner there is no list to tell, and the edit must still work.
  item->SetExpression("still here");
  EXPECT_EQ(b->GetItem(0)->GetExpression(), "still here");
  b.reset();
}

TEST(DataItemListTest, AnOwningListHoldsItsCountedItemsByReference) {
  // Items read from XML into an owning list are handed out as interfaces:
  // a reference taken and dropped must not free an item the list still
  // holds, and the list frees each item once.
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(R"(<items><item expression="a"/><item expression="b"/></items>)");
  IntfPtr<IMDDataItem> kept;
  {
    TMDDataItemList list(true, false);
    list.LoadFromXML(xml.DocumentElement());
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->GetExpression(), "a");
    EXPECT_EQ(list.GetItem(0)->GetExpression(), "a");
    // The insert moves "a" to index 1 and "b" to index 2, which is why index 2 is taken and
    // deleted below.
    list.InsertNew(0)->SetExpression("c");
    EXPECT_EQ(list.GetItem(0)->GetExpression(), "c");
    // Taken before the delete, so that one reference remains when the list drops its own.
    kept = list.GetItem(2);
    list.Delete(2);
  }
  EXPECT_EQ(kept->GetExpression(), "b");  // a caller's reference outlives the list
}

TEST(DataItemListTest, GroupMembersAreCountedAndLetGoWithTheGroup) {
  TMDDataItemList list;
  TMDCustomDataItem* item = list.AddNew();
  // Creating the first item has already made the group list, so GetGroups is not null here.
  TMDGroupDataItem* group = list.GetGroups()->AddNew();
  group->Name = "G";
  item->SetGroup(group);
  // One reference is held by the list and one by the group.
  EXPECT_EQ(item->RefCount(), 2);
  list.GetGroups()->Clear();  // the group dies and lets its member go
  EXPECT_EQ(item->Group(), nullptr);
  EXPECT_EQ(item->RefCount(), 1);
}

TEST(DataItemListTest, ChangesWaitForTheLastUpdate) {
  TMDLayoutList list;
  int listChanges = 0;
  std::vector<std::string> items;
  list.OnChange = [&](TMDDataItemList&) { ++listChanges; };
  list.OnItemChanged = [&](TMDCustomDataItem& item) { items.push_back(item.GetExpression()); };
  TMDLayoutItem* item = list.AddNewLayoutItem();
  // The insertion itself counts as the first change.
  EXPECT_EQ(listChanges, 1);
  item->SetExpression("x");
  item->Style().Reset();  // a style change is the item's
  // The new expression and the style reset each report the item, and each also fires OnChange,
  // which brings listChanges to 3.
  EXPECT_EQ(items, (std::vector<std::string>{"x", "x"}));
  list.BeginUpdate();
  list.BeginUpdate();
  // With an update open, this edit and the insertion after it are only noted.
  item->SetAlignment(taRight);
  list.AddNew();
  list.EndUpdate();
  // One of the two updates is still open, so nothing has fired yet.
  EXPECT_EQ(listChanges, 3);
  list.EndUpdate();
  // Two waiting changes end in a single OnChange, so the count goes from 3 to 4 and not to 5.
  EXPECT_EQ(listChanges, 4);
  EXPECT_EQ(list.IndexOfExpression("X"), 0);
  list.RemoveByExpression("X");
  // The item added during the update has an empty expression and stays.
  EXPECT_EQ(list.Count(), 1);
}

TEST(DataItemListTest, FieldsAreEditableUnlessAnItemSaysOtherwise) {
  TMDLayoutList list;
  TMDCustomDataItem* item = list.AddNew();
  item->ResultFieldName = "VALOR";
  // A new layout item is not editable, and "valor" finds "VALOR" because field names ignore ASCII
  // case.
  EXPECT_FALSE(list.IsFieldEditable("valor"));
  item->Editable = true;
  EXPECT_TRUE(list.IsFieldEditable("Valor"));
  // No item produces this field, so nothing forbids editing it.
  EXPECT_TRUE(list.IsFieldEditable("outro"));
}

TEST(DataItemTest, AssignCopiesTheDataSetPathAndCopyFromDoesNot) {
  TMDLayoutList list;
  TMDLayoutItem& source = *list.AddNewLayoutItem();
  source.SetExpression("e");
  source.DataSetPath = "ROOTXSUBRS_1";
  source.ResultFieldName = "F1";
  source.SetNotes("n");
  source.Position[2] = 40;
  source.Style().SetFontSize(14);
  source.SetAlignment(taCenter);
  TMDLayoutItem& assigned = *list.AddNewLayoutItem();
  assigned.Assign(source);
  EXPECT_EQ(assigned.DataSetPath, "ROOTXSUBRS_1");
  EXPECT_EQ(assigned.GetExpression(), "e");
  EXPECT_EQ(assigned.GetNotes(), "n");
  EXPECT_EQ(assigned.Position[2], 40);
  EXPECT_EQ(assigned.Style().GetFontSize(), 14);
  EXPECT_EQ(assigned.GetAlignment(), taAuto);  // not copied
  // Held as the base class: CopyFrom is tried between items seen as plain data items, and the
  // fields they share must still arrive.
  TMDCustomDataItem& copied = *list.AddNew();
  copied.CopyFrom(source);
  EXPECT_EQ(copied.DataSetPath, "");
  EXPECT_EQ(copied.ResultFieldName, "F1");
  EXPECT_EQ(copied.GetExpression(), "e");
}

TEST(DataItemTest, AutomaticAlignmentFollowsTheType) {
  TMDLayoutList list;
  TMDLayoutItem& item = *list.AddNewLayoutItem();
  const std::pair<int32_t, TTextAlignment> table[] = {
      {ftCurrency, taRight}, {ftInteger, taRight}, {ftFloat, taRight}, {ftDate, taLeft}, {ftString, taLeft}};
  for (const auto& [type, alignment] : table) {
    item.SetExprInfo(Info(2, "", type));
    EXPECT_EQ(GetDataItemAlignment(item), alignment) << type;
  }
  // The last row left a string type, which aligns left by itself, so a centred answer shows that
  // the item's own setting wins.
  item.SetAlignment(taCenter);
  EXPECT_EQ(GetDataItemAlignment(item), taCenter);
}

TEST(SampleTextTest, TextsAndRepeatedValues) {
  TMDLayoutList list;
  TMDLayoutItem& text = *list.AddNewLayoutItem();
  // The sample repeats "A" for the checked size but stops at 100, so 250 gives 100 letters and 3
  // gives three.
  text.SetExprInfo(Info(1, "", ftString, 250));
  EXPECT_EQ(SampleDataItemText(text), std::string(100, 'A'));
  text.SetExprInfo(Info(1, "", ftString, 3));
  EXPECT_EQ(SampleDataItemText(text), "AAA");
  for (int32_t type : {ftInteger, ftFloat, ftDate, ftDateTime}) {
    TMDLayoutItem& item = *list.AddNewLayoutItem();
    item.SetExprInfo(Info(1, "", type));
    // Read twice from one item: the sample must stay the same between calls, or the shown text
    // would change at each repaint.
    const std::string once = SampleDataItemText(item);
    EXPECT_FALSE(once.empty());
    EXPECT_EQ(SampleDataItemText(item), once) << type;
  }
  // An item repeats its value, so the ranges are tried on fifty new items of each sort.
  for (int i = 0; i < 50; ++i) {
    TMDLayoutItem& month = *list.AddNewLayoutItem();
    // The upper case "MES" shows that this part of the expression is matched without regard to
    // case.
    month.SetExpression("tempo.MES");
    month.SetExprInfo(Info(1, "", ftInteger));
    const int value = std::stoi(SampleDataItemText(month));
    EXPECT_GE(value, 1);
    EXPECT_LE(value, 11);
    TMDLayoutItem& year = *list.AddNewLayoutItem();
    year.SetExpression("tempo.ano");
    year.SetExprInfo(Info(1, "", ftInteger));
    year.SetDisplayFormat("0000");
    const int y = std::stoi(SampleDataItemText(year));
    EXPECT_GE(y, 2000);
    EXPECT_LE(y, 2009);
  }
  TMDLayoutItem& other = *list.AddNewLayoutItem();
  other.SetExprInfo(Info(1, "", 15));
  // A data type without a sample gives empty text, not an error.
  EXPECT_EQ(SampleDataItemText(other), "");
}

class CheckExpressionsTest : public ::testing::Test {
 protected:
  // One attribute with a type, a size and a caption of its own, so the test can see these values
  // arrive in the stored result.
  void SetUp() override {
    MDModel::TMDO& clientes = universe.AddObject("clientes", "clientes", MDModel::mtDim);
    MDModel::TMDOAttribute& nome = clientes.Attributes->AddAttribute("main", "nome", true);
    nome.DataType = ftString;
    nome.DataSize = 60;
    nome.Caption = "Nome do cliente";
  }
  MDModel::TTestUniverse universe;
};

// An item that holds a list of items of its own.
class TListItem : public TMDDataItem, public IMDDataItemList {
 public:
  using TMDDataItem::TMDDataItem;
  // A query answers both interfaces, so the check has to choose; it asks for the list first and
  // walks Inner.
  KUV_MD_QUERY(TListItem, IMDDataItemList, IMDDataItem)
  IntfPtr<IMDDataItem> GetItem(int32_t index) override { return Inner.GetItem(index); }
  int32_t GetCount() override { return Inner.GetCount(); }
  std::string GetName() override { return {}; }
  void SetName(const std::string&) override {}
  TMDDataItemList Inner;
};

TEST_F(CheckExpressionsTest, StoresResultsAndErrorsAndWalksInnerLists) {
  TMDDataItemList list;
  list.AddNew()->SetExpression("clientes.nome");
  list.AddNew()->SetExpression("measures");
  list.AddNew()->SetExpression("   ");
  list.AddNew()->SetExpression("clientes.sumido");
  // Made by hand because AddNew would create a plain data item. The list's reference keeps it
  // alive from Add on.
  auto* holder = new TListItem(list);
  list.Add(holder);
  holder->Inner.AddNew()->SetExpression("clientes.nome");
  CheckDataItemExpressions(&list, nullptr);
  // Without a universe the call returns at once and the items keep their unchecked state.
  EXPECT_EQ(list.Item(0)->GetExprInfo().Kind, 0);
  CheckDataItemExpressions(&list, &universe);
  const TExprInfo attribute = list.Item(0)->GetExprInfo();
  EXPECT_EQ(attribute.Kind, 1);
  EXPECT_EQ(attribute.Caption, "Nome do cliente");
  EXPECT_EQ(attribute.Size, 60);
  // "measures" and the blank expression below get kind 2 without the universe being asked.
  EXPECT_EQ(list.Item(1)->GetExprInfo().Kind, 2);
  EXPECT_EQ(list.Item(2)->GetExprInfo().Kind, 2);
  const TExprInfo failed = list.Item(3)->GetExprInfo();
  // The universe rejects the unknown attribute; the error is stored in the item, and the walk goes
  // on to the holder after it.
  EXPECT_EQ(failed.Kind, 0);
  EXPECT_FALSE(failed.ErrorText.empty());
  EXPECT_EQ(holder->Inner.Item(0)->GetExprInfo().Kind, 1);
  EXPECT_EQ(holder->GetExprInfo().Kind, 0);  // nothing stored on the holder
  // The item has no caption of its own, so it shows the one the check found.
  EXPECT_EQ(list.Item(0)->GetCaption(), "Nome do cliente");
}

}  // namespace
}  // namespace kuv::Reports
