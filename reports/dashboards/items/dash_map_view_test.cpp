/*
 * Tests the map item from its XML to the places handed to the browser. Each fixture test loads a
 * map item from a short XML text, and those that need a query set the result rows, open the item
 * and look at the members, the recorded column names or the browser's data. The prefix rule is
 * tested on its own without a dashboard, and the type attribute is followed through loading and
 * saving.
 */
#include "reports/dashboards/items/dash_map_view.h"

#include <gtest/gtest.h>

#include "platform/controls/message_queue.h"
#include "platform/values/value_errors.h"
#include "reports/dashboards/items/dash_matrix_fixture_for_tests.h"
#include "reports/dashboards/items/dashboard_sample_for_tests.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports::Testing {
namespace {

using TMapRunner = TRunnerOf<TMDODashMapView>;

class MapViewTest : public MatrixTest {
 protected:
  // The members the item asked for, before those the query adds itself.
  static std::vector<std::string> FirstMembers(TMDODashDataView& view, size_t count) {
    std::vector<std::string> members = Members(view);
    // The count is capped so that a short list stays short; resize would otherwise pad it with
    // empty strings.
    members.resize(std::min(count, members.size()));
    return members;
  }
  TMapRunner& NewMap(const std::string& xml) {
    // The item is loaded but not opened, so a test can still set the rows that opening will
    // deliver.
    auto& map = NewItem<TMapRunner>();
    Load(map, xml);
    return map;
  }
  // Attributes use type 0, while the tests pass 1 for the figures faturamento and quantidade.
  static std::string Item(const std::string& expression, int type = 0) {
    return R"(<item expression=")" + expression + R"(" exprtype=")" + std::to_string(type) + R"("/>)";
  }
};

// The items' own members stand at 0 and 1 and the companions follow at 2 to 6. That is why the
// checks below take the state's column from member 3 and the outline from member 6.
TEST_F(MapViewTest, CityItemAddsItsFiveCompanionMembers) {
  auto& map = NewMap(R"(<dash.googlemaps name="M" type="0"><items>)" + Item("cliente.cidade") +
                     Item("faturamento", 1) + "</items></dash.googlemaps>");
  map.Open();
  EXPECT_EQ(FirstMembers(map, 7), (std::vector<std::string>{"cliente.cidade", "faturamento", "cliente.PAIS.PAIS_NOME",
                                                    "cliente.ESTADO.ESTADO", "cliente.CIDADE.LATITUDE",
                                                    "cliente.CIDADE.LONGITUDE", "cliente.CIDADE.COORD_FRONTEIRAS"}));
  const std::string city = map.Items().Item(0)->GetResultFieldName();
  EXPECT_EQ(map.CityField, city);
  EXPECT_EQ(map.InfoFields, std::vector<std::string>{map.Items().Item(1)->GetResultFieldName()});
  EXPECT_EQ(map.StateField, map.Query().GetMember(3).ColumnName);
  EXPECT_EQ(map.BoundaryField, map.Query().GetMember(6).ColumnName);
}

// The prefix of cliente.estado.estado is cliente, as it ends at the point before the last one. The
// item supplies the state's name itself, so only four companions follow: the country and the
// state's latitude, longitude and outline.
TEST_F(MapViewTest, StateItemTakesTheStateCoordinatesAndIsTheStateField) {
  auto& map = NewMap(R"(<dash.googlemaps name="M"><items>)" + Item("cliente.estado.estado") + Item("cliente.uf") +
                     "</items></dash.googlemaps>");
  map.Open();
  EXPECT_EQ(FirstMembers(map, 6), (std::vector<std::string>{"cliente.estado.estado", "cliente.uf", "cliente.PAIS.PAIS_NOME",
                                                    "cliente.ESTADO.LATITUDE", "cliente.ESTADO.LONGITUDE",
                                                    "cliente.ESTADO.COORD_FRONTEIRAS"}));
  EXPECT_EQ(map.StateField, map.Items().Item(0)->GetResultFieldName());
  EXPECT_TRUE(map.CityField.empty());
  // A field name that is no geographic level is information.
  EXPECT_EQ(map.InfoFields, std::vector<std::string>{map.Items().Item(1)->GetResultFieldName()});
}

TEST(MapMemberPrefix, EndsAtTheSecondToLastPoint) {
  // The first two cases cut at the second-to-last point, the third has a single point and cuts
  // there, and the last has none and gives an empty prefix.
  for (auto [expression, prefix] : {std::pair{"CLIENTE.ENDERECO.CIDADE", "CLIENTE"}, {"a.b.c.d", "a.b"},
                                    {"cliente.cidade", "cliente"}, {"cidade", ""}})
    EXPECT_EQ(MapMemberPrefix(expression), prefix) << expression;
}

TEST_F(MapViewTest, PlacesTakeTheRowsWithApostrophesBlankedAndTheBoundaryUnchanged) {
  auto& map = NewMap(R"(<dash.googlemaps name="M" type="1"><items>)" + Item("cliente.cidade") +
                     R"(<item expression="faturamento" exprtype="1" displayformat="#,##0.00"/>)"
                     "</items></dash.googlemaps>");
  // The row is keyed by member expression, so it can also fill the companion columns that the XML
  // does not mention.
  map.Rows = {{{"cliente.cidade", Variant("Pau d'Alho")},
               {"cliente.ESTADO.ESTADO", Variant("PE")},
               {"cliente.PAIS.PAIS_NOME", Variant("Brasil")},
               {"cliente.CIDADE.LATITUDE", Variant(-7.9)},
               {"cliente.CIDADE.LONGITUDE", Variant(-35.2)},
               {"cliente.CIDADE.COORD_FRONTEIRAS", Variant("[1,'x']")},
               {"faturamento", Variant(10.5)}}};
  map.Open();
  ASSERT_EQ(map.Browser().Data().Places.Count(), 1u);
  const TMapPlace& place = map.Browser().Data().Places.Items(0);
  EXPECT_EQ(place.Title(), "Pau d Alho,PE,Brasil");
  EXPECT_EQ(place.Latitude(), "-7.9");
  EXPECT_EQ(place.Shape, "[1,'x']");
  ASSERT_EQ(place.Infos.Count(), 1u);
  EXPECT_EQ(place.Infos.Items(0).Caption, "Faturamento");
  EXPECT_EQ(place.Infos.Items(0).Value, "10.5");
  EXPECT_EQ(place.Infos.Items(0).DisplayFormat, "#,##0.00");
  EXPECT_EQ(map.Browser().MapType, mtHeatMap);
  // Type 1 is the heat map, so even a single numeric information field leaves the range at 0 to 0.
  EXPECT_EQ(map.Browser().MinValue, 0);
  EXPECT_EQ(map.Browser().MaxValue, 0);
  // The page beside the program is loading: the browser was made for this answer.
  EXPECT_EQ(map.Browser().Calls().size(), 2u);
}

// One numeric field gives a range; a second field or a text field leaves it at 0 to 0. All three
// rows become places in each case, because only the range is skipped.
TEST_F(MapViewTest, GradientRangeComesOnlyFromOneNumericInfo) {
  const struct {
    std::string Items;
    double Min, Max;
  } cases[] = {{Item("cliente.cidade") + Item("quantidade", 1), 5, 12},
               {Item("cliente.cidade") + Item("quantidade", 1) + Item("faturamento", 1), 0, 0},
               {Item("cliente.cidade") + Item("cliente.nome"), 0, 0}};
  for (const auto& c : cases) {
    auto& map = NewMap(R"(<dash.googlemaps name="M" type="2"><items>)" + c.Items + "</items></dash.googlemaps>");
    // The largest value stands in the middle, so a range taken from just the first and last rows
    // would fail.
    for (int value : {5, 12, 7})
      map.Rows.push_back({{"quantidade", Variant(value)}, {"faturamento", Variant(1.0)}, {"cliente.nome", Variant("x")}});
    map.Open();
    EXPECT_EQ(map.Browser().Data().Places.Count(), 3u) << c.Items;
    EXPECT_EQ(map.Browser().MinValue, c.Min) << c.Items;
    EXPECT_EQ(map.Browser().MaxValue, c.Max) << c.Items;
  }
}

TEST_F(MapViewTest, XmlKeepsTheTypeAndItemsAndRejectsANonIntegerType) {
  // The factories must be registered before CreatePageItem can find one by its element name.
  StartDashboardItemsOnce();
  const IntfPtr<IMDPageItem> made = CreatePageItem("dash.googlemaps", dashboard);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetObject()->ClassName(), "TMDODashMapView");
  // 258 does not fit a byte and comes back as 2, the gradient map, which is also the number saved
  // below.
  auto& map = NewMap(R"(<dash.googlemaps name="M" type="258"><items>)" + Item("cliente.cidade") +
                     "</items></dash.googlemaps>");
  EXPECT_EQ(map.MapType, mtGradient);
  const std::string saved = SaveToXMLText(map, "dash.googlemaps");
  EXPECT_NE(saved.find(R"(type="2")"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"(<items><item )"), std::string::npos) << saved;
  EXPECT_EQ(NewMap(R"(<dash.googlemaps name="M"/>)").MapType, mtMarkers);
  EXPECT_THROW(NewMap(R"(<dash.googlemaps name="M" type="mapa"/>)"), EConvertError);
}

TEST_F(MapViewTest, OnlyCaptionIntervalAndLabelPositionSettingsShow) {
  auto& map = NewMap(R"(<dash.googlemaps name="M"/>)");
  for (auto [name, shown] : {std::pair{"CAPTION", true}, {"INTERVAL_UPDATE", true}, {"LABEL_POSITION", true},
                             {"DIMENSIONS", false}, {"PERIOD", false}}) {
    // Starts as visible, since the map's own check can hide a setting but not bring one back.
    bool visible = true;
    map.IsSettingVisible(name, visible);
    EXPECT_EQ(visible, shown) << name;
  }
}

}  // namespace
}  // namespace kuv::Reports::Testing
