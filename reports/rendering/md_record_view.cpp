#include "reports/rendering/md_record_view.h"

namespace kuv::Reports {

TMDRecordView::TMDRecordView(TField* owner) : TkuvRecordView(owner) { DataSource.SetDataSet(this); }

TMDRecordView::~TMDRecordView() { RecordViews.clear(); }

std::string GetViewPath(TDataSet& dataSet) {
  if (auto* view = dynamic_cast<TMDRecordView*>(&dataSet)) return view->PathName;
  return {};
}

}  // namespace kuv::Reports
