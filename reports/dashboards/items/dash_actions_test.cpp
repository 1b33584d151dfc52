// Item actions: placeholders, row values as literals, links handed to the
// dashboard, drills opened in their window and the chooser, driven by a
// modal user that looks at each window and clicks in it.
#include "reports/dashboards/items/dash_actions.h"

#include <gtest/gtest.h>

#include "client/ui/link.h"
#include "client/ui/link_list.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/input_events.h"
#include "platform/controls/list_box.h"
#include "platform/controls/modal_form.h"
#include "reports/dashboards/items/action_placeholders.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/drill_items.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::DataViewTest;
using Testing::ErrorOf;
using Testing::TRunnerView;

TEST(ActionPlaceholdersTest, NamesAndExpansion) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
    std::vector<std::string> values;
    const char* expanded;
  };
  // Each row is checked both ways: text to names, then values at the same positions back into the
  // text. "${}" still counts as a placeholder with an empty name, and so takes a value.
  const Case cases[] = {
      {"sem nada", {}, {}, "sem nada"},
      {"${A}${B}", {"A", "B"}, {"x", "y"}, "xy"},
      {"${A}/list", {"A"}, {"'q'"}, "'q'/list"},
      {"a=${cliente.uf}&b=${x}", {"cliente.uf", "x"}, {"1", "2"}, "a=1&b=2"},
      {"${}", {""}, {"v"}, "v"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    ParseAttributes(c.text, names);
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_EQ(ExpandAttributes(c.text, c.values), c.expanded) << c.text;
  }
  // One open placeholder is enough for the error: in "x${A}${B" the first is closed and only the
  // second fails.
  for (const char* bad : {"${A", "x${A}${B", "${"}) {
    std::vector<std::string> names;
    EXPECT_EQ(ErrorOf([&] { ParseAttributes(bad, names); }), "Unterminated ${Attribute} expression") << bad;
  }
}

class ActionsTest : public DataViewTest {
 protected:
  ActionsTest() {
    dashboard.OnLink = [this](TMDODashboard&, const std::string& text) { links.push_back(text); };
    view = &NewView("A");
    AddItem(*view, "carteira.nome", MDModel::mtDim);
    // The three values cover three forms of literal: a text with an apostrophe, a plain text and a
    // whole number. Only carteira.nome is an item of the view; the other two are named by the
    // action's text alone.
    view->Rows = {{{"carteira.nome", Variant("O'Neil")}, {"carteira.uf", Variant("SP")}, {"carteira.codigo", Variant(int32_t(7))}}};
  }
  // The modal user is set outside the fixture and captures a test's locals by reference, so it
  // must not stay behind for the next test.
  ~ActionsTest() override { SetModalUser(nullptr); }
  void LoadActions(const std::string& actions) {
    TxpObjModelEx xml;
    // The root element is needed because the list reads the children of the element it gets.
    xml.LoadMemory("<actions>" + actions + "</actions>");
    view->Actions().LoadFromXML(xml.DocumentElement());
  }
  // The text goes into the attribute as it is, so a caller has to write "&" as "&amp;".
  static std::string Link(const std::string& caption, const std::string& text) {
    return R"(<action caption=")" + caption + R"(" actiontype="link" actionText=")" + text + R"("/>)";
  }

  TRunnerView* view;
  std::vector<std::string> links;
};

TEST_F(ActionsTest, ALinkCarriesTheRowsValuesAsLiterals) {
  LoadActions(Link("Abrir", "c?n=${carteira.nome}&amp;uf=${carteira.uf}&amp;cod=${carteira.codigo}"));
  view->Open();
  view->ChooseAction();
  // The apostrophe in O'Neil makes the literal use double quotes, while SP keeps single ones and 7
  // has none.
  EXPECT_EQ(links, std::vector<std::string>{R"(c?n="O'Neil"&uf='SP'&cod=7)"});
  EXPECT_EQ(AttributeLiteral(*view, "nada"), "nada");  // no result field carries it
  EXPECT_EQ(AttributeLiteral(*view, "CARTEIRA.UF"), "'SP'");
}

TEST_F(ActionsTest, AnUnknownActionTypeDoesNothing) {
  // The capital L is the point: types are compared exactly, so "Link" is not "link".
  LoadActions(R"(<action caption="x" actiontype="Link" actionText="a"/>)");
  view->Open();
  view->ChooseAction();
  EXPECT_TRUE(links.empty());
}

TEST_F(ActionsTest, TheChooserRunsTheActionDoubleClickedAndNothingWhenClosed) {
  LoadActions(Link("Primeira", "um") + Link("Segunda", "dois"));
  view->Open();
  std::string caption;
  TRect bounds;
  std::vector<std::string> listed;
  SetModalUser([&](TCustomForm& form) {
    caption = form.Caption();
    bounds = form.BoundsRect();
    // The list is the only control put on the chooser's window, hence index 0.
    auto* list = dynamic_cast<TListBox*>(form.Controls(0));
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < list->Count(); ++i) listed.push_back(list->Items(i));
    // The point lies on the first entry, so "Primeira" runs and its text "um" arrives.
    MouseDoubleClick(form, {5, 3});
  });
  view->ChooseAction();
  EXPECT_EQ(caption, "Ações"_w);
  EXPECT_EQ(bounds.Width(), 300);
  EXPECT_EQ(bounds.Height(), 200);
  EXPECT_EQ(listed, (std::vector<std::string>{"Primeira", "Segunda"}));
  EXPECT_EQ(links, std::vector<std::string>{"um"});
  // Closing does not give the result that a double click sets, so the count of links stays at 1.
  SetModalUser([](TCustomForm& form) { form.Close(); });
  view->ChooseAction();
  EXPECT_EQ(links.size(), 1u);
}

TEST_F(ActionsTest, ADrillOpensOverTheClickedItemAndIsClosedWithFechar) {
  TxpObjModelEx drills;
  drills.LoadMemory(R"(<drills><drill name="Det" caption="Detalhe"><bodytable/></drill></drills>)");
  dashboard.Drills().LoadFromXML(drills.DocumentElement());
  LoadActions(R"(<action caption="Detalhar" actiontype="drill" actionText="Det"/>)");
  view->Open();
  // The pointer is used after the window is gone, which works because the dashboard's list still
  // holds the drill.
  auto* drill = dynamic_cast<TMDODashDrillItem*>(dashboard.Drills().Find("Det").get());
  ASSERT_NE(drill, nullptr);
  std::string caption;
  TWinControl* logicalParent = nullptr;
  bool shownInWindow = false;
  SetModalUser([&](TCustomForm& form) {
    caption = form.Caption();
    logicalParent = drill->GetLogicalParent();
    // Climbs from the header panel over the background panel to the form. It has to be looked at
    // here, while the window is open, since the drill loses its parent before the action returns.
    for (TControl* c = drill->Parent(); c; c = c->Parent()) shownInWindow |= c == &form;
    // "Fechar" is the only link of the bar; clicking it closes the form and so lets ShowModal
    // return.
    for (int i = 0; i < form.ControlCount(); ++i)
      if (auto* bar = dynamic_cast<TLinkList*>(form.Controls(i))) bar->Links().GetLink(0)->Click();
  });
  view->ChooseAction();
  EXPECT_EQ(caption, "Detalhe");
  EXPECT_EQ(logicalParent, view);
  EXPECT_TRUE(shownInWindow);
  EXPECT_FALSE(drill->AutoRefresh);
  EXPECT_EQ(drill->Parent(), nullptr);
}

TEST_F(ActionsTest, AMissingDrillIsAnError) {
  LoadActions(R"(<action caption="Detalhar" actiontype="drill" actionText="Nenhum"/>)");
  view->Open();
  // The exception comes before any window is shown, so this test needs no modal user.
  EXPECT_EQ(ErrorOf([&] { view->ChooseAction(); }), "Não foi possível criar DrillItem."_w);
}

}  // namespace
}  // namespace kuv::Reports
