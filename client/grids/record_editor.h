#pragma once
// TRecordEditor: edits one nested record field of a dataset in a data grid,
// through a record view of that field. Embedded in a method frame (kind
// "GridView") or inside a dialog, where Changed tells whether the field was
// edited. The option text "EDITONLY" allows edits but no new or deleted
// rows. It answers the frame's messages: a changed field reloads the rows
// when it is its own field, a list load repaints the lookup cells, and a
// field-information reload rebuilds the columns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/frame_messages.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TDataSource;
class TkuvRecordView;


class TRecordEditor : public TCustomControl, public TFrameListHolder {
 public:
  using TRecordEvent = std::function<void(TRecordEditor& sender)>;
  using TFieldInfoEvent = std::function<void(TRecordEditor& sender, TField& field, std::string& info)>;

  TRecordEditor();
  ~TRecordEditor() override;

  // The dataset and its nested record field that the editor shows.
  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return dataSource_; }
  void SetRecordField(const std::string& name);
  const std::string& RecordField() const { return recordField_; }
  void SetOptionText(const std::string& text);
  bool EditOnly() const { return editOnly_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  int32_t MaxImageSize = 0;
  std::vector<std::string> LookupTransactions;
  // Whether the record field was edited since it was shown.
  bool Changed() const;

  TDBGridEx& Grid() { return grid_; }
  TkuvRecordView& RecordView() { return *view_; }

  TRecordEvent OnDataChange, OnAfterScroll, OnDelete, OnBeforeDelete, OnLookupButton;
  TFieldInfoEvent OnGetRecordFieldInfo;

  // The lookup cells ask the resolver again.
  void RefreshLists() override { grid_.Invalidate(); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRecordEditor");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;

 private:
  void Bind();

  TDBGridEx grid_;
  std::unique_ptr<TkuvRecordView> view_;
  std::unique_ptr<TDataSource> viewSource_;
  TDataSource* dataSource_ = nullptr;
  std::string recordField_;
  bool editOnly_ = false;
  bool readOnly_ = false;
};

}  // namespace kuv
