/*
 * Builds a tree of record views that mirrors the nested-record fields of a data set, and resolves
 * path names against it. OpenRecordViews opens the tree in advance when the top level has rows;
 * FindPathDataSet walks it and opens a view on demand where one is absent. As rows change, a view
 * decides whether its last definitions still serve: TakesDefinitions compares them and forgets the
 * schema, and LoadedFromMaster records the schema again.
 */
#include "reports/rendering/md_record_view.h"

#include "platform/core/class_check.h"
#include "platform/text/ansi_case.h"
#include "reports/query/md_page_sub_dataset.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/saved_definitions.h"

namespace kuv::Reports {

namespace {

// A record view over the level's field, found again by the field's name.
TMDRecordView& OpenView(TMDViewLevel level, const std::string& fieldName) {
  auto view = std::make_unique<TMDRecordView>();
  view->PathName = fieldName;
  view->SetDataSource(level.Source);
  view->SetFieldName(fieldName);
  view->Open();
  // The list holds pointers, so the returned reference and the addresses taken from the view stay
  // valid when the list grows.
  level.Views->push_back(std::move(view));
  return *level.Views->back();
}

bool IsRecordField(TkuvCustomMethodView& dataSet, TField& field) {
  TkuvRecordset* rows = dataSet.GetRecordset();
  int32_t index = rows ? rows->FieldIndex(field.FieldName()) : -1;
  return index >= 0 && rows->FieldDef(index).DataType() == kTypeRecord;
}

// A view over each nested-record field of the level, and so on inside it.
void OpenNestedViews(TMDViewLevel level) {
  for (int32_t i = 0; i < level.DataSet->FieldCount(); ++i) {
    TField& field = level.DataSet->Fields(i);
    if (!IsRecordField(*level.DataSet, field)) continue;
    TMDRecordView& view = OpenView(level, field.FieldName());
    // The view's own source becomes the master of the views inside it; the recursion ends at a
    // level without nested-record fields.
    OpenNestedViews({&view, &view.DataSource, &view.RecordViews});
  }
}

}  // namespace

TMDRecordView* FindRecordView(TMDRecordViews& views, const std::string& pathName) {
  for (const auto& view : views)
    if (SameTextAscii(view->PathName, pathName)) return view.get();
  return nullptr;
}

TMDRecordView::TMDRecordView(TField* owner) : TkuvRecordView(owner) { DataSource.SetDataSet(this); }

// Frees the nested views while this view and its data source are still whole.
TMDRecordView::~TMDRecordView() { RecordViews.clear(); }

bool TMDRecordView::TakesDefinitions(TMemoryStream& bytes, const TKUVSymbolDefs* schema) {
  if (!TkuvRecordView::TakesDefinitions(bytes, schema)) return false;
  const std::optional<TSavedDefinitionsPlace> place = FindSavedDefinitions(bytes);
  const std::string_view chunk =
      place ? std::string_view(reinterpret_cast<const char*>(bytes.Memory()) + place->Chunk, size_t(place->Length)) : "";
  // The stored form is one flags byte and then the chunk, so a chunk of 40 bytes can match only 41
  // stored ones. Testing the size first also keeps an empty definitions_ from being indexed.
  const bool same = place && definitions_.size() == 1 + chunk.size() && uint8_t(definitions_[0]) == place->Flags &&
                    std::string_view(definitions_).substr(1) == chunk;
  // Equal bytes are not enough: the schema must be present and be the same object as at the last
  // load, or the definitions are taken again.
  const bool known = same && schema && schema == schema_;
  if (!same) {
    definitions_.clear();
    if (place) definitions_.append(1, char(place->Flags)).append(chunk);
  }
  // A load that fails leaves no schema known.
  schema_ = nullptr;
  return !known;
}

void TMDRecordView::LoadedFromMaster(const TKUVSymbolDefs* schema) { schema_ = schema; }

TDataSet* FindPathDataSet(TMDViewLevel top, const std::string& path) {
  if (path.empty()) return top.DataSet;
  // The prefixes end before each "X"; the whole path is the last.
  std::vector<std::string> prefixes;
  // For ROOTXAXB the prefixes are ROOT, ROOTXA and ROOTXAXB. Views and fields are looked up by the
  // whole prefix, not by its last part.
  for (size_t x = path.find('X'); x != std::string::npos; x = path.find('X', x + 1)) prefixes.push_back(path.substr(0, x));
  prefixes.push_back(path);
  if (prefixes.front() != "ROOT") return nullptr;
  TMDViewLevel level = top;
  for (size_t i = 1; i < prefixes.size(); ++i) {
    TMDRecordView* view = FindRecordView(*level.Views, prefixes[i]);
    if (!view) {
      // Looked up first, so that an unknown name answers nullptr instead of opening a view over an
      // absent field.
      if (!level.DataSet->FindField(prefixes[i])) return nullptr;
      view = &OpenView(level, prefixes[i]);
    }
    level = {view, &view->DataSource, &view->RecordViews};
  }
  return level.DataSet;
}

void OpenRecordViews(TMDViewLevel top) {
  top.Views->clear();
  top.Source->SetDataSet(top.DataSet);
  if (top.DataSet->FieldCount() > 0) top.DataSet->First();
  if (top.DataSet->IsEmpty()) return;
  OpenNestedViews(top);
}

std::string GetViewPath(TDataSet& dataSet) {
  // Asked for each cell the renderer adds to the drill map.
  thread_local TClassCheck<TMDRecordView> recordView;
  thread_local TClassCheck<TMDPageSubDataSet> subDataSet;
  if (auto* view = recordView.Cast(dataSet)) return view->PathName;
  if (auto* sub = subDataSet.Cast(dataSet)) return sub->GetName();
  return {};
}

}  // namespace kuv::Reports
