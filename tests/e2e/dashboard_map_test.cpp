// The sample map page against the host over loopback, as a client logged in
// as ana opens it: each map item fills one place per city or state of the
// customers who bought, and the page it saves draws one marker or region per
// place in headless Chromium with the network shut.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "host/datasource/test_program_folder.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "reports/dashboards/items/dash_map_view.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dash_items_start.h"
#include "reports/dashboards/map/chromium_for_tests.h"
#include "reports/dashboards/map/map_literals.h"
#include "reports/query/md_query_view.h"
#include "tests/e2e/dashboard_fixture_for_tests.h"

namespace kuv {
namespace {

using Reports::TMapBrowser;
using Reports::TMDODashMapView;

class DashboardMap : public test::TDashboardFixture {
 protected:
  static void SetUpTestSuite() {
    TDashboardFixture::SetUpTestSuite();
    // The map pages beside the host's program, as kuvhost has them.
    for (const char* page : {"MarkersMap.html", "HeatMap.html", "GradientMap.html"})
      WriteFileAtomic(TestProgramFolder() / page, ReadFileBytes(std::string(PROGRAMS_FOLDER "/") + page));
    Reports::StartDashboardItems();
  }
  static void TearDownTestSuite() {
    Reports::StopDashboardItems();
    TDashboardFixture::TearDownTestSuite();
  }
  void SetUp() override {
    TDashboardFixture::SetUp();
    SetWindowClock(&clock_);
    page_.SetUniverse(&universe_);
    page_.AsyncQueries = false;
    page_.AutoRefresh = false;
    MDModel::TxpObjModelEx stored;
    stored.LoadMemory(ReadFileBytes(PROGRAMS_FOLDER "/portal/portal_mapas.xml"));
    page_.LoadFromXML(stored.DocumentElement());
  }
  void TearDown() override {
    SetWindowClock(nullptr);
    TDashboardFixture::TearDown();
  }

  // The map item of that name, opened, its page loaded and its data shown.
  TMDODashMapView& OpenMap(const std::string& name) {
    TMDODashMapView* map = nullptr;
    for (int32_t i = 0; i < page_.ViewletCount(); ++i)
      if (page_.Items().Get(i)->GetName() == name) map = dynamic_cast<TMDODashMapView*>(page_.Items().Get(i)->GetObject());
    EXPECT_NE(map, nullptr) << name;
    map->Open();
    Pump(0);
    Pump(TMapBrowser::kDataDelayMs);
    EXPECT_EQ(map->Browser().Scripts().size(), 1u) << name;
    return *map;
  }
  void Pump(uint32_t ms) {
    clock_.Advance(ms);
    while (ProcessMessages()) {
    }
  }
  static size_t Count(const std::string& sql) { return std::stoul(test::AdminSql(sql, 1).at(0)); }

  TManualClock clock_;
  Reports::TMDODashPage page_;
  ScratchFolder folder_;
};

// The places of a map item: one per row of its query, each with one value.
void ExpectPlacesOfRows(TMDODashMapView& map) {
  Reports::TMapData& data = map.Browser().Data();
  ASSERT_EQ(data.Places.Count(), static_cast<size_t>(map.QueryView().RecordCount()));
  ASSERT_GT(data.Places.Count(), 1u);
  for (size_t i = 0; i < data.Places.Count(); ++i) EXPECT_EQ(data.Places.Items(i).Infos.Count(), 1u);
}

// The places that the data texts show: a decimal latitude and longitude.
int ShownPlaces(TMDODashMapView& map) {
  int shown = 0;
  const Reports::TMapPlaces& places = map.Browser().Data().Places;
  for (size_t i = 0; i < places.Count(); ++i)
    shown += Reports::IsDecimalNumber(places.Items(i).Latitude()) && Reports::IsDecimalNumber(places.Items(i).Longitude());
  return shown;
}

// Draws the saved page in Chromium: one shape per place, no script error.
void ExpectDrawn(TMDODashMapView& map, const ScratchFolder& folder, const char* shape, const char* picture) {
  const std::string saved = folder / "map.html";
  map.Browser().SaveDocument(saved);
  const Reports::Testing::TChromiumRun run = Reports::Testing::RunChromium(saved, folder.Path(), "--dump-dom");
  ASSERT_EQ(run.Status, 0);
  EXPECT_EQ(run.ScriptErrors, "");
  EXPECT_EQ(Reports::Testing::CountOf(run.Dom, shape), ShownPlaces(map));
  // A picture to look at, beside the test program.
  Reports::Testing::RunChromium(saved, folder.Path(),
                                std::string("--window-size=800,600 --screenshot=" PROGRAMS_FOLDER "/../") + picture);
}

TEST_F(DashboardMap, CityMarkersOnePerShownRow) {
  TMDODashMapView& map = OpenMap("MapaCidades");
  ExpectPlacesOfRows(map);
  for (size_t i = 0; i < map.Browser().Data().Places.Count(); ++i)
    EXPECT_EQ(map.Browser().Data().Places.Items(i).Infos.Items(0).DisplayFormat, "#,##0.00");
  ExpectDrawn(map, folder_, R"(class="marker")", "map_cities.png");
}

TEST_F(DashboardMap, EveryPlaceHasItsCityStateCountryAndPosition) {
  TMDODashMapView& map = OpenMap("MapaCidades");
  std::set<std::string> cities;
  for (size_t i = 0; i < map.Browser().Data().Places.Count(); ++i) {
    const Reports::TMapPlace& place = map.Browser().Data().Places.Items(i);
    cities.insert(place.AddressParts[2]);
    EXPECT_TRUE(place.HasPosition()) << place.Title();
    EXPECT_NE(place.Title().find(",Brasil"), std::string::npos) << place.Title();
  }
  EXPECT_EQ(cities.size(), map.Browser().Data().Places.Count());  // one place per city
  EXPECT_EQ(cities.size(), Count("select count(distinct c.CIDADE) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE"
                                 " where v.SITUACAO <> 'Cancelada'"));
  EXPECT_EQ(ShownPlaces(map), static_cast<int>(map.Browser().Data().Places.Count()));
}

TEST_F(DashboardMap, GradientSpansTheRowsQuantities) {
  TMDODashMapView& map = OpenMap("GradienteCidades");
  ExpectPlacesOfRows(map);
  double low = 1e300, high = -1e300;
  for (size_t i = 0; i < map.Browser().Data().Places.Count(); ++i) {
    const double value = std::stod(map.Browser().Data().Places.Items(i).Infos.Items(0).Value);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  EXPECT_EQ(map.Browser().MinValue, low);
  EXPECT_EQ(map.Browser().MaxValue, high);
  EXPECT_LT(low, high);
  ExpectDrawn(map, folder_, R"(class="region")", "map_regions.png");
}

TEST_F(DashboardMap, HeatMapDrawsADiscPerRow) {
  TMDODashMapView& map = OpenMap("CalorCidades");
  ExpectPlacesOfRows(map);
  EXPECT_EQ(map.Browser().MinValue, 0);
  ExpectDrawn(map, folder_, R"(class="heat")", "map_heat.png");
}

}  // namespace
}  // namespace kuv
