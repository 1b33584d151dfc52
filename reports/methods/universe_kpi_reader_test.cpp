// The KPI perspectives of a universe file.
#include "reports/methods/universe_kpi_reader.h"

#include <gtest/gtest.h>

#include <random>

namespace kuv {
namespace {

// As the universe writer puts it: under root > cube.
const std::string kUnderCube =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><cube><perspectives>"
    "<perspective name=\"comercial\" caption=\"Comercial\"><items><dimension name=\"cliente\"/>"
    "<measure name=\"faturamento\" caption=\"Faturamento\"/><measures name=\"no\"/><measure name=\"vendas\"/>"
    "</items></perspective>"
    "<perspective name=\"Estoque\"><items><measure name=\"quantidade\" caption=\"Qtd\"/></items></perspective>"
    "<perspective name=\"vazia\"/>"
    "</perspectives></cube></root>";

// The first perspective has four children under its items: a dimension, two "measure" elements and
// one "measures". Exact name matching leaves two, so index 1 is "vendas". The third perspective
// has no items element at all and yields an empty list.
TEST(KpiPerspectives, MeasuresOfEachPerspectiveInDocumentOrder) {
  // Holds a list in both places, "r" under the root and "c" under the cube, to show which is taken
  // and that the two are not merged.
  const std::string underRoot = "<root><perspectives><perspective name=\"r\"><items><measure name=\"m\"/></items>"
                                "</perspective></perspectives><cube><perspectives><perspective name=\"c\"/>"
                                "</perspectives></cube></root>";
  std::vector<TMDOPerspective> perspectives = ParsePerspectives(kUnderCube);
  ASSERT_EQ(perspectives.size(), 3u);
  EXPECT_EQ(perspectives[0].Caption, "Comercial");
  ASSERT_EQ(perspectives[0].Measures.size(), 2u) << "only measure elements count";
  EXPECT_EQ(perspectives[0].Measures[1].Name, "vendas");
  EXPECT_EQ(perspectives[1].Measures[0].Caption, "Qtd");
  EXPECT_TRUE(perspectives[2].Measures.empty());
  std::vector<TMDOPerspective> rootFirst = ParsePerspectives(underRoot);
  ASSERT_EQ(rootFirst.size(), 1u);
  EXPECT_EQ(rootFirst[0].Name, "r") << "the root's own list is read first";

  // The model holds its own copy of the list, hence the comparison with addresses inside
  // model.Items.
  TMDOPerspectives model{perspectives, true};
  EXPECT_EQ(model.Find("COMERCIAL"), &model.Items[0]) << "the first perspective is found as well";
  EXPECT_EQ(model.Find("estoque"), &model.Items[1]);
  EXPECT_EQ(model.Find("nada"), nullptr);
}

// The missing file is passed over by the existence check and raises nothing. The truncated text
// shows that ParsePerspectives itself raises; catching is left to LoadPerspectives.
TEST(KpiPerspectives, AnUnreadableFileLeavesTheModelEmptyButLoaded) {
  TMDOPerspectives missing = LoadPerspectives("/nonexistent/quillomar.mdu");
  EXPECT_TRUE(missing.Loaded);
  EXPECT_TRUE(missing.Items.empty());
  EXPECT_THROW(ParsePerspectives("<root><cube>"), std::exception);
}

// Damaged documents raise or read; they never crash the reader.
TEST(KpiPerspectives, DamagedDocumentsAreReadSafely) {
  // A fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 random(204);
  for (int round = 0; round < 1000; ++round) {
    std::string text = kUnderCube;
    // Overwrites up to four bytes, mostly with characters that have a meaning in XML; the length
    // stays the same.
    for (int n = 0; n < 4; ++n) text[random() % text.size()] = "<>/\"= ax"[random() % 8];
    try {
      ParsePerspectives(text);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv
