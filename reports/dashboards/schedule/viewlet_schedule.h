#pragma once
// The viewlet refresh: the due rows of viewlets_agenda, ordered by their
// page's key, grouped into pages; each page is read once from its owner's
// preference path and loaded, and its items whose names are due (ignoring
// case) are refreshed in page order, each outcome written back at once.
//
// A failing item keeps the page going: its row gets the page's start time
// and the failure's text. A failing page (bad key, stored text that does not
// load, its owner not confirmed, an update that fails) is logged and the
// next page goes on. A page with no stored text does nothing. The universe
// is loaded once, and only when a row is due; failures listing the rows or
// loading the universe end the run.
//
// What a run asks of its surroundings is TViewletScheduleHost; the server's
// (server_viewlet_host.h) runs the statements on the call's data source and
// loads headless portal pages; tests give their own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reports/dashboards/schedule/viewlet_page_key.h"

namespace kuv::Reports {

struct TDueViewlet {
  std::string Guid;  // the page's key, as stored
  std::string Name;  // the item's name on the page
};

// The outcome written back to a due row.
struct TViewletOutcome {
  std::string Guid;
  std::string Name;         // the row's name_viewlet
  double PageStart = 0;     // the platform's date-time: when the page's refresh began
  std::string Error;        // empty on success
  double Elapsed = 0;       // days, from the item's start to its end
};

// A stored page, loaded.
class TScheduledPage {
 public:
  virtual ~TScheduledPage() = default;
  virtual int32_t ViewletCount() = 0;
  virtual std::string ViewletName(int32_t index) = 0;
  // Prepares and opens the item; its queries have run when it returns.
  virtual void Refresh(int32_t index) = 0;
};

class TViewletScheduleHost {
 public:
  virtual ~TViewletScheduleHost() = default;
  virtual std::vector<TDueViewlet> ListDue() = 0;
  virtual void LoadUniverse() = 0;
  // The page stored under the path; empty when there is none.
  virtual std::string ReadPage(const std::string& preferencePath) = 0;
  // Loads the stored page and calls visit with it, as the page's owner.
  virtual void WithPage(const TViewletPageKey& key, const std::string& stored,
                        const std::function<void(TScheduledPage& page)>& visit) = 0;
  // Tells the host which item the run is at.
  virtual void ShowStep(const std::string& name) = 0;
  // Writes the outcome to its row; a host may keep it until WithPage ends
  // (the call's one transaction commits every outcome alike).
  virtual void Update(const TViewletOutcome& outcome) = 0;
  virtual void LogPageError(const std::string& message) = 0;
  virtual double Now() = 0;
};

void ProcessViewletSchedule(TViewletScheduleHost& host);

// "hh:nn:ss.zzz" of a span of days.
std::string ViewletElapsedText(double days);

}  // namespace kuv::Reports
