#include "client/methodframe/view_units.h"

#include <array>
#include <mutex>

#include "client/framecontrols/base_function_module.h"
#include "client/frameeditors/frame_unit.h"
#include "client/methodframe/extensions/method_frame_unit.h"
#include "client/methodframe/extensions/mfe_module_list.h"
#include "client/methodviews/configuration_query.h"
#include "client/methodviews/method_view_list.h"

namespace kuv {
namespace {

struct TViewUnit {
  const char* Name;
  void (*Start)();  // none: the unit only counts (its objects are made on first use)
  void (*Stop)();   // none: what it made lives as long as the process (the shared
                    // stamp too, so that a later start finds what the first wrote)
};

void StartMethodViews() {
  MethodViewLock();
  MethodViewList();
}

void StartScriptBinding() { MethodFrameUnit(); }

void StartMethodFrame() {
  FrameCheckBoxMetrics();
  RegisterBaseFunctionModule();
  WM_KUV_FILTERKEYS();
  TMFEModuleList::Process();
}

// Opening the block stamps it when it still holds 0.
void StartConfigurationQuery() { ConfigurationStamp(); }

constexpr std::array<TViewUnit, 6> kViewUnits{{
    {"method views", StartMethodViews, nullptr},
    {"lookup resolver", nullptr, nullptr},
    {"method filter", nullptr, nullptr},
    {"method frame scripts", StartScriptBinding, nullptr},
    {"method frame", StartMethodFrame, nullptr},
    {"configuration query", StartConfigurationQuery, nullptr},
}};

struct TViewUnitCounters {
  std::mutex Lock;
  std::array<int, kViewUnits.size()> Starts{};
};

TViewUnitCounters& Counters() {
  static TViewUnitCounters counters;
  return counters;
}

}  // namespace

std::vector<std::string> StartTransactionViewUnits() {
  TViewUnitCounters& counters = Counters();
  std::lock_guard<std::mutex> hold(counters.Lock);
  std::vector<std::string> started;
  for (size_t i = 0; i < kViewUnits.size(); ++i) {
    if (counters.Starts[i]++ > 0) continue;
    if (kViewUnits[i].Start) kViewUnits[i].Start();
    started.push_back(kViewUnits[i].Name);
  }
  return started;
}

std::vector<std::string> StopTransactionViewUnits() {
  TViewUnitCounters& counters = Counters();
  std::lock_guard<std::mutex> hold(counters.Lock);
  std::vector<std::string> stopped;
  for (size_t i = kViewUnits.size(); i-- > 0;) {
    if (counters.Starts[i] == 0 || --counters.Starts[i] > 0) continue;
    if (kViewUnits[i].Stop) kViewUnits[i].Stop();
    stopped.push_back(kViewUnits[i].Name);
  }
  return stopped;
}

}  // namespace kuv
