#pragma once
// The report items' part of the reports library's start and end, run after
// the document model's (StartDocumentModel) and stopped before it: the
// chart themes (TMetroTheme), then the factories of the report's page
// items in the order table, flow, graph, text flow (CreatePageItem takes
// the first of a name).
namespace kuv::Reports {

void StartReportItems();
// Takes the report items' factories out of the registry, then frees the
// chart themes.
void StopReportItems();

}  // namespace kuv::Reports
