/*
 * Drives a map browser through load, completion and data tick, using a manual clock and a scratch
 * folder as the program's folder. The tests load a page, let messages and time pass through Wait,
 * and read back what the browser recorded: its calls, scripts and document text. Completion comes
 * with the queued messages, not inside LoadPage, so Ready turns true only after a Wait(0).
 */
#include "reports/dashboards/map/map_browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/controls/message_queue.h"
#include "platform/controls/timer.h"
#include "platform/controls/window_clock.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv::Reports {
namespace {

// A browser whose host program lives in a scratch folder holding the pages.
class MapBrowserTest : public ::testing::Test {
 protected:
  // Only two of the three page files are put in the folder; the missing page test relies on
  // HeatMap.html being absent.
  MapBrowserTest() {
    SetWindowClock(&clock_);
    setenv("KUV_PROGRAM_PATH", (folder_ / "kuvhost").c_str(), 1);
    folder_.Put("MarkersMap.html", "<html>\n<body>markers</body>\r\n</html>");
    folder_.Put("GradientMap.html", "<p>gradient</p>");
  }
  // Takes the clock out while clock_ still exists; the members are destroyed only after this body.
  ~MapBrowserTest() override {
    unsetenv("KUV_PROGRAM_PATH");
    SetWindowClock(nullptr);
  }

  // Moves the clock first, then drains the queue. Wait(0) delivers what is already queued without
  // any time passing.
  void Wait(uint32_t ms) {
    clock_.Advance(ms);
    while (ProcessMessages()) {
    }
  }

  ScratchFolder folder_;
  TManualClock clock_;
  TMapBrowser browser_;
};

TEST_F(MapBrowserTest, PageCompletesThenOneTickHandsItTheData) {
  TMapPlace& place = browser_.Data().Places.Add();
  place.SetLatitude("-8,05");
  place.SetLongitude("-34.9");
  browser_.LoadPage();
  EXPECT_FALSE(browser_.Ready());
  ASSERT_EQ(browser_.Calls().size(), 2u);
  EXPECT_EQ(browser_.Calls()[0].Text, "about:blank");
  EXPECT_EQ(browser_.DocumentText(), "<html>\r\n<body>markers</body>\r\n</html>");

  Wait(0);
  EXPECT_TRUE(browser_.Ready());
  EXPECT_TRUE(browser_.DataTimer().Enabled());
  // At 999 ms no script may have run; the one further millisecond completes the 1000 of the
  // interval.
  Wait(TMapBrowser::kDataDelayMs - 1);
  EXPECT_TRUE(browser_.Scripts().empty());
  Wait(1);
  EXPECT_FALSE(browser_.DataTimer().Enabled());
  ASSERT_EQ(browser_.Scripts().size(), 1u);
  // The place has neither shape nor infos, so both last slots are empty and only their commas
  // remain.
  EXPECT_EQ(browser_.Scripts()[0], R"(loadData([[-8.05,-34.9,"\u003cb>\u003c/b>\u003cbr>",,],]))");
  Wait(5 * TMapBrowser::kDataDelayMs);
  EXPECT_EQ(browser_.Scripts().size(), 1u);
}

TEST_F(MapBrowserTest, GradientPageGetsTheRangeAndReloadingResetsReady) {
  browser_.MapType = mtGradient;
  browser_.MinValue = 5;
  browser_.MaxValue = 12;
  browser_.LoadPage();
  Wait(0);
  browser_.LoadPage();
  EXPECT_FALSE(browser_.Ready());
  browser_.ShowData();
  EXPECT_TRUE(browser_.Scripts().empty());
  // The second page's completion starts the timer again.
  Wait(0);
  Wait(TMapBrowser::kDataDelayMs);
  ASSERT_EQ(browser_.Scripts().size(), 1u);
  EXPECT_EQ(browser_.Scripts()[0],
            R"(loadData({"minValue": 5, "maxValue": 12, "geoJson": {"type": "FeatureCollection", "features": []}}))");
}

TEST_F(MapBrowserTest, MissingPageNamesItsPath) {
  browser_.MapType = mtHeatMap;
  try {
    browser_.LoadPage();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Arquivo não encontrado: "_w) + (folder_ / "HeatMap.html"));
  }
  EXPECT_FALSE(browser_.Ready());
}

TEST_F(MapBrowserTest, SavedDocumentRunsTheScriptsAfterLoadWithoutEndingItsScriptElement) {
  browser_.RunScript("ignored()");
  browser_.LoadPage();
  browser_.RunScript("draw(\"</script>\")");
  // The early script, the blank page, the document and draw() make four calls; of the two scripts,
  // only the one run after the load reaches the saved file.
  EXPECT_EQ(browser_.Calls().size(), 4u);
  browser_.SaveDocument(folder_ / "saved.html");
  EXPECT_EQ(folder_.Read("saved.html"),
            "<html>\r\n<body>markers</body>\r\n</html>\r\n<script>\r\n"
            "window.addEventListener(\"load\", function () {\r\n"
            "  (0, eval)(\"draw(\\\"\\u003c/script>\\\")\");\r\n});\r\n</script>\r\n");
}

}  // namespace
}  // namespace kuv::Reports
