// The cube item: a definition read into its axes with checked items, the
// documents it refuses, and the designer's arrangement of its drop areas.
#include "reports/model/md_cube_layout.h"

#include <gtest/gtest.h>

#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_cube_fixture_for_tests.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;

// Feeds the cube from literal XML and flattens an axis into strings, so a case can compare whole
// lists.
class CubeLayoutTest : public Testing::CubeTest {
 protected:
  void Load(const std::string& text) {
    TMemoryStream stream(text);
    cube->LoadFromStream(stream);
  }
  // One string per item, caption=expression:kind, covers text, order and the result of the
  // expression check together; kind is 1 for clientes.nome, 2 for measures and 0 for an expression
  // the universe lacks.
  std::vector<std::string> Axis(int32_t index) {
    std::vector<std::string> items;
    TMDLayoutList& list = cube->GetAxisItems(index);
    for (int i = 0; i < list.Count(); ++i)
      items.push_back(list.Item(i)->GetCaption() + "=" + list.Item(i)->GetExpression() + ":" +
                      std::to_string(list.Item(i)->GetExprInfo().Kind));
    return items;
  }
};

TEST_F(CubeLayoutTest, FourAxesAndConditionsReadWithCheckedItems) {
  cube->SetUniverse(&universe);
  // The root and the item elements can carry differing names, because only cube, the axes and
  // conditions are looked up by name.
  Load(
      "<?xml version=\"1.0\"?>\n<qualquer><cube universe=\"vendas\">\n"
      " <cols><i caption=\"Cliente\" expression=\"clientes.nome\"/><i caption=\"Medidas\" "
      "expression=\"measures\"/></cols>\n"
      " <rows><item caption=\"UF\" expression=\"clientes.uf\"/></rows>\n"
      " <data><x caption=\"Valor\" expression=\"measures\"/><x caption=\"B\" expression=\"measures\"/></data>\n"
      " <outside><o caption=\"Nome\" expression=\"clientes.nome\"/></outside>\n"
      " <conditions><condition leftmember=\"clientes.nome\" compop=\"=\" rightmember=\"'Ana'\"/></conditions>\n"
      "</cube></qualquer>\n");
  EXPECT_EQ(universe.Loaded, std::vector<std::string>{"vendas"});
  EXPECT_EQ(Axis(caCols), (std::vector<std::string>{"Cliente=clientes.nome:1", "Medidas=measures:2"}));
  EXPECT_EQ(Axis(caRows), std::vector<std::string>{"UF=clientes.uf:0"});  // not in the universe
  EXPECT_FALSE(cube->GetAxisItems(caRows).Item(0)->GetExprInfo().ErrorText.empty());
  EXPECT_EQ(Axis(caData), (std::vector<std::string>{"Valor=measures:2", "B=measures:2"}));
  EXPECT_EQ(Axis(caOutside), std::vector<std::string>{"Nome=clientes.nome:1"});
  // No axis is read into slots 0 and 5, yet both can be asked for.
  EXPECT_TRUE(Axis(0).empty());
  EXPECT_TRUE(Axis(5).empty());
  ASSERT_EQ(cube->Conditions().Count(), 1);
  EXPECT_EQ(cube->DropArea(caCols).ItemRects().size(), 2u) << "the areas show the read items";

  // Reading again replaces; an empty or absent axis reads empty.
  Load("<d><cube universe=\"vendas\"><cols/><data><x caption=\"V\" expression=\"measures\"/></data></cube></d>");
  EXPECT_TRUE(Axis(caCols).empty());
  // The first document put Nome here, so this shows that a missing element clears the axis instead
  // of leaving it alone.
  EXPECT_TRUE(Axis(caOutside).empty());
  EXPECT_EQ(Axis(caData), std::vector<std::string>{"V=measures:2"});
  EXPECT_EQ(cube->Conditions().Count(), 0);
}

TEST_F(CubeLayoutTest, DocumentsItRefuse) {
  // Has to run before SetUniverse, since the fixture's cube starts without a universe.
  EXPECT_EQ(ErrorOf([&] { Load("<d><cube/></d>"); }), "No universe object is assigned");
  cube->SetUniverse(&universe);
  // The second text has cube as the root itself, which fails because only children of the root are
  // searched. The last two hold a text node and a comment node, neither of which is an element.
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {"<d><cubo/></d>", std::string("Definição de cubo inválida: elemento cube não encontrado"_w)},
      {"<cube/>", std::string("Definição de cubo inválida: elemento cube não encontrado"_w)},
      {"<d><cube/><cube/></d>", "Found more than one node with name:cube"},
      {"<d><cube><rows/><rows/></cube></d>", "Found more than one node with name:rows"},
      {"<d><cube><cols><i expression=\"a\"/>texto</cols></cube></d>",
       std::string("Definição de cubo inválida: o eixo cols contém um nó que não é um elemento"_w)},
      {"<d><cube><data><!-- nota --></data></cube></d>",
       std::string("Definição de cubo inválida: o eixo data contém um nó que não é um elemento"_w)},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Load(c.text); }), c.message) << c.text;
  // The parser's own wording is left open; only the raising counts.
  EXPECT_NE(ErrorOf([&] { Load("<d><cube>"); }), "(no error)");
  EXPECT_EQ(ErrorOf([&] { cube->GetAxisItems(6); }), "List index out of bounds (6)");
}

TEST_F(CubeLayoutTest, TheDesignerPlacesAnAreaPerAxis) {
  const TRect outside = cube->DropArea(caOutside).BoundsRect();
  const TRect cols = cube->DropArea(caCols).BoundsRect();
  const TRect inner = cube->InnerPanel().BoundsRect();
  const TRect rows = cube->DropArea(caRows).BoundsRect();
  const TRect data = cube->DropArea(caData).BoundsRect();
  EXPECT_EQ(outside, (TRect{0, 0, 600, 24})) << "sized to its items: \"Ag\" + 11";
  EXPECT_EQ(cols, (TRect{0, 24, 200, 400}));
  // The panel gets what the other two leave: 600 - 200 = 400 wide and 400 - 24 = 376 high.
  EXPECT_EQ(inner, (TRect{200, 24, 600, 400}));
  // Rows and data are measured from the panel's corner, so they start at 0 again and end at its
  // height of 376.
  EXPECT_EQ(rows, (TRect{0, 0, 400, 24}));
  EXPECT_EQ(data, (TRect{0, 24, 400, 376}));
  EXPECT_EQ(cube->DropArea(caData).AcceptedKind, dakMeasures);
  for (int32_t axis : {caOutside, caCols, caRows}) EXPECT_EQ(cube->DropArea(axis).AcceptedKind, dakDimensions);
  EXPECT_EQ(cube->InnerPanel().Color(), clWindow);
  // Area 0 is created but never placed, so it has no parent.
  EXPECT_EQ(cube->DropArea(0).Parent(), nullptr);
}

}  // namespace
}  // namespace kuv::Reports
