/*
 * Checks which process links a field label and a frame popup offer, and when customizing is
 * allowed. FakeHost answers from a fixed link list and denies chosen rights, so no real host is
 * needed. The tests pass it to the link functions and reduce the results to captions with
 * Captions, which keeps their order.
 */
#include "client/methodframe/process_links.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// A host whose links name CLIENTE documents; access 9 is denied.
TProcessLinkHost FakeHost(bool customizeDenied) {
  TProcessLinkHost host;
  host.LinksOf = [](const std::string& key) -> std::vector<TProcessLink> {
    if (key == "CLIENTE")
      return {{"docs\\clientes\\Ficha.dmx", "ficha&id=data.CLIENTE", "", "CLIENTE", 3, 1},
              {"docs/outros/Ficha.dmx", "outra", "", "CLIENTE", 4, 2},
              {"docs\\Pedidos.dmx", "pedidos", "", "CLIENTE", 4, 9},
              {"docs\\Mapa.dmx", "mapa", "", "CLIENTE", 1, 3},
              {"docs\\Contas.dmx", "contas", "", "CONTA", 4, 4}};
    return {};
  };
  host.IsDenied = [](int32_t access) { return access == 9; };
  // The flag is captured by copy because the returned host outlives this function's parameter.
  host.IsRightDenied = [customizeDenied](const std::string& right) { return customizeDenied && right == "436"; };
  return host;
}

std::vector<std::string> Captions(const std::vector<TProcessLink>& links) {
  std::vector<std::string> captions;
  for (const TProcessLink& link : links) captions.push_back(LinkCaption(link));
  return captions;
}

// Of the five links one remains: the second Ficha.dmx repeats a name, Pedidos.dmx has the denied
// access 9, Mapa.dmx is of kind 1, and Contas.dmx needs a field that hasField does not know.
TEST(ProcessLinksTest, ALabelOffersTheAllowedLinksOfItsKeyOrFieldOncePerDocumentName) {
  auto hasField = [](const std::string& field) { return field == "CLIENTE"; };
  // The lookup key has no links: the field name's are taken.
  const std::vector<TProcessLink> links = FieldLinks(FakeHost(false), "ID", "CLIENTE", hasField);
  EXPECT_EQ((std::vector<std::string>{"Ficha.dmx"}), Captions(links));
  EXPECT_EQ("ficha&id=data.CLIENTE", links[0].LinkText);
  EXPECT_TRUE(FieldLinks(FakeHost(false), "X", "Y", hasField).empty());
}

TEST(ProcessLinksTest, TheFramePopupOffersConfigurarUnlessRight436IsDeniedAndTheHiddenFieldsLinks) {
  TFieldInfo hidden;
  hidden.Name = "CLIENTE";
  hidden.DataType = 'N';
  TFieldInfo shown = hidden;
  shown.Visible = 1;
  auto hasValue = [](const std::string&) { return true; };
  EXPECT_TRUE(CustomizeAllowed(FakeHost(false)));
  EXPECT_FALSE(CustomizeAllowed(FakeHost(true)));
  EXPECT_FALSE(CustomizeAllowed(TProcessLinkHost{}));  // outside a document
  // The label test gets the kind 3 Ficha.dmx from this same list, while here the kind 4 one wins.
  const std::vector<TProcessLink> links = HiddenFieldLinks(FakeHost(false), {hidden, shown}, hasValue);
  EXPECT_EQ((std::vector<std::string>{"Ficha.dmx"}), Captions(links));
  EXPECT_EQ("outra", links[0].LinkText);  // the first of kind 4
  EXPECT_TRUE(HiddenFieldLinks(TProcessLinkHost{}, {hidden}, hasValue).empty());
}

}  // namespace
}  // namespace kuv
