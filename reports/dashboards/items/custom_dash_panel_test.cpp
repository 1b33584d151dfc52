// The item base: its shared XML, its name, and the conditions its context
// imposes on its query.
#include <gtest/gtest.h>

#include "dimmod/md_condition_text.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/values/date_time.h"
#include "platform/values/separators_fixture.h"
#include "reports/dashboards/items/context_literal.h"
#include "reports/dashboards/items/dash_item_factory.h"
#include "reports/dashboards/items/dash_test_items.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/model/md_test_items.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TMDConditionList;
using MDModel::TxpObjModelEx;
using Testing::AddItem;
using Testing::ErrorOf;
using Testing::TTestContextItem;

// Written by hand from the element's table: attributes, then information,
// bounds, margins and the links with their fields.
constexpr const char* kItemXml =
    R"(<?xml version="1.0"?>)"
    "\n"
    R"(<dash caption="Vendas" name="B"><information>por UF</information>)"
    R"(<bounds left="10" top="20" right="110" bottom="70"/><margins left="1" top="2" right="3" bottom="4"/>)"
    R"(<contextlinks><contextlink source="A"><fieldslink><fieldlink expression="Cliente.UF"/></fieldslink>)"
    R"(</contextlink><contextlink source="C"><fieldslink/></contextlink></contextlinks></dash>)"
    "\n";

// Comparing bytes fixes the order of attributes and children as well as the values. The item
// starts as "X", so the name "B" can only come from the element.
TEST(CustomDashPanelXmlTest, ReadsTheHandWrittenElementAndWritesTheSameBytes) {
  TMDODashboard dashboard;
  auto* item = AddItem<TTestContextItem>(dashboard, dashboard, "X");
  TxpObjModelEx xml;
  xml.LoadMemory(kItemXml);
  item->LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(item->Caption(), "Vendas");
  EXPECT_EQ(item->Name(), "B");
  EXPECT_EQ(item->Hint(), "por UF");
  EXPECT_EQ(item->BoundsRect(), (TRect{10, 20, 110, 70}));
  EXPECT_EQ(item->Margins().Rect(), (TRect{1, 2, 3, 4}));
  ASSERT_EQ(item->ContextLinks().size(), 2u);
  EXPECT_EQ(item->ContextLinks()[0].Source, "A");
  EXPECT_EQ(item->ContextLinks()[0].Fields, std::vector<std::string>{"Cliente.UF"});
  // The link to "C" has an empty "fieldslink", which reads as no fields and must be written back
  // as an empty element for the bytes to match.
  EXPECT_TRUE(item->ContextLinks()[1].Fields.empty());
  EXPECT_EQ(SaveToXMLText(*item, "dash"), kItemXml);
}

// A reader of the XML can count on these elements: a new item writes its empty caption, its zero
// rectangles, the hint and the link list instead of leaving them out.
TEST(CustomDashPanelXmlTest, WritesInformationAndContextLinksWhenEmpty) {
  TMDODashboard dashboard;
  auto* item = AddItem<TTestContextItem>(dashboard, dashboard, "A");
  EXPECT_EQ(SaveToXMLText(*item, "dash"),
            "<?xml version=\"1.0\"?>\n"
            R"(<dash caption="" name="A"><information></information>)"
            R"(<bounds left="0" top="0" right="0" bottom="0"/><margins left="0" top="0" right="0" bottom="0"/>)"
            "<contextlinks/></dash>\n");
}

TEST(CustomDashPanelXmlTest, ReadingKeepsWhatTheElementLeavesOut) {
  struct Case {
    const char* xml;
    const char* caption;
    const char* name;
    TRect bounds;
  };
  // Bounds count only when their four numbers add up to more than 0. The second case gives 0 and
  // the third -5 + 4 = -1, so both keep 5, 6, 55, 66. The last gives 1 and is applied: its width
  // would be 0 - 1 = -1, which the control holds as 0, hence right = 1. An empty or absent caption
  // keeps the old one, but an absent name clears the name.
  const Case cases[] = {
      {R"(<d caption="" name="N"/>)", "Antes", "N", {5, 6, 55, 66}},
      {R"(<d name="N"><bounds left="0" top="0" right="0" bottom="0"/></d>)", "Antes", "N", {5, 6, 55, 66}},
      {R"(<d caption="Novo"><bounds left="-5" top="0" right="0" bottom="4"/></d>)", "Novo", "", {5, 6, 55, 66}},
      {R"(<d><bounds left="1" top="0" right="0" bottom="0"/></d>)", "Antes", "", {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    TMDODashboard dashboard;
    auto* item = AddItem<TTestContextItem>(dashboard, dashboard, "Old");
    item->SetCaption("Antes");
    // Width 50 and height 60 from 5, 6 give the right edge 55 and the bottom edge 66 expected
    // above.
    item->SetBounds(5, 6, 50, 60);
    TxpObjModelEx xml;
    xml.LoadMemory(c.xml);
    item->LoadFromXML(xml.DocumentElement());
    EXPECT_EQ(item->Caption(), c.caption) << c.xml;
    EXPECT_EQ(item->Name(), c.name) << c.xml;
    EXPECT_EQ(item->BoundsRect(), c.bounds) << c.xml;
  }
}

// The three children are looked up by FindChildElement, which raises on a second one of the same
// name. "contextlinks" is not among them, because its reader takes the first and ignores others.
// Caption and name are read before any child, so they are already applied when the load stops.
TEST(CustomDashPanelXmlTest, ARepeatedChildStopsTheLoad) {
  for (const char* child : {"margins", "bounds", "information"}) {
    TMDODashboard dashboard;
    auto* item = AddItem<TTestContextItem>(dashboard, dashboard, "A");
    TxpObjModelEx xml;
    xml.LoadMemory(std::string("<d name=\"A\"><") + child + "/><" + child + "/></d>");
    EXPECT_EQ(ErrorOf([&] { item->LoadFromXML(xml.DocumentElement()); }),
              std::string("Found more than one node with name:") + child);
  }
}

TEST(CustomDashPanelTest, IsNamedByItsCreationTimeAndNeverRepeatsAName) {
  // The clock stands still so that all three items get the same base: 5 March 2024 gives 05032024,
  // and 14:07:09 with 42 milliseconds gives 140709042.
  SetNowForTests(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 42));
  TMDODashboard dashboard;
  // Each item must be owned before the next one is created, since the constructor looks for taken
  // names among the owner's components.
  auto* first = dashboard.Own(std::make_unique<TTestContextItem>(&dashboard));
  auto* second = dashboard.Own(std::make_unique<TTestContextItem>(&dashboard));
  auto* third = dashboard.Own(std::make_unique<TTestContextItem>(&dashboard));
  // The fixed time would outlast this test, so it is given up as soon as the names are made.
  SetNowForTests(std::nullopt);
  EXPECT_EQ(first->Name(), "DASH_05032024140709042");
  EXPECT_EQ(second->Name(), "DASH_05032024140709042_2");
  EXPECT_EQ(third->Name(), "DASH_05032024140709042_3");
  EXPECT_EQ(first->GetItemKind(), 4);
  EXPECT_TRUE(first->HasOwnQuery());
  EXPECT_TRUE(first->IsEmpty());
}

TEST(DashItemFactoryTest, CreatesItsKindByElementNameInThePage) {
  // The static makes the registration run once in the process, even when the test is repeated.
  static const bool registered = [] {
    RegisterDashItemFactory<TTestContextItem>({"dash.testcontext", "mda.dashboard", "Teste", 4});
    return true;
  }();
  ASSERT_TRUE(registered);
  TMDODashboard dashboard;
  // The name is written in another case than at registration, so the lookup must ignore case. The
  // dashboard becomes both owner and parent; the returned pointer does not keep the item alive, as
  // items do not count references.
  const IntfPtr<IMDPageItem> item = CreatePageItem("DASH.TestContext", dashboard);
  ASSERT_TRUE(item);
  auto* control = dynamic_cast<TTestContextItem*>(item->GetObject());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Owner(), &dashboard);
  EXPECT_EQ(control->Parent(), &dashboard);
  EXPECT_EQ(ErrorOf([&] { CreatePageItem("dash.nenhum", dashboard); }), "Item type dash.nenhum not supported");
}

class ContextLiteralTest : public SeparatorsTest {};

TEST_F(ContextLiteralTest, ByKindWhateverTheLocale) {
  // With a comma as separator, "1.5" and "2.25" can only come out right if the literal ignores the
  // locale.
  SetDecimalSeparator(',');
  const TDateTime date = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  struct Case {
    Variant value;
    bool dateAttribute;
    std::string literal;
  };
  // The long text is cut to 255 characters before the quotes are added, so its literal is 257
  // long. The apostrophe in O'Neil switches the quotes to double ones. The same date text appears
  // twice: only with a date attribute does it become a date literal, at midnight as it has no
  // time. It is made by DateToStr so that it is readable in the format in force.
  const Case cases[] = {
      {Variant(int32_t(42)), false, "42"},
      {Variant(int64_t(-7)), false, "-7"},
      {Variant(1.5), false, "1.5"},
      {Variant::FromCurrency(2.25), false, "2.25"},
      {Variant::FromDate(date), false, "'03/05/2024 14:07:09'"},
      {Variant(true), false, "'T'"},
      {Variant(false), false, "'F'"},
      {Variant("SP"), false, "'SP'"},
      {Variant("O'Neil"), false, "\"O'Neil\""},
      {Variant(std::string(300, 'x')), false, "'" + std::string(255, 'x') + "'"},
      {Variant(DateToStr(EncodeDate(2024, 3, 5))), true, "'03/05/2024 00:00:00'"},
      {Variant(DateToStr(EncodeDate(2024, 3, 5))), false, "'" + DateToStr(EncodeDate(2024, 3, 5)) + "'"},
      {Variant::Null(), false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ContextLiteral(c.value, c.dateAttribute), c.literal) << c.literal;
  EXPECT_EQ(ErrorOf([] { ContextLiteral(Variant("a'b\"c"), false); }), "Valor de filtro inválido: a'b\"c"_w);
}

// A dashboard D holding a header H and the items A, B and C; B lies in a panel P.
class ContextConditionsTest : public ::testing::Test {
 protected:
  // D owns the items, so the plain pointers are good as long as the fixture lives. A and C are
  // sources for links. B is the item under test and its parent P encloses it; neither offers
  // context at first, so a test sees only what it adds itself.
  ContextConditionsTest() {
    D.SetName("D");
    A = AddItem<TTestContextItem>(D, D, "A");
    A->AddSection({{"Cliente.UF", Variant("SP")}, {"Cliente.Nome", Variant("Ana")}});
    C = AddItem<TTestContextItem>(D, D, "C");
    C->AddSection({{"Produto.Categoria", Variant("Bebidas")}});
    P = AddItem<TTestContextItem>(D, D, "P");
    P->SetOffersContext(false);
    B = AddItem<TTestContextItem>(D, *P, "B");
    B->SetOffersContext(false);
  }
  // Builds into a fresh list and checks whether the context was ready. After a false result the
  // text may hold a part of the conditions, so those tests ignore it.
  std::string Conditions(TMDOCustomDashPanel& item, bool expected = true) {
    TMDConditionList list;
    EXPECT_EQ(item.BuildContextConditions(list), expected);
    return MDModel::ConditionListText(list);
  }
  // The value goes into the query as written, so a text must bring its own quotes, as in "'S'".
  // From the second condition on, logical 1 joins it to the one before with AND.
  static void AddOwn(TMDOCustomDashPanel& item, const std::string& attribute, const std::string& value) {
    MDModel::TMDCondition& condition = item.Conditions().AddCondition();
    condition.SetAttribute(attribute);
    condition.SetValue(value);
    if (item.Conditions().Count() > 1) condition.SetLogical(1);
  }

  Testing::TTestContextDashboard D;
  TTestContextItem* A;
  TTestContextItem* C;
  TTestContextItem* P;
  TTestContextItem* B;
};

TEST_F(ContextConditionsTest, WithoutContextTheItemKeepsExactlyItsOwnConditions) {
  EXPECT_EQ(Conditions(*B), "");
  AddOwn(*B, "Venda.Ano", "2024");
  AddOwn(*B, "Venda.Mes", "3");
  // With no context before them the own conditions are not wrapped in a further group.
  EXPECT_EQ(Conditions(*B), "((Venda.Ano = 2024) AND (Venda.Mes = 3))");
}

TEST_F(ContextConditionsTest, ALinkTakesEveryPairOrOnlyTheFieldsItNames) {
  B->ContextLinks().push_back({"a", {}});  // names compare ignoring case
  EXPECT_EQ(Conditions(*B), "((Cliente.UF = 'SP') AND (Cliente.Nome = 'Ana'))");
  // Naming one field drops the other pair of the same section, Cliente.Nome.
  B->ContextLinks()[0].Fields = {"Cliente.UF"};
  EXPECT_EQ(Conditions(*B), "(Cliente.UF = 'SP')");
}

// An empty field list means every pair only while no link names a field. Once A's link names
// Cliente.UF, the shared list is no longer empty and C's pair is measured against it too.
TEST_F(ContextConditionsTest, AllLinksShareOneExpressionList) {
  B->ContextLinks().push_back({"A", {"Cliente.UF"}});
  B->ContextLinks().push_back({"C", {}});
  EXPECT_EQ(Conditions(*B), "(Cliente.UF = 'SP')");  // C's category is named by no link
  B->ContextLinks()[1].Fields = {"Produto.Categoria"};
  EXPECT_EQ(Conditions(*B), "((Cliente.UF = 'SP') AND (Produto.Categoria = 'Bebidas'))");
}

TEST_F(ContextConditionsTest, ContextComesFirstAndTheOwnConditionsFollowAsOneGroup) {
  // The order expected below is: the linked pairs, the conditions of the enclosing P, the pairs of
  // the dashboard, then B's own. The company code is quoted because it comes as a text value
  // through the literal, while 2024 and 3 are query text already.
  D.Pairs = {{"Empresa.Codigo", "1"}};
  AddOwn(*P, "Produto.Ativo", "'S'");
  B->ContextLinks().push_back({"A", {}});
  AddOwn(*B, "Venda.Ano", "2024");
  AddOwn(*B, "Venda.Mes", "3");
  EXPECT_EQ(Conditions(*B),
            "((Cliente.UF = 'SP') AND (Cliente.Nome = 'Ana') AND (Produto.Ativo = 'S') AND (Empresa.Codigo = '1') "
            "AND ((Venda.Ano = 2024) AND (Venda.Mes = 3)))");
}

// Each step leaves a single cause for the false result, so the earlier cause has to be undone
// first; otherwise a later check could pass for the wrong reason.
TEST_F(ContextConditionsTest, AContextThatIsNotReadyStopsTheBuild) {
  B->ContextLinks().push_back({"A", {}});
  A->SetActive(false);
  Conditions(*B, false);
  A->SetActive(true);
  B->ContextLinks().push_back({"Nobody", {}});
  Conditions(*B, false);
  B->ContextLinks().back().Source = "P";  // no context offered
  Conditions(*B, false);
  // Only the good link to A is left, so the last false result comes from P as an enclosing item:
  // it now offers a context but is not active.
  B->ContextLinks().pop_back();
  P->SetOffersContext(true);
  P->SetActive(false);
  Conditions(*B, false);
}

TEST_F(ContextConditionsTest, AnAbsentValueIsTakenOnlyWhenALinkNamesItAndThenAsNull) {
  // One value is Null and the other was never set; both count as absent.
  C->AddSection({{"Produto.Marca", Variant::Null()}, {"Produto.Linha", Variant()}});
  B->ContextLinks().push_back({"C", {}});
  EXPECT_EQ(Conditions(*B), "(Produto.Categoria = 'Bebidas')");
  // Naming the fields also removes Produto.Categoria, which no link wants any more.
  B->ContextLinks()[0].Fields = {"Produto.Marca", "Produto.Linha"};
  EXPECT_EQ(Conditions(*B), "((Produto.Marca is null) AND (Produto.Linha is null))");
}

TEST_F(ContextConditionsTest, AHeaderIsNotFilteredByItsOwnDashboard) {
  D.Pairs = {{"Empresa.Codigo", "1"}};
  auto* header = AddItem<TTestContextItem>(D, D, "H");
  // By default the header is filtered like other items; this shows that the refusal below is what
  // removes the pair.
  EXPECT_EQ(Conditions(*header), "(Empresa.Codigo = '1')");
  header->SetRefusesOwnDashboard(true);
  EXPECT_EQ(Conditions(*header), "");
}

// The header panel answers for the header item inside it, so the header's
// walk starts above the panel: it would meet its own row and conditions.
TEST_F(ContextConditionsTest, AHeaderInTheHeaderPanelIsNotFilteredByItself) {
  D.Pairs = {{"Empresa.Codigo", "1"}};
  auto* panel = D.Own(std::make_unique<TMDODashHeaderPanel>());
  panel->SetParent(&D);
  auto* header = AddItem<TTestContextItem>(D, *panel, "H");
  header->AddSection({{"Cliente.UF", Variant("RJ")}});
  AddOwn(*header, "Venda.Ano", "2024");
  // Makes sure the trap is there: asked for a context, the panel gives the very header whose
  // conditions are built next.
  EXPECT_EQ(ComponentAs<IMDContextFilter>(panel).get(), static_cast<IMDContextFilter*>(header));
  // Cliente.UF = 'RJ' must be absent, and Venda.Ano must appear once, as the header's own
  // condition and not also as one of its surroundings.
  EXPECT_EQ(Conditions(*header), "((Empresa.Codigo = '1') AND (Venda.Ano = 2024))");
  EXPECT_FALSE(ComponentAs<IMDDashViewlet>(panel));  // nothing inside answers it
}

}  // namespace
}  // namespace kuv::Reports
