#include "reports/reports_start.h"

#include <mutex>

#include "client/methodframe/view_units.h"
#include "client/ui/image_manager.h"
#include "reports/barcode/report_functions.h"
#include "reports/dashboards/items/dash_items_start.h"
#include "reports/dashboards/schedule/viewlet_methods.h"
#include "reports/items/report_items_start.h"
#include "reports/methods/catalog_methods.h"
#include "reports/methods/kpi_planning_methods.h"
#include "reports/methods/meta_methods.h"
#include "reports/methods/report_methods.h"
#include "reports/model/model_start.h"
#include "reports/rendering/cube/recordset_automation_start.h"
#include "reports/rendering/pages/page_fonts.h"
#include "reports/schedule/schedule_methods.h"
#include "server/common/entry/lib_entry.h"

namespace kuv {
namespace {

struct TReportsUnit {
  void (*Start)();
  void (*Stop)();  // none when the unit keeps nothing
};

// The document model and its items come before the methods that load documents.
constexpr TReportsUnit kUnits[] = {
    // First: the font rules beside the host, before any text is measured.
    {StartPageUnits, nullptr},
    // The library's expression module is registered once, with the report functions.
    {StartReportFunctions, nullptr},
    {[] { StartTransactionViewUnits(); }, [] { StopTransactionViewUnits(); }},
    {Reports::StartDocumentModel, Reports::StopDocumentModel},
    {Reports::StartReportItems, Reports::StopReportItems},
    {Reports::StartDashboardItems, Reports::StopDashboardItems},
    {RegisterImageManager, nullptr},
    {Reports::StartReportMethods, nullptr},
    {Reports::StartScheduleMethods, nullptr},
    {Reports::StartViewletMethods, nullptr},
    {Reports::RegisterRecordsetAutomation, nullptr},
    {StartMetaMethods, nullptr},
    {StartKpiPlanning, StopKpiPlanning},
    {StartCatalogMethods, nullptr},
};

TLibShutdownProc gPreviousShutdown = nullptr;

void StopReportsLibrary() {
  for (auto unit = std::rbegin(kUnits); unit != std::rend(kUnits); ++unit)
    if (unit->Stop) unit->Stop();
  if (gPreviousShutdown) gPreviousShutdown();
}

}  // namespace

void StartReportsLibrary() {
  static std::once_flag started;
  std::call_once(started, [] {
    for (const TReportsUnit& unit : kUnits) unit.Start();
    gPreviousShutdown = SetLibShutdownProc(&StopReportsLibrary);
  });
}

}  // namespace kuv
