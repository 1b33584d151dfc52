#pragma once
// The document model's part of the reports library's start and end: the
// page-item factories of the model's own kinds are registered before any
// worker thread runs, and freed at unload with the preview and prompt
// window factories.
namespace kuv::Reports {

void StartDocumentModel();
void StopDocumentModel();

}  // namespace kuv::Reports
