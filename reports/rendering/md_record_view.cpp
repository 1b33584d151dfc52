#include "reports/rendering/md_record_view.h"

#include "reports/query/md_page_sub_dataset.h"

namespace kuv::Reports {

TMDRecordView::TMDRecordView(TField* owner) : TkuvRecordView(owner) { DataSource.SetDataSet(this); }

TMDRecordView::~TMDRecordView() { RecordViews.clear(); }

std::string GetViewPath(TDataSet& dataSet) {
  if (auto* view = dynamic_cast<TMDRecordView*>(&dataSet)) return view->PathName;
  if (auto* sub = dynamic_cast<TMDPageSubDataSet*>(&dataSet)) return sub->GetName();
  return {};
}

}  // namespace kuv::Reports
