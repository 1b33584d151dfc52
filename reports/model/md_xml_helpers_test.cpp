// Finding child elements, the factory registry, the truth of evaluated
// conditions and condition lists in XML.
#include <gtest/gtest.h>

#include "dimmod/md_operators.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_page_item_factory.h"
#include "reports/model/md_test_items.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TMDCondition;
using MDModel::TMDConditionList;
using MDModel::TxpObjModelEx;
using Testing::ErrorOf;

TEST(FindChildElementTest, OneNoneOrSeveral) {
  TxpObjModelEx xml;
  // The lookups that must fail each have several matches: two margins, a:one and a:two for the
  // prefix pattern, and six children for the bare star. The element c has a single child, so the
  // star is unambiguous there.
  xml.LoadMemory(R"(<p xmlns:a="urn:a"><margins/><x/><margins/><a:one/><a:two/><c><only/></c></p>)");
  const TXmlElement root = xml.DocumentElement();
  EXPECT_EQ(ErrorOf([&] { FindChildElement(root, "margins", true); }), "Found more than one node with name:margins");
  EXPECT_FALSE(FindChildElement(root, "absent", true));
  // An empty parent gives an empty result instead of raising, even though nothing can be searched.
  EXPECT_FALSE(FindChildElement(TXmlElement(), "x"));
  EXPECT_EQ(FindChildElement(root, "x").Name(), "x");
  EXPECT_EQ(ErrorOf([&] { FindChildElement(root, "a:*"); }), "Found more than one node with name:a:*");
  EXPECT_EQ(ErrorOf([&] { FindChildElement(root, "*"); }), "Found more than one node with name:*");
  const TXmlElement c = FindChildElement(root, "c");
  EXPECT_EQ(FindChildElement(c, "*").Name(), "only");
  EXPECT_FALSE(FindChildElement(c, "a:*"));
  EXPECT_FALSE(FindChildElement(root, "only"));  // direct children only
}

TEST(VariantToBooleanTest, ByType) {
  // Covers each branch of the conversion. The integer -3 shows that not zero is the test rather
  // than positive, and 1.0 shows that floating-point values fall to the default. An unassigned
  // variant and Null are both false.
  const std::pair<Variant, bool> table[] = {
      {Variant(true), true},   {Variant(false), false}, {Variant(int32_t(0)), false}, {Variant(int32_t(-3)), true},
      {Variant("2"), true},    {Variant("0"), false},   {Variant("abc"), false},       {Variant(1.0), false},
      {Variant(), false},      {Variant::Null(), false}};
  for (const auto& [value, expected] : table) EXPECT_EQ(VariantToBoolean(value), expected) << value.ToString();
}

// Minimal group information: its presence is what HasGroupInfo tests, so the name and caption can
// be anything.
class TGroupInfo : public TRefCountedPersistentInterfacedObject, public IMDOGroupInfo {
 public:
  KUV_MD_QUERY(TGroupInfo, IMDOGroupInfo)
  std::string GetName() override { return "g"; }
  std::string GetCaption() override { return "G"; }
};

// A drag source whose answers the test sets.
class TDragSource : public TRefCountedPersistentInterfacedObject,
                    public IMDGroupInfoSource,
                    public IMDDataItemDragSource,
                    public IMDSelectorSource {
 public:
  // The interfaces named here are the ones a query finds; IMDPage is left out, which the last
  // checks of the test below rely on.
  KUV_MD_QUERY(TDragSource, IMDGroupInfoSource, IMDDataItemDragSource, IMDSelectorSource)
  IntfPtr<IMDOGroupInfo> GetGroupInfo() override { return Group; }
  // Empty for every index, so the source is draggable by interface yet has nothing to drag.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t) override { return {}; }
  void EndDrag(const std::string&, bool) override {}
  // Also empty: the object counts as a selector but has no data area selected.
  IntfPtr<IMDDataArea> GetSelectedDataArea() override { return {}; }
  IntfPtr<IMDOGroupInfo> Group;
};

// Separates the two results of each helper: the handed out pointer says whether the interface is
// offered, the return value whether there is also content behind it.
TEST(InterfaceTestsTest, DragSourcesAndControls) {
  const IntfPtr<IMDGroupInfoSource> source(new TDragSource());
  // A plain pointer, valid because source holds the object until the test ends.
  IInterface* object = source.get();
  IntfPtr<IMDGroupInfoSource> groupSource;
  EXPECT_FALSE(HasGroupInfo(object, groupSource));  // offered, without a group
  EXPECT_TRUE(groupSource);
  // The cast reaches the Group field, which the interface does not expose. Nothing else changes,
  // so the next call turning true is due to the group alone.
  static_cast<TDragSource*>(source.get())->Group = new TGroupInfo();
  EXPECT_TRUE(HasGroupInfo(object, groupSource));
  IntfPtr<IMDDataItemDragSource> dragSource;
  EXPECT_TRUE(HasDataItemDragInfo(object, dragSource, false));
  EXPECT_FALSE(HasDataItemDragInfo(object, dragSource, true));  // no information to drag
  IntfPtr<IMDSelectorSource> selector;
  EXPECT_FALSE(HasSelectorDataArea(object, selector));
  EXPECT_TRUE(selector);
  TMDRect rect;
  // The pointer still holds the drag source from the earlier call; a rectangle offers no group
  // source, so the failed query must also empty it.
  EXPECT_FALSE(HasGroupInfo(static_cast<IMDRect*>(&rect), groupSource));
  EXPECT_FALSE(groupSource);
  EXPECT_TRUE(SupportsInterface<IMDSelectorSource>(object));
  EXPECT_FALSE(SupportsInterface<IMDPage>(object));
  // A null object is a valid argument and supports nothing.
  EXPECT_FALSE(SupportsInterface<IMDPage>(nullptr));
}

// Names match as a whole apart from case: "BASE.PROBE" finds the probe, but "probe" without its
// prefix raises, although that is the type name the item reports.
TEST(PageItemFactoryTest, FirstMatchIgnoringAsciiCaseWithoutPrefix) {
  Testing::RegisterTestFactories();
  Testing::TTestPage page;
  const IntfPtr<IMDPageItem> probe = CreatePageItem("BASE.PROBE", page);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->GetTypeName(), "probe");
  EXPECT_EQ(ErrorOf([&] { CreatePageItem("probe", page); }), "Item type probe not supported");
  const IntfPtr<IMDPageItem> table = CreatePageItem("base.BodyTable", page);
  EXPECT_EQ(table->GetTypeName(), "bodytable");
  // The component passed to the factory becomes the owner of the new item.
  EXPECT_EQ(table->GetObject()->Owner(), &page);
}

// Registers a second factory under the probe's name. Its CreateItem throws, so getting an item at
// all proves that the earlier registration answered.
TEST(PageItemFactoryTest, ADuplicateNameIsNeverFound) {
  Testing::RegisterTestFactories();
  class TShadow : public Testing::TTestProbeFactory {
   public:
    IntfPtr<IMDPageItem> CreateItem(TComponent&) override { throw Exception("the shadow was asked"); }
  };
  // The count is compared with its value before, because the registry is shared by the whole
  // process and other tests may have added to it.
  const int before = PageItemFactoryCount();
  RegisterPageItemFactory(std::make_unique<TShadow>());
  Testing::TTestPage page;
  EXPECT_TRUE(CreatePageItem("base.probe", page));
  EXPECT_EQ(PageItemFactoryCount(), before + 1);
  // The model's start registers the sub-pages, then the nested body tables.
  const TMDPageItemFactory& page0 = PageItemFactory(0);
  EXPECT_EQ(page0.GetElementName(), "base.page");
  EXPECT_EQ(page0.GetCaption(), std::string("Sub-Página"_w));
  EXPECT_EQ(page0.GetGroupName(), "mda.report");
  EXPECT_EQ(page0.GetKind(), 3);
  const TMDPageItemFactory& body = PageItemFactory(1);
  EXPECT_EQ(body.GetElementName(), "base.bodytable");
  EXPECT_EQ(body.GetCaption(), "Tabela de Corpo");
  EXPECT_EQ(body.GetGroupName(), "");
  EXPECT_EQ(body.GetKind(), 6);
}

// Gives the written form as text, for comparison with a literal and for the second writing after a
// read.
std::string Written(const TMDConditionList& list) {
  return Testing::ElementText("conditions", [&](TXmlElement element) { WriteConditions(list, element); });
}

// The input differs from what the writer produces: a logical operator on the first entry, an entry
// element named c, comparison operators in mixed case and spacing, and a compound entry that also
// has members of its own.
TEST(ConditionsXmlTest, ReadsAHandWrittenList) {
  TxpObjModelEx xml;
  xml.LoadMemory(
      "<conditions>"
      "<condition logiop=\"OR\" leftmember=\"clientes.uf\" compop=\" IN \" rightmember=\"('SP','RJ')\"/>"
      "<c logiop=\"and\" leftmember=\"ignored\" compop=\"=\">"
      "<conditions><condition compop=\"&lt;&gt;\" leftmember=\"a\" rightmember=\"1\"/>"
      "<condition logiop=\"\" compop=\"not in\" leftmember=\"b\" rightmember=\"2\"/></conditions></c>"
      "<condition logiop=\"\" compop=\"IS NOT\" leftmember=\"c\"/>"
      "</conditions>");
  TMDConditionList list;
  list.AddCondition();  // cleared by the reading
  ReadConditions(list, xml.DocumentElement());
  ASSERT_EQ(list.Count(), 3);
  const TMDCondition& first = list.Item(0);
  EXPECT_EQ(first.Logical(), MDModel::loOr);  // read as written; the writer leaves it out
  EXPECT_EQ(first.Attribute(), "clientes.uf");
  EXPECT_EQ(first.Comparison(), MDModel::coIn);
  EXPECT_EQ(first.Value(), "('SP','RJ')");
  const TMDCondition& compound = list.Item(1);
  EXPECT_EQ(compound.Logical(), MDModel::loAnd);
  EXPECT_EQ(compound.Attribute(), "");  // the nested list wins over members
  ASSERT_EQ(compound.Conditions().Count(), 2);
  // The escaped not-equal sign reads as comparison number 5.
  EXPECT_EQ(compound.Conditions().Item(0).Comparison(), 5);
  EXPECT_EQ(compound.Conditions().Item(1).Logical(), MDModel::loNone);
  EXPECT_EQ(compound.Conditions().Item(1).Comparison(), MDModel::coNotIn);
  EXPECT_EQ(list.Item(2).Comparison(), 10);  // "is not"
  // A missing right member reads as empty text and is no error.
  EXPECT_EQ(list.Item(2).Value(), "");
}

// Writes a plain, a compound and an untouched condition, compares the exact text, then reads it
// and writes it again.
TEST(ConditionsXmlTest, WritesTheFormAndReadsItBack) {
  TMDConditionList list;
  TMDCondition& a = list.AddCondition();
  a.SetLogical(MDModel::loOr);  // the first is written without an operator
  a.SetAttribute("vendas.valor");
  a.SetComparison(MDModel::coBetween);
  a.SetValue("1 and 2");
  TMDCondition& b = list.AddCondition();
  // The parent entry is written with only its logical operator and the nested list, without
  // members or a comparison. The nested entry is the first of its own list, so it gets no logical
  // operator.
  TMDCondition& nested = b.Conditions().AddCondition();
  nested.SetAttribute("x");
  // Number 3 is written as less-or-equal, with the sign escaped in the attribute.
  nested.SetComparison(3);
  // Three characters that must be escaped inside a quoted attribute.
  nested.SetValue("<&\"");
  // Shows the defaults: empty members and the equals sign.
  list.AddCondition().SetLogical(MDModel::loAnd);
  const std::string text = Written(list);
  EXPECT_EQ(text,
            "<conditions><condition leftmember=\"vendas.valor\" compop=\" between \" rightmember=\"1 and 2\"/>"
            "<condition logiop=\"\"><conditions><condition leftmember=\"x\" compop=\"&lt;=\" "
            "rightmember=\"&lt;&amp;&quot;\"/></conditions></condition>"
            "<condition logiop=\"AND\" leftmember=\"\" compop=\"=\" rightmember=\"\"/></conditions>\n");
  TxpObjModelEx xml;
  xml.LoadMemory(text);
  TMDConditionList back;
  ReadConditions(back, xml.DocumentElement());
  ASSERT_EQ(back.Count(), 3);
  // The loOr set above was not written, so it comes back as loNone.
  EXPECT_EQ(back.Item(0).Logical(), MDModel::loNone);
  EXPECT_EQ(back.Item(0).Comparison(), MDModel::coBetween);
  EXPECT_EQ(back.Item(1).Conditions().Item(0).Value(), "<&\"");
  EXPECT_EQ(back.Item(2).Logical(), MDModel::loAnd);
  // The texts agree although the lists differ in that first operator, since the writer drops it
  // both times.
  EXPECT_EQ(Written(back), text);
}

TEST(ConditionsXmlTest, FailuresKeepWhatWasAppended) {
  struct Case {
    const char* xml;
    const char* message;
    // Entries left in the list after the exception. A bad operator is found once its condition has
    // been appended, so that condition counts: the first case keeps 2. Repeated nested lists are
    // found before the append, so the last case keeps only the entry ahead of it.
    int kept;
  };
  const Case cases[] = {
      {R"(<c><condition compop="="/><condition compop=""/></c>)", "Comparison operator  not supported", 2},
      {R"(<c><condition compop="=="/></c>)", "Comparison operator == not supported", 1},
      {R"(<c><condition compop="="/><condition logiop="XOR" compop="="/></c>)", "Logical operator XOR not supported", 2},
      {R"(<c><condition compop="="/><condition><conditions/><conditions/></condition></c>)",
       "Found more than one node with name:conditions", 1},
  };
  for (const Case& c : cases) {
    TxpObjModelEx xml;
    xml.LoadMemory(c.xml);
    // A new list for each case, so that no count carries over.
    TMDConditionList list;
    EXPECT_EQ(ErrorOf([&] { ReadConditions(list, xml.DocumentElement()); }), c.message) << c.xml;
    EXPECT_EQ(list.Count(), c.kept) << c.xml;
  }
}

TEST(ConditionsXmlTest, EmptyOrMissingElementClears) {
  TxpObjModelEx xml;
  xml.LoadMemory("<conditions/>");
  TMDConditionList list;
  list.AddCondition();
  ReadConditions(list, xml.DocumentElement());
  EXPECT_EQ(list.Count(), 0);
  // Filled again, so that the second zero comes from reading the missing element and is not left
  // over from the first reading.
  list.AddCondition();
  ReadConditions(list, TXmlElement());
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace kuv::Reports
