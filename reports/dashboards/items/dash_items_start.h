#pragma once
// The dashboard items' part of the reports library's start and end, run
// after the report items' (StartReportItems): the factories of the item
// kinds built so far, in the order of the kinds' table (card, notebook,
// table, document, reference). The server clock is read on first use, not
// here: a failing call would stop the library from loading.
namespace kuv::Reports {

void StartDashboardItems();
// Takes the dashboard items' factories out of the registry.
void StopDashboardItems();

}  // namespace kuv::Reports
