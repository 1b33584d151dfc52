#pragma once
// TDBFlatCheckListBox: a data grid over a method view of lookup rows whose
// selected rows are the value of one field of another data set. A text field
// holds the selected keys as "(1,2)" (string keys single-quoted) and is Null
// without a selection; a record field holds a saved recordset of the array
// type of the key field's type, one row per selected key. The lookup is a
// transaction, or an inline list ("list:'1','Um','2','Dois'") whose rows go
// into a view on the simple-list record type. Parameters flagged to follow
// the form take the edited data set's values; a change reloads the list and
// clears the selection.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/frame_messages.h"  // the frame control messages the check lists answer
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"

namespace kuv {

class TkuvCustomMethodView;
class TkuvRecordset;


class TDBFlatCheckListBox : public TDBGridEx {
 public:
  using TNotifyEvent = std::function<void(TDBFlatCheckListBox& sender)>;
  static constexpr const char* kSimpleListType = "kuvsystem.internaltypes.simple_list";

  explicit TDBFlatCheckListBox(TAsyncLookupResolver* resolver = nullptr);
  ~TDBFlatCheckListBox() override;

  // The edited data set's source; the grid's own source is the list source.
  TDataSource* DataSource() const { return fieldLink_.DataSource(); }
  void SetDataSource(TDataSource* source) override;
  const std::string& DataField() const { return fieldLink_.FieldName(); }
  void SetDataField(const std::string& name) { fieldLink_.SetFieldName(name); }
  std::string LookupTrans;
  std::string KeyField;
  std::string DisplayField;
  std::string DisplayCode;
  bool DelayLoad = true;
  bool AlwaysLoad = false;
  bool AsyncLists = false;
  bool HideSelection() const { return Options() & Opt(TDBGridExOption::dgeHideSelection); }
  void SetHideSelection(bool value);
  TNotifyEvent OnClickCheck, OnRefreshed;

  TkuvCustomMethodView* ListView() const { return view_; }
  // A list view of the caller's (not owned); by default the box makes its own.
  void SetListView(TkuvCustomMethodView* view);
  TDataSource& ListSource() { return listSource_; }
  bool ParamsBound() const { return paramsBound_; }
  bool LoadPending() const { return loadPending_; }
  // The key field of the list view: "KEY" for inline lists.
  std::string KeyFieldName() const;

  void BindList();
  void LoadSelection();
  void StoreSelection();
  std::string SelectionKeys();
  std::string SelectionText(bool force);
  void ParamsChanged();
  // Toggles the current row as a click on its check does, and writes the field.
  void ToggleCurrentRow();
  // Selects the row of key, when the list has it, and writes the field.
  void SelectKey(const Variant& key);
  // Leaving the box writes the record; an error brings the focus back.
  void DoExit() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBFlatCheckListBox");
    TDBGridEx::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void BoundsChanged() override;

 private:
  void BindInlineList();
  void BindTransaction();
  void LoadList();
  void BindListSource();
  // The field's keys, raising for a field of another kind.
  std::vector<Variant> FieldKeys(TField& field);
  void SelectKeys(const std::vector<Variant>& keys);
  // The code and display texts of the rows, each joined by ",".
  void SetSelectionTexts(const std::vector<TBookmark>& rows);
  std::vector<TBookmark> SelectedBookmarks();
  // The nested recordset of a record field, checked against the key type.
  std::unique_ptr<TkuvRecordset> NestedKeys(TField& field, TkuvCustomMethodView& form);
  bool IsRecordField(const TField& field) const;
  void ClickCheck();
  void ListRefreshed();
  void FieldDataChanged();
  void FitLastColumn();

  TFieldDataLink fieldLink_;
  TDataSource listSource_;
  TkuvCustomMethodView* view_ = nullptr;
  std::unique_ptr<TkuvCustomMethodView> ownedView_;
  bool paramsBound_ = false;
  bool loadPending_ = false;
  bool reloadPending_ = false;
  bool writing_ = false;
  std::string codeText_, displayText_;
};

}  // namespace kuv
