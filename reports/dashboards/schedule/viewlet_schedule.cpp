/*
 * Drives one refresh run through the host interface alone. ProcessViewletSchedule gathers the due
 * names of a page, RefreshPage finds and loads that page, and RefreshViewlet runs and times one
 * item. Item failures end up in the outcome, page failures in the log.
 */
#include "reports/dashboards/schedule/viewlet_schedule.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"

namespace kuv::Reports {

namespace {

std::string MessageOf(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  return own ? own->Message() : std::string(e.what());
}

// The due name an item's name matches, ignoring case; null when none.
const std::string* DueName(const std::vector<std::string>& due, const std::string& name) {
  const auto found = std::find_if(due.begin(), due.end(), [&](const std::string& d) { return AnsiSameText(d, name); });
  return found == due.end() ? nullptr : &*found;
}

void RefreshViewlet(TViewletScheduleHost& host, TScheduledPage& page, int32_t index, TViewletOutcome& outcome) {
  const double start = host.Now();
  try {
    // Inside the try block, so a failure to show the step also counts as the item's own.
    host.ShowStep(page.ViewletName(index));
    page.Refresh(index);
  } catch (const std::exception& e) {
    outcome.Error = MessageOf(e);
  }
  // Taken after the handler, so a failed item gets the time until its failure.
  outcome.Elapsed = host.Now() - start;
}

void RefreshPage(TViewletScheduleHost& host, const std::string& guid, const std::vector<std::string>& due) {
  const TViewletPageKey key = ReadViewletPageKey(guid);
  const std::string stored = host.ReadPage(ViewletPreferencePath(key));
  if (stored.empty()) return;
  // Read once before loading, so the rows of a page share one start time.
  const double pageStart = host.Now();
  host.WithPage(key, stored, [&](TScheduledPage& page) {
    for (int32_t i = 0; i < page.ViewletCount(); ++i) {
      // The row is written under its own name, whatever the item's case.
      const std::string* name = DueName(due, page.ViewletName(i));
      if (!name) continue;
      TViewletOutcome outcome{guid, *name, pageStart, {}, 0};
      RefreshViewlet(host, page, i, outcome);
      host.Update(outcome);
    }
  });
}

}  // namespace

void ProcessViewletSchedule(TViewletScheduleHost& host) {
  const std::vector<TDueViewlet> rows = host.ListDue();
  if (rows.empty()) return;
  host.LoadUniverse();
  std::vector<std::string> due;
  for (size_t i = 0; i < rows.size(); ++i) {
    due.push_back(rows[i].Name);
    // Rows A/x, A/y, B/z: the first only collects x, the second refreshes A with x and y, the
    // third B with z. The size test keeps the last row from reading past the end.
    if (i + 1 < rows.size() && rows[i + 1].Guid == rows[i].Guid) continue;
    try {
      RefreshPage(host, rows[i].Guid, due);
    } catch (const std::exception& e) {
      host.LogPageError(MessageOf(e));
    }
    // Outside the try block, so names of a failed page do not reach the next one.
    due.clear();
  }
}

std::string ViewletElapsedText(double days) { return FormatDateTime("hh:nn:ss.zzz", days); }

}  // namespace kuv::Reports
