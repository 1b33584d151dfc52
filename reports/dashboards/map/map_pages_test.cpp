/*
 * Draws the installed map pages in Chromium with real data and inspects the resulting DOM. Each
 * case fills a browser with the same three cities, saves the page after its data tick through
 * SavePage, and looks for the drawn elements and titles. A nonzero status stops the test first,
 * since the DOM of a failed run says nothing.
 */
#include <gtest/gtest.h>

#include "reports/dashboards/map/map_page_fixture_for_tests.h"

namespace kuv::Reports::Testing {
namespace {

// Three cities, the second without a position: it is left out of every page.
void AddCities(TMapBrowser& browser) {
  const struct {
    const char *City, *State, *Lat, *Lng, *Shape, *Value;
  } cities[] = {{"Recife", "PE", "-8,05", "-34.9", "[[-35.0,-8.0],[-34.8,-8.0],[-34.8,-8.2],[-35.0,-8.2]]", "12"},
                {"Sem posicao", "PE", "", "", "", "3"},
                {"Pau d'Alho", "PE", "-7.9", "-35.2", "[[-35.3,-7.8],[-35.1,-7.8],[-35.2,-8.0]]", "5"}};
  for (const auto& c : cities) {
    TMapPlace& place = browser.Data().Places.Add();
    place.AddressParts[2] = c.City;
    place.AddressParts[3] = c.State;
    place.SetLatitude(c.Lat);
    place.SetLongitude(c.Lng);
    place.Shape = c.Shape;
    TMapPlaceInfo& info = place.Infos.Add();
    // The angle brackets put markup characters into the tooltip, which is built as HTML.
    info.Caption = "Vendas <total>";
    info.Value = c.Value;
  }
}

TEST_F(MapPageTest, EachPageDrawsOneShapePerPlaceOfflineWithoutScriptErrors) {
  const struct {
    TMapType Type;
    const char* Shape;
  } pages[] = {{mtMarkers, R"(class="marker")"}, {mtHeatMap, R"(class="heat")"}, {mtGradient, R"(class="region")"}};
  for (const auto& page : pages) {
    TMapBrowser browser;
    browser.MapType = page.Type;
    browser.MinValue = 5;
    browser.MaxValue = 12;
    AddCities(browser);
    const TChromiumRun run = DumpDom(SavePage(browser, "page.html"));
    ASSERT_EQ(run.Status, 0) << page.Shape;
    EXPECT_EQ(run.ScriptErrors, "") << page.Shape;
    // Three cities go in, but the one without a position is skipped, so two shapes are drawn.
    EXPECT_EQ(CountOf(run.Dom, page.Shape), 2) << page.Shape;
  }
}

TEST_F(MapPageTest, AGradientRegionWithoutANumberIsTitledByItsNameAlone) {
  TMapBrowser browser;
  browser.MapType = mtGradient;
  AddCities(browser);
  // Index 2 is the third city. Without infos its VALUE is null, and the page must then show the
  // name without a colon or the word null.
  browser.Data().Places.Items(2).Infos.Clear();
  const TChromiumRun run = DumpDom(SavePage(browser, "gradient.html"));
  ASSERT_EQ(run.Status, 0);
  EXPECT_NE(run.Dom.find("<title>Recife,PE: 12</title>"), std::string::npos) << run.Dom;
  EXPECT_NE(run.Dom.find("<title>Pau d'Alho,PE</title>"), std::string::npos) << run.Dom;
  EXPECT_EQ(run.Dom.find("null</title>"), std::string::npos);
}

}  // namespace
}  // namespace kuv::Reports::Testing
