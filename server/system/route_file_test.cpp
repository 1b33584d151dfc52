/*
 * Compares the text RouteFileText makes from a TRouteFileValues with fixed expectations. The first
 * test matches the whole text, so a changed space or line end fails it; the second searches for
 * fragments in which reserved XML characters must appear as entities.
 */
#include "server/system/route_file.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(RouteFile, VariantsByteForByte) {
  const std::string head =
      "<?xml version=\"1.0\"?>\r\n"
      "<root>\r\n"
      "  <_currentid>Pedido_001</_currentid>\r\n"
      "  <_name>RULES.Pedido</_name>\r\n";
  const std::string tail = "  </link>\r\n</root>\r\n";
  // The last two values, BaseId and View, are empty: their attributes vanish but the spaces around
  // them stay, hence the two spaces before Caption and the one in "<OBJECT >".
  TRouteFileValues bare{"Pedido", "Pedido de Venda", "Vendas", "quillomar!pedido.PEDIDO", "", ""};
  EXPECT_EQ(RouteFileText(bare),
            head +
                "  <link category=\"Vendas\\Pedido de Venda\" target=\"standard.tdataedit\" _id=\"Pedido_001\"  "
                "Caption=\"Pedido de Venda\">\r\n"
                "    <OBJECT >quillomar!pedido.PEDIDO</OBJECT>\r\n" +
                tail);
  TRouteFileValues full = bare;
  full.BaseId = "CASO_5";
  full.View = "vRQ.TVRQChamado";
  EXPECT_EQ(RouteFileText(full),
            head +
                "  <link category=\"Vendas\\Pedido de Venda\" target=\"standard.tdataedit\" _id=\"Pedido_001\" "
                "_baseid=\"CASO_5\" Caption=\"Pedido de Venda\">\r\n"
                "    <OBJECT View=\"vRQ.TVRQChamado\">quillomar!pedido.PEDIDO</OBJECT>\r\n" +
                tail);
}

TEST(RouteFile, ValuesAreEscaped) {
  TRouteFileValues values{"P&1", "A \"b\" <c>", "R", "o<", "x\"", "v>"};
  const std::string text = RouteFileText(values);
  EXPECT_NE(text.find("<_currentid>P&amp;1_001</_currentid>"), std::string::npos);
  // The backslash between category and caption is added by RouteFileText and stays as it is.
  EXPECT_NE(text.find("category=\"R\\A &quot;b&quot; &lt;c&gt;\""), std::string::npos);
  EXPECT_NE(text.find("_baseid=\"x&quot;\""), std::string::npos);
  EXPECT_NE(text.find("<OBJECT View=\"v&gt;\">o&lt;</OBJECT>"), std::string::npos);
}

}  // namespace
}  // namespace kuv
