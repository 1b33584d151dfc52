// The data an item reads: its data-set path is a chain of sub-dataset names
// joined by "X"; the first is the page dataset ("ROOT"), each further one a
// record view over a nested-record field of the level before it.
#include "platform/text/ansi_case.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"
#include "server/common/defs/field_type.h"

namespace kuv::Reports {

namespace {

using TRecordViews = std::vector<std::unique_ptr<TMDRecordView>>;

// Where a level's record views hang: the level's data set, the source
// over it and its list of views.
struct TViewLevel {
  TkuvCustomMethodView* DataSet;
  TDataSource* Source;
  TRecordViews* Views;
};

TMDRecordView* FindView(TRecordViews& views, const std::string& pathName) {
  for (const auto& view : views)
    if (SameTextAscii(view->PathName, pathName)) return view.get();
  return nullptr;
}

// A record view over the level's field, found again by the field's name.
TMDRecordView& OpenView(TViewLevel level, const std::string& fieldName) {
  auto view = std::make_unique<TMDRecordView>();
  view->PathName = fieldName;
  view->SetDataSource(level.Source);
  view->SetFieldName(fieldName);
  view->Open();
  level.Views->push_back(std::move(view));
  return *level.Views->back();
}

bool IsRecordField(TkuvCustomMethodView& dataSet, TField& field) {
  TkuvRecordset* rows = dataSet.GetRecordset();
  int32_t index = rows ? rows->FieldIndex(field.FieldName()) : -1;
  return index >= 0 && rows->FieldDef(index).DataType() == kTypeRecord;
}

// A view over each nested-record field of the level, and so on inside it.
void OpenNestedViews(TViewLevel level) {
  for (int32_t i = 0; i < level.DataSet->FieldCount(); ++i) {
    TField& field = level.DataSet->Fields(i);
    if (!IsRecordField(*level.DataSet, field)) continue;
    TMDRecordView& view = OpenView(level, field.FieldName());
    OpenNestedViews({&view, &view.DataSource, &view.RecordViews});
  }
}

}  // namespace

TDataSet* TMDDocRenderer::FindDataSet(const std::string& path) {
  if (path.empty()) return &PageDataSet();
  // The prefixes end before each "X"; the whole path is the last.
  std::vector<std::string> prefixes;
  for (size_t x = path.find('X'); x != std::string::npos; x = path.find('X', x + 1)) prefixes.push_back(path.substr(0, x));
  prefixes.push_back(path);
  if (prefixes.front() != "ROOT") return nullptr;
  TViewLevel level{&PageDataSet(), DataSource.get(), &RecordViews};
  for (size_t i = 1; i < prefixes.size(); ++i) {
    TMDRecordView* view = FindView(*level.Views, prefixes[i]);
    if (!view) {
      if (!level.DataSet->FindField(prefixes[i])) return nullptr;
      view = &OpenView(level, prefixes[i]);
    }
    level = {view, &view->DataSource, &view->RecordViews};
  }
  return level.DataSet;
}

void TMDDocRenderer::OpenRecordViews() {
  RecordViews.clear();
  DataSource->SetDataSet(&PageDataSet());
  if (PageDataSet().FieldCount() > 0) PageDataSet().First();
  if (PageDataSet().IsEmpty()) return;
  OpenNestedViews({&PageDataSet(), DataSource.get(), &RecordViews});
}

}  // namespace kuv::Reports
