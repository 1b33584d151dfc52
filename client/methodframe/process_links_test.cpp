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
  host.IsRightDenied = [customizeDenied](const std::string& right) { return customizeDenied && right == "436"; };
  return host;
}

TEST(ProcessLinksTest, LabelMenuListsAllowedLinksOnceThenAtualizar) {
  auto hasField = [](const std::string& field) { return field == "CLIENTE"; };
  // The lookup key has no links: the field name's are taken.
  EXPECT_EQ((std::vector<std::string>{"Ficha.dmx", "-", "Atualizar"}),
            FieldLinkItems(FakeHost(false), "ID", "CLIENTE", hasField));
  EXPECT_EQ((std::vector<std::string>{"Atualizar"}), FieldLinkItems(FakeHost(false), "X", "Y", hasField));
}

TEST(ProcessLinksTest, FramePopupOffersConfigurarUnlessRight436IsDenied) {
  TFieldInfo hidden;
  hidden.Name = "CLIENTE";
  hidden.DataType = 'N';
  TFieldInfo shown = hidden;
  shown.Visible = 1;
  auto hasValue = [](const std::string&) { return true; };
  EXPECT_EQ((std::vector<std::string>{"Configurar...", "-", "Ficha.dmx"}),
            FramePopupItems(FakeHost(false), {hidden, shown}, hasValue));
  EXPECT_EQ((std::vector<std::string>{"Ficha.dmx"}), FramePopupItems(FakeHost(true), {hidden}, hasValue));
  EXPECT_TRUE(FramePopupItems(TProcessLinkHost{}, {hidden}, hasValue).empty());  // outside a document
}

}  // namespace
}  // namespace kuv
