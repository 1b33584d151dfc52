#pragma once
// TRecordEditor: edits one nested record field (type R) of a dataset as rows
// in a data grid, through a record view of that field. A method frame embeds
// one per grid field; TRecordEditorDialog shows one modally.
//
// Binding reads each result field's information (hidden, required,
// read-only, key flag, display order) and lets the owner and the extension
// modules of the record type adjust it; the columns follow it: width + 4 (at
// most the client width - 10), a maroon title for a required field,
// "(Imagem)" and double rows for pictures. Nested record fields become tabs
// ("Principal" and one per field) with a sub-editor each, or stand beside
// the grid when both fit. The fields from the first group of style 4 on
// are shown only in a detail frame below the grid (60 % of the height).
// An auto-increment field that is visible and read-only numbers the rows; a
// required field shown empty stops the post of its row.
// Modules may refuse editing or deleting a row.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/grids/cross_tab.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/record_groups.h"
#include "client/methodframe/extensions/fields_adapter.h"
#include "client/methodframe/extensions/mfe_handlers.h"
#include "client/grids/record_lookups.h"
#include "client/methodframe/field_info.h"
#include "client/methodviews/fill_method.h"
#include "client/methodviews/frame_messages.h"
#include "client/ui/dm_panel.h"
#include "client/ui/link_list.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/vertical_tool_bar.h"
#include "platform/text/cp1252.h"

namespace kuv {

class TDataSource;
class TkuvCustomMethodView;
class TkuvMethodFrame;
class TkuvRecordView;
class TSplitter;

inline constexpr std::string_view kEditRefused = "Não é permitido edição do registro"_w;
inline constexpr std::string_view kDeleteRefused = "Não é permitido exclusão do registro"_w;

class TRecordEditor : public TCustomControl,
                      public TFrameListHolder,
                      public TFieldInfoList,
                      public IMethodFrameHost {
 public:
  using TRecordDataChangeEvent =
      std::function<void(TDataSource& sender, const std::string& recordName, TField* field)>;
  using TRecordDataAfterScrollEvent =
      std::function<void(TRecordEditor& sender, TDataSet& dataSet, const std::string& recordName)>;
  using TRecordDataDeleteEvent =
      std::function<void(TRecordEditor& sender, const std::string& recordName, TField* field)>;
  using TRecordBeforeDataDeleteEvent =
      std::function<void(TRecordEditor& sender, const std::string& recordName, TkuvCustomMethodView& recordView)>;
  using TOnGetRecordFieldInfo =
      std::function<void(TRecordEditor& sender, const std::string& recordName, TFieldInfo& info)>;
  using TOnRecordLookupButtonClick = std::function<void(TRecordEditor& sender, const std::string& recordName,
                                                        const TFieldInfo& info, TField* field)>;
  // True when the owner supplied the lookup view's rows itself.
  using TOnGetLookupData =
      std::function<bool(TRecordEditor& sender, const std::string& fieldName, TkuvCustomMethodView& data)>;
  // The tool bar's buttons, in order.
  enum TToolButton { tbInsert, tbDelete, tbPrior, tbNext, tbFetch, tbFillColumn, tbFillRow, tbFillAll, tbCheckAll,
                     tbUncheckAll, kToolButtonCount };

  TRecordEditor();
  ~TRecordEditor() override;

  // The master dataset's source and its nested record field; binding runs
  // once both are known, and again on every change.
  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return dataSource_; }
  void SetFieldName(const std::string& name);
  const std::string& FieldName() const { return fieldName_; }
  // Nothing in edit-only mode; else the grid's editing and "Inserir" and "Apagar".
  void SetReadOnly(bool value);
  bool ReadOnly() const;
  // Rows can be edited but not inserted or deleted.
  void SetEditOnly(bool value);
  bool EditOnly() const { return editOnly_; }
  // SetReadOnly(!enabled): the control itself stays enabled.
  virtual void SetEnabledState(bool enabled) { SetReadOnly(!enabled); }
  int32_t MaxImageSize = 0;
  // The fill methods' transactions, set before binding; binding loads them.
  std::vector<std::string> FillMethods;
  // The fill methods loaded at the last binding, in the order of FillMethods.
  const std::vector<std::unique_ptr<TFillMethod>>& Fills() const { return fills_; }
  // Whether the record field was edited since it was shown.
  bool Changed() const;
  // A cell editor (of the row grid or of the cross-table) holds typed text
  // not yet in its field, or has its drop-down list open.
  bool EditPending();
  // That text goes into its field, as leaving the cell would; a value its
  // field refuses raises and stays in the editor.
  void CommitEdits();
  // An embedded editor writes its rows back into the master record when the
  // focus leaves its grid or its cross-table, and when the master posts with
  // a cell still open; the dialog's editor does on OK.
  bool Embedded = true;

  TDBGridEx& Grid() { return grid_; }
  TkuvRecordView& RecordView() { return *view_; }
  // The data set of the row grid: the record view, or with group fields their grouped copy.
  TkuvCustomMethodView& Edited() const;
  // The grouped copy; nullptr without group fields.
  TRecordGroups* Groups() const { return groups_.get(); }
  TCrossTab& CrossTab() { return *crossTab_; }
  TLinkList& Tabs() { return tabs_; }          // LinkList2
  TVerticalToolBar& ToolBar() { return toolBar_; }  // Panel5
  TSpeedButton& ToolButton(TToolButton button) { return *buttons_[button]; }
  TWinControl& ClientPanel() { return panel2_; }  // Panel2
  // The detail frame of the fields from the split point on; nullptr without one.
  TkuvMethodFrame* DetailFrame() const { return detail_.get(); }
  // The width that shows every column of the row grid and of the cross table beside it.
  int32_t ShownWidth();
  // The height that shows the grid's titles, a data row, its footer and its
  // scroll bar, and below them the detail frame's least; a frame that embeds
  // the editor gives it no less.
  int32_t LeastHeight();
  // The display order of the first field of a group of style 4; -1 for none.
  int32_t SplitOrder() const { return splitOrder_; }
  // The sub-editor of a nested record field; nullptr when it has none.
  TRecordEditor* SubEditor(const std::string& fieldName) const;
  TRecordEditor* ShownSubEditor() const { return shown_; }
  // Clicks the tab of that caption.
  void ClickTab(const std::string& caption);
  TMFEHandlers& Modules() { return modules_; }

  TRecordDataChangeEvent OnRecordDataChange;
  TRecordDataAfterScrollEvent OnRecordDataAfterScroll;
  TRecordDataDeleteEvent OnRecordDataDelete;
  TRecordBeforeDataDeleteEvent OnRecordBeforeDataDelete;
  TOnGetRecordFieldInfo OnGetRecordFieldInfo;
  TOnRecordLookupButtonClick OnRecordLookupButtonClick;
  TOnGetLookupData OnGetLookupData;

  // Reloads the lookup views whose links changed (or that are closed or empty).
  void RefreshLookups();
  TRecordLookups& Lookups() { return *lookups_; }

  // The field information of the result fields, by display order.
  int32_t FieldInfoCount() const override { return static_cast<int32_t>(infos_.size()); }
  const TFieldInfo& FieldInfoAt(int32_t index) const override { return infos_[static_cast<size_t>(index)]; }

  // The lookup cells ask the resolver again.
  void RefreshLists() override { grid_.Invalidate(); }

  // The host interface of the modules; the editor lives as long as its owner.
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;
  // What the enclosing document hands to modules; nil without a document.
  void GetApplication(IInterface** application) override;
  void GetFields(IMFEFields** fields) override;

  // The tool bar's actions.
  void InsertRow();
  void DeleteRow();
  void SetAllChecked(bool checked);
  // "Buscar Dados": the first fill method, asking for its visible parameters.
  void Fetch();
  // Side by side or behind tabs, as the nested editor fits; the cross-table
  // beside the grid, as wide as the grid leaves or half the width.
  void Panel2Resize();
  void FitDetailFrame();
  // Group mode: the grouped copy loaded again from the record view, and the cross-table filled.
  void ReloadGroupRows();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRecordEditor");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;

 private:
  void CreateToolBar();
  void HookView();
  void HookEdited(TkuvCustomMethodView& edited);
  // Group mode and the cross-table from the roles of the record's fields.
  void BindRoles();
  void ResizeCrossTab();
  int32_t DetailLeastHeight() const;
  int32_t RowsWidth();
  void Bind();
  // The record type's extension modules, handed the editor as their host.
  void LoadModules();
  void LoadFieldInfo();
  // Gives the fields the information's visibility, read-only, caption and width.
  void ApplyFieldInfo();
  // Remakes the record's fields with a lookup field in place of each field with a lookup.
  void CreateLookupFields();
  // A field of the edited rows changed: the lookups linked to it follow.
  void DataChange(TField& field);
  // The information of a column's field (of the key field for a lookup column).
  const TFieldInfo* InfoOfField(const std::string& fieldName) const;
  void BuildColumns();
  // A column's rule of editing read for the current row.
  bool ColumnReadOnly(const TFieldInfo& info);
  // The columns' rules of editing follow the current row: another row, or a committed cell.
  void ApplyRowRules();
  void BuildTabs();
  void BuildDetailFrame();
  // The ellipsis: a custom-button field's events, else a picture file for a blob field.
  void EditButtonClick();
  void LoadPicture(TField& field);
  void DrawPictureCell(const TRect& rect, TColumn& column, bool& doDefault);
  bool EvaluateExpression(const std::string& expression);
  void CheckEdit();
  void CheckInsert();
  void BeforeDelete();
  // A required field shown empty stops the row's post, the text naming it.
  void CheckRequired();
  void NumberRow();
  void RenumberRows();
  const TFieldInfo* RowNumberField() const;
  const TFieldInfo* InfoOf(const std::string& name) const;
  void ShowTab(const std::string& fieldName);
  void UpdateButtons();
  void ReevaluateExpressions();
  IntfPtr<IMFEFields> FieldsAdapter();
  // The fill methods of FillMethods, each with its customisation and modules.
  void LoadFillMethods();
  void ApplyCustomization(TkuvCustomMethodView& fillView);
  // The record's own: the merged levels of the settings registry over the record's fields.
  void ApplyCustomization();
  void GridExit();
  // The steps of a fetch that run also when filling failed.
  void FinishFetch();
  // Message 3326: a fill without visible parameters, when it is the only one, fetches.
  void AutoFetch();
  // A change of the master: the first fill without visible parameters whose links changed fills.
  void AutoFill();
  struct TNestedTab {
    std::string FieldName, Caption;
    TRecordEditor* Editor;
  };

  TdmPanel panel2_;
  TLinkList tabs_;
  TVerticalToolBar toolBar_;
  TDBGridEx grid_;
  std::unique_ptr<TkuvRecordView> view_;
  std::unique_ptr<TDataSource> viewSource_;
  // On the master: a post of the master takes along what an embedded editor holds.
  std::unique_ptr<TDataLink> masterLink_;
  std::unique_ptr<TDataLink> rowLink_;
  std::unique_ptr<TkuvMethodFrame> detail_;
  std::unique_ptr<TSplitter> splitter_;
  std::vector<std::unique_ptr<TRecordEditor>> subEditors_;
  std::vector<TNestedTab> nested_;
  TRecordEditor* shown_ = nullptr;
  TSpeedButton* buttons_[kToolButtonCount] = {};
  TDataSource* dataSource_ = nullptr;
  std::string fieldName_;
  std::vector<TFieldInfo> infos_;
  // The display widths the customisation's entries set, by upper-case field name.
  std::map<std::string, int32_t> entryWidths_;
  TMFEHandlers modules_;
  std::vector<std::unique_ptr<TFillMethod>> fills_;
  std::unique_ptr<TRecordLookups> lookups_;
  std::unique_ptr<TRecordGroups> groups_;
  std::unique_ptr<TCrossTab> crossTab_;
  int32_t splitOrder_ = -1;
  int32_t savedRowHeight_ = 0;
  bool editOnly_ = false;
  bool binding_ = false;
  bool inResize_ = false;
  bool exiting_ = false;  // writing the rows back as the focus leaves
  bool renumbering_ = false;
  bool autoFilling_ = false;
};

}  // namespace kuv
