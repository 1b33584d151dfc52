#pragma once
// Tests only: a map browser over the pages installed beside kuvhost, run
// through its load and its data tick, saving the page it shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "reports/dashboards/map/chromium_for_tests.h"
#include "reports/dashboards/map/map_browser.h"

namespace kuv::Reports::Testing {

class MapPageTest : public ::testing::Test {
 protected:
  MapPageTest() {
    SetWindowClock(&clock_);
    setenv("KUV_PROGRAM_PATH", PROGRAMS_FOLDER "/program", 1);
  }
  ~MapPageTest() override {
    unsetenv("KUV_PROGRAM_PATH");
    SetWindowClock(nullptr);
  }

  // The page of the browser's map type with the browser's data, saved
  // under name in the scratch folder; answers its path.
  std::string SavePage(TMapBrowser& browser, const std::string& name) {
    browser.LoadPage();
    Pump(0);
    Pump(TMapBrowser::kDataDelayMs);
    EXPECT_EQ(browser.Scripts().size(), 1u);
    browser.SaveDocument(folder_ / name);
    return folder_ / name;
  }
  TChromiumRun DumpDom(const std::string& file) { return RunChromium(file, folder_.Path(), "--dump-dom"); }

  ScratchFolder folder_;

 private:
  void Pump(uint32_t ms) {
    clock_.Advance(ms);
    while (ProcessMessages()) {
    }
  }

  TManualClock clock_;
};

}  // namespace kuv::Reports::Testing
