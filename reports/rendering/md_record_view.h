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

 protected:
  // The renderer moves its views row after row and only reads them: the
  // definitions the last row's records were read with serve a row whose
  // records carry the same ones (a parse of them for each row cost about
  // a tenth of a sales table's layout).
  bool TakesDefinitions(TMemoryStream& bytes, const TKUVSymbolDefs* schema) override;
  void LoadedFromMaster(const TKUVSymbolDefs* schema) override;

 private:
  // The flags byte and the definitions chunk of the last row's records
  // (SavedDefinitions), compared where the next row's lie.
  std::string definitions_;
  const TKUVSymbolDefs* schema_ = nullptr;
};

using TMDRecordViews = std::vector<std::unique_ptr<TMDRecordView>>;

// One level of a renderer's record views: its data set, the source over it
// and the views hanging from that source. The top level is the page dataset.
struct TMDViewLevel {
  TkuvCustomMethodView* DataSet;
  TDataSource* Source;
  TMDRecordViews* Views;
};

// The view of that path name among views (ASCII case ignored), else nullptr.
TMDRecordView* FindRecordView(TMDRecordViews& views, const std::string& pathName);

// The data set a data-set path names, from the top level: the path is a
// chain of names joined by "X", the first "ROOT" (the top level's data
// set), each further one a view found by its path name (ASCII case
// ignored) or opened over the level's field of that name. An empty path
// names the top; nullptr when nothing answers.
TDataSet* FindPathDataSet(TMDViewLevel top, const std::string& path);

// Empties the top level's views, then, when its data set holds rows, opens
// a view over each nested-record field and so on inside each view.
void OpenRecordViews(TMDViewLevel top);

// A record view's path name, a page sub-data set's data-set path, else "".
std::string GetViewPath(TDataSet& dataSet);

}  // namespace kuv::Reports
