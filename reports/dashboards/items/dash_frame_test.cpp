// The dashboard frame's customer link: a generator's row opens the customer
// its generator (or its generator's generator) names.
#include "reports/dashboards/items/dash_frame.h"

#include <gtest/gtest.h>

#include <map>

#include "client/methodframe/frame_fixture_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/popup_menu.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::Reports {
namespace {

// The link as the customer-edit command writes it, by hand.
const std::string kClientEditLink =
    "standard.TCli_Edit&METHOD=\"QUILLOMAR.CLIENTES.Alterar\";CLIENTE=data.CLIENTE,Option=\"CloseOnSubmit\"";
// Customer 4 is the one the table in the first test lists for generator 1.
const std::string kEditOf4 =
    "standard.TCli_Edit&METHOD=\"QUILLOMAR.CLIENTES.Alterar\";CLIENTE=4,Option=\"CloseOnSubmit\"";

// Each case checks the resulting link and also which generator was asked for, so a needless or
// wrong server question fails even when the link is right. In the case with both fields, generator
// 2 would have led to customer 5 instead of 4.
TEST(GeneratorClientLinkTest, TheGeneratorOfGeneratorsWinsAndOtherLinksStay) {
  struct Case {
    std::string command;
    std::map<std::string, std::string> fields;
    std::string link;
    std::string asked;  // the generator the server was asked for
  } const cases[] = {
      {kClientEditLink, {{"CLIENTE_GERADOR", "1"}}, kEditOf4, "1"},
      {kClientEditLink, {{"CLIENTE_GERADOR", "2"}, {"CLIENTE_GERADOR_GERADOR", "1"}}, kEditOf4, "1"},
      {kClientEditLink, {{"CLIENTE_GERADOR", "1"}, {"CLIENTE_GERADOR_GERADOR", ""}}, kEditOf4, "1"},
      // A generator without customers: the client value is empty.
      {kClientEditLink,
       {{"CLIENTE_GERADOR", "3"}},
       "standard.TCli_Edit&METHOD=\"QUILLOMAR.CLIENTES.Alterar\";CLIENTE=,Option=\"CloseOnSubmit\"",
       "3"},
      {"STANDARD.TCLI_EDIT&method=\"quillomar.clientes.alterar\";cliente=DATA.CLIENTE,option=\"closeonsubmit\"",
       {{"CLIENTE_GERADOR", "1"}},
       kEditOf4,
       "1"},
      {kClientEditLink, {}, kClientEditLink, ""},
      {kClientEditLink, {{"CLIENTE_GERADOR", ""}}, kClientEditLink, ""},
      {"cliente&id=data.CLIENTE", {{"CLIENTE_GERADOR", "1"}}, "cliente&id=data.CLIENTE", ""},
  };
  // Generator 3 is left out on purpose: it stands for one without customers and yields the empty
  // client value.
  const std::map<std::string, std::string> firstClient = {{"1", "4"}, {"2", "5"}};
  for (const Case& c : cases) {
    // Fresh for each case, so it stays empty when clientOf is never called, as expected for the
    // links that remain unchanged.
    std::string asked;
    auto fieldText = [&](const std::string& name) {
      const auto found = c.fields.find(name);
      // A field that is absent reads as empty, the same answer the frame gives for a field its
      // data set lacks.
      return found == c.fields.end() ? std::string() : found->second;
    };
    auto clientOf = [&](const std::string& id) {
      asked = id;
      const auto found = firstClient.find(id);
      return found == firstClient.end() ? std::string() : found->second;
    };
    EXPECT_EQ(GeneratorClientLink(c.command, fieldText, clientOf), c.link) << c.command;
    EXPECT_EQ(asked, c.asked) << c.command;
  }
}

// An error of the lookup must reach the caller. Falling back to the unchanged link would open the
// row's customer as if it were the generator's.
TEST(GeneratorClientLinkTest, TheServersFailureLeavesTheClick) {
  // The id has to be non-empty, or the lookup that throws would not be reached.
  auto fieldText = [](const std::string&) { return std::string("1"); };
  auto failing = [](const std::string&) -> std::string { throw std::runtime_error("LISTA_CLIENTES failed"); };
  EXPECT_THROW(GeneratorClientLink(kClientEditLink, fieldText, failing), std::runtime_error);
}

// Names match whole and without regard to case, so a longer name that merely starts like a
// generator field keeps its own type.
TEST(GeneratorClientLinkTest, GeneratorFieldsLinkAsCustomers) {
  EXPECT_EQ(FieldLinkType("CLIENTE_GERADOR"), "CLIENTE");
  EXPECT_EQ(FieldLinkType("cliente_gerador_gerador"), "CLIENTE");
  EXPECT_EQ(FieldLinkType("PRODUTO"), "PRODUTO");
  EXPECT_EQ(FieldLinkType("CLIENTE_GERADOR_X"), "CLIENTE_GERADOR_X");
}

// What a right click on each field's own control (not its label) opens, on a
// row of CLIENTE 7 and its generator 1 whose host links customers.
template <class Frame>
std::vector<std::string> OpenedByRightClicksOnTheControls() {
  test::TFrameOnViewForm<TkuvMethodView, Frame> on;
  std::vector<std::string> opened;
  // Links exist for the key "CLIENTE" alone, so a menu on CLIENTE_GERADOR can only come from its
  // mapping to that type.
  on.Frame.LinkHost.LinksOf = [](const std::string& key) {
    if (key != "CLIENTE") return std::vector<TProcessLink>{};
    return std::vector<TProcessLink>{{"docs\\Clientes.dmd", "cliente&id=data.CLIENTE", "", "CLIENTE", 3, 0}};
  };
  // Records the text in place of opening anything; the list is returned once both fields have been
  // clicked.
  on.Frame.LinkHost.Open = [&](const std::string& text, const std::string&) { opened.push_back(text); };
  auto rows = test::Table({{"CLIENTE", 'N', 10}, {"CLIENTE_GERADOR", 'N', 10}}, {{Variant(7), Variant(1)}});
  for (int i = 0; i < 2; ++i) rows->FieldDef(i).Flags = kSymbolVisible;
  on.Bind(std::move(rows));
  // Picks the first menu entry without waiting for a user. The chooser is shared by all popups, so
  // the previous one is put back before returning.
  const TPopupChooser previous = SetPopupChooser([](TPopupMenu&, TPoint) { return 0; });
  for (int field : {0, 1}) {
    TControl* control = on.Frame.FieldControl(field);
    // The mouse events go to the form, so a point just inside the control is taken through screen
    // coordinates into the form's.
    const TPoint inside = on.Form.ScreenToClient(control->ClientToScreen({2, 2}));
    MouseDown(on.Form, TMouseButton::mbRight, inside);
    MouseUp(on.Form, TMouseButton::mbRight, inside);
  }
  SetPopupChooser(previous);
  return opened;
}

// Both fields open customer 7, the row's own. The host's command is not the customer-edit link, so
// the click on the generator field does not swap in another customer.
TEST(DashFrameTest, EveryControlOfAFieldOffersItsLinksAsTheGeneratorsType) {
  const std::string link = "blank,cliente&id=\"7\"";
  EXPECT_EQ(OpenedByRightClicksOnTheControls<TMDODashFrame>(), (std::vector<std::string>{link, link}));
  // The same clicks on the base frame open nothing, which ties the menus on controls to the
  // dashboard frame.
  EXPECT_TRUE(OpenedByRightClicksOnTheControls<TkuvMethodFrame>().empty()) << "a plain frame's menus are on labels";
}

}  // namespace
}  // namespace kuv::Reports
