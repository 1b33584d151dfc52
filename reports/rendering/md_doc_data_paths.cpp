// The data an item reads: its data-set path is a chain of sub-dataset names
// joined by "X"; the first is the page dataset ("ROOT"), each further one a
// record view over a nested-record field of the level before it.
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"

namespace kuv::Reports {

TDataSet* TMDDocRenderer::FindDataSet(const std::string& path) {
  return FindPathDataSet({&PageDataSet(), DataSource.get(), &RecordViews}, path);
}

void TMDDocRenderer::OpenRecordViews() { Reports::OpenRecordViews({&PageDataSet(), DataSource.get(), &RecordViews}); }

}  // namespace kuv::Reports
