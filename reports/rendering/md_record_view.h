#pragma once
// TMDRecordView: the record view the report renderer opens over a nested
// record field of a data set it draws, found by its path name. It owns the
// views opened over its own nested fields and the data source they hang on.
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/record_view.h"
#include "platform/data/data_source.h"

namespace kuv::Reports {

class TMDRecordView : public TkuvRecordView {
 public:
  explicit TMDRecordView(TField* owner = nullptr);
  ~TMDRecordView() override;

  std::string PathName;
  // Over this view: the master source of the views in RecordViews.
  TDataSource DataSource;
  // Freed before DataSource, which they hang on.
  std::vector<std::unique_ptr<TMDRecordView>> RecordViews;
};

// A record view's path name, a page sub-data set's data-set path, else "".
std::string GetViewPath(TDataSet& dataSet);

}  // namespace kuv::Reports
