#pragma once
// TMapBrowser: the browser of a dashboard map item. It loads the map page of
// its map type from the host program's folder and, once the page has
// completed and the data timer fires, hands the page its places by running
// "loadData(<data>)" there: the markers text for marker and heat maps, the
// gradient text for gradient maps.
//
// Created -> LoadPage (not ready) -> document complete (ready, timer on)
// -> first tick: ShowData (timer off). Loading again resets Ready.
#include <cstdint>
#include <string>

#include "reports/dashboards/map/browser_host.h"
#include "reports/dashboards/map/map_data.h"

namespace kuv {
class TTimer;
}

namespace kuv::Reports {

enum TMapType : uint8_t { mtMarkers = 0, mtHeatMap = 1, mtGradient = 2 };

// The page file of a map type beside the host program: "MarkersMap.html",
// "HeatMap.html" or "GradientMap.html". Raises "Arquivo não encontrado: "
// + the path when it is missing, and for an unknown type.
std::string MapPageFile(uint8_t mapType);

class TMapBrowser : public TBrowserHost {
 public:
  static constexpr uint32_t kDataDelayMs = 1000;

  TMapBrowser();
  ~TMapBrowser() override;

  // The page's text, with CRLF line ends, loaded into a new blank document.
  void LoadPage();
  // Nothing unless ready: stops the timer and runs loadData in the page.
  void ShowData();
  // The argument of loadData for the map type; empty for an unknown type.
  std::string DataText() const;

  bool Ready() const { return ready_; }
  TMapData& Data() { return data_; }
  TTimer& DataTimer() { return *dataTimer_; }
  uint8_t MapType = mtMarkers;
  double MaxValue = 0;
  double MinValue = 0;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMapBrowser");
    TBrowserHost::AddClassNames(names);
  }

 private:
  void DocumentCompleted();

  bool ready_ = false;
  TMapData data_;
  TTimer* dataTimer_;
};

}  // namespace kuv::Reports
