#pragma once
// TCompoundLookup: the control a method frame places for a field with a
// lookup. Side by side: an edit for the lookup's code, a data-aware lookup
// combo box (a list box in list mode) showing the display text, and a
// filter button. The field's value is the key of the chosen row of the
// lookup transaction; the list reloads when the form values it depends on
// change; a typed code is looked up, three typed characters search the
// display text on the server, and the filter drop-down filters with the
// lookup's parameters, which are kept per field in the settings registry.
// A fixed list ("list:", "prnlist:") shows a flat combo box instead.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/frame_messages.h"
#include "platform/controls/win_control.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSet;
class TDataSource;
class TField;
class TFlatButtonLookup;
class TFlatComboBox;
class TFlatDBLookupComboBox;
class TFlatDBLookupListBox;
class TFlatEdit;
class TkuvCustomMethodView;
class TkuvMethodView;
class TkuvRecordset;
class TMethodFilter;
class TDBLookupControl;

class TCompoundLookup : public TWinControl, public TFrameListHolder {
 public:
  static constexpr int kButtonWidth = 18;
  static constexpr int kCodeGap = 3;
  static constexpr int kMaxCodeWidth = 100;
  static constexpr int kMinFilterWidth = 300;
  static constexpr int32_t kSearchRowLimit = 50;

  TCompoundLookup();
  ~TCompoundLookup() override;

  // ---- binding (key, display and code fields before the transaction) ----
  bool AsyncLists = false;
  bool ListMode = false;
  std::string KeyField, DisplayField, CodeField;
  TDataSource* DataSource() const { return formLink_.DataSource(); }
  void SetDataSource(TDataSource* source);
  const std::string& DataField() const { return formLink_.FieldName(); }
  void SetDataField(const std::string& name) { formLink_.SetFieldName(name); }
  // A fixed list, or a transaction whose lookup view and list control are made anew.
  const std::string& Transaction() const { return transaction_; }
  void SetTransaction(const std::string& name);
  // The field's kind allows filtering (5 or 7).
  void SetFilterable(bool filterable) { filterable_ = filterable; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  int32_t ListWidth = 0;

  // ---- state ----
  bool IsTransaction() const { return isTransaction_; }
  bool Loaded() const { return loaded_; }
  bool Stale() const { return stale_; }
  bool DependsOnForm() const { return dependsOnForm_; }
  bool HasCopyBack() const { return hasCopyBack_; }
  bool FilterAllowed() const { return filterAllowed_; }
  bool AutoFilter() const { return autoFilter_; }
  bool ChosenFromFilter() const { return chosenFromFilter_; }
  bool Cleared() const { return cleared_; }
  bool FilterOpen() const { return filterOpen_; }
  bool Searching() const { return searching_; }
  TkuvCustomMethodView* LookupView() const { return view_.get(); }
  TFlatEdit& CodeEdit() const;
  TFlatButtonLookup& FilterButton() const { return *button_; }
  TFlatDBLookupComboBox* ComboBox() const { return combo_; }
  TFlatDBLookupListBox* ListBox() const { return listBox_; }
  TFlatComboBox* FixedCombo() const { return fixed_; }
  TControl* ListControl() const;
  // The entries of a fixed list: value and text.
  const std::vector<std::pair<std::string, std::string>>& FixedValues() const { return fixedValues_; }
  // The open filter drop-down, if any.
  TMethodFilter* Filter() const { return filter_; }

  // ---- what the user does ----
  // Leaving the code edit, or Enter in it.
  void AcceptCode();
  // Typed text in the combo box.
  void Search(const std::string& text);
  // The button, Alt+End, or Down with filtering.
  void OpenFilter();
  void DropDownList();
  // Marked stale; a loaded list reloads at once.
  void RefreshLists() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCompoundLookup");
    TWinControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;
  void DoEnter() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  class TCodeEdit;

  TDataSet* Form() const;
  TField* FormField() const;
  TkuvRecordset* Params() const;
  int32_t ParamVersion() const;
  bool IsParam(const std::string& name) const;
  bool ParamFromForm(const std::string& name) const;
  bool IsResultField(const std::string& name) const;
  bool Busy() const;
  void MakeLookupView();
  void MakeListControl();
  void MakeFixedList();
  int32_t CodeStorageSize() const;
  void Arrange();

  void Load(uintptr_t mode);
  void LoadFixedList();
  void ResetParams();
  void ApplySavedFilter();
  void RefreshList(bool clear, bool async);
  // The hook of the frame around the lookup filled the list itself.
  bool FrameFillsList();
  void BusyLook(bool busy);
  void RefreshDone();
  void FieldChanged(TField* field);
  void ReloadIfChanged();
  void Redisplay();
  void ShowCurrentCode();
  void CopyBack();
  void ReloadStale();
  // The current row's value of field, null when the view has no row of key.
  Variant RowValue(const Variant& key, const std::string& field) const;
  bool HasKey(const Variant& key) const;
  // The code shown for a form value: its row's code, or the value itself
  // when the code is the key; empty for null.
  std::string CodeOf(const Variant& value) const;
  void TakeRow(const Variant& key);
  void FixedChoice();
  void StartSearch(const std::string& text);
  void EndFiltering();
  void BeforeDropDown();
  void AfterCloseUp();
  void ListKeyDown(uint16_t& key, TShiftState shift);
  void CodeKeyDown(uint16_t& key, TShiftState shift);
  void FilterAccepted(TMethodFilter& filter);
  void FilterClosed();
  void LoadSettings(const std::string& key);
  void SaveSettings(const std::string& key);

  TFieldDataLink formLink_;
  std::string transaction_;
  std::unique_ptr<TkuvCustomMethodView> view_;
  std::unique_ptr<TDataSource> listSource_;
  TDataLink listLink_;  // a move of the list's row shows its code
  TCodeEdit* code_ = nullptr;
  TFlatDBLookupComboBox* combo_ = nullptr;
  TFlatDBLookupListBox* listBox_ = nullptr;
  TFlatComboBox* fixed_ = nullptr;
  TFlatButtonLookup* button_ = nullptr;
  std::vector<std::pair<std::string, std::string>> fixedValues_;
  std::unique_ptr<TkuvRecordset> savedResult_;
  std::string savedFilterData_;
  int32_t savedFilterVersion_ = -1;
  bool hasSavedFilter_ = false;
  TMethodFilter* filter_ = nullptr;
  std::string searchText_, lastTyped_;
  int16_t savedCursor_ = 0;

  bool isTransaction_ = false;
  bool loaded_ = false;
  bool stale_ = false;
  bool dependsOnForm_ = false;
  bool hasCopyBack_ = false;
  bool filterable_ = false;
  bool filterAllowed_ = false;
  bool keyIsParam_ = false;
  bool codeIsParam_ = false;
  bool displayIsParam_ = false;
  bool autoFilter_ = false;
  bool chosenFromFilter_ = false;
  bool cleared_ = false;
  bool reloadPending_ = false;
  bool filterOpen_ = false;
  bool searching_ = false;
  bool filtered_ = false;
  bool readOnly_ = false;
  bool arranging_ = false;
  bool assigning_ = false;
  bool busyLook_ = false;
};

}  // namespace kuv
