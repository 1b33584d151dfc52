#pragma once
// TDBPopupCheckListBox: the one-line form of a check list. The chosen rows
// show as chips; typed text searches the list through a second check list
// whose view is filtered on the display and code fields; the list (the inner
// one, or the search list while there is text) drops down in a drop-down
// form, of which the process has one at a time, from the lookup button at
// the control's right. The control grows with the rows of chips.
#include <cstdint>
#include <memory>
#include <string>

#include "client/checklists/db_flat_check_list_box.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TDBGridSelectionPanel;
class TDropDownForm;
class TFlatButtonLookup;
class TFlatEdit;
class TkuvMethodView;

class TDBPopupCheckListBox : public TCustomControl {
 public:
  static constexpr int32_t kMinHeight = 19;
  static constexpr int32_t kDropDownHeight = 100;

  explicit TDBPopupCheckListBox(TAsyncLookupResolver* resolver = nullptr);
  ~TDBPopupCheckListBox() override;

  TDataSource* DataSource() const { return list_.DataSource(); }
  void SetDataSource(TDataSource* source) { list_.SetDataSource(source); }
  const std::string& DataField() const { return list_.DataField(); }
  void SetDataField(const std::string& name) { list_.SetDataField(name); }
  const std::string& LookupTrans() const { return list_.LookupTrans; }
  void SetLookupTrans(const std::string& text) { list_.LookupTrans = text; }
  const std::string& KeyField() const { return list_.KeyField; }
  void SetKeyField(const std::string& name) { list_.KeyField = name; }
  const std::string& DisplayField() const { return list_.DisplayField; }
  void SetDisplayField(const std::string& name) { list_.DisplayField = name; }
  // The selection text of the inner list.
  std::string DisplayCode() { return list_.SelectionText(false); }
  void SetDisplayCode(const std::string& name) { list_.DisplayCode = name; }
  bool AsyncLists() const { return asyncLists_; }
  void SetAsyncLists(bool value) { asyncLists_ = list_.AsyncLists = value; }

  TDBFlatCheckListBox& List() { return list_; }
  TDBGridSelectionPanel& SelectionPanel() { return *panel_; }
  TFlatEdit& SearchEdit() { return *edit_; }
  // Drops the inner list down and closes it again.
  TFlatButtonLookup& Button() { return *button_; }
  // Made on the first search.
  TDBFlatCheckListBox* SearchList() const { return searchList_.get(); }
  TDBFlatCheckListBox& ShownList() { return *shown_; }
  bool DroppedDown() const;
  // The drop-down form open in this process, if any.
  static TDropDownForm* OpenDropDown();

  void DropDown();
  void CloseUp();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBPopupCheckListBox");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void PaintWindow(TDeviceContext& dc) override;
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override;

 private:
  int32_t ButtonWidth();
  void PanelChanged();
  void PlaceSearchEdit();
  void SearchChanged();
  void BuildSearchList();
  // Whether the search list is the one shown.
  bool Searching() const { return searchList_ && shown_ == searchList_.get(); }
  // Keys of the search edit, and of the list in the drop-down before the list.
  void SearchKeyDown(uint16_t& key);
  void SelectSearchRow();
  void LeaveSearch();
  void TakeListBack();
  void FreeDropDown();
  void ShowSearchEdit();
  void ButtonClick();

  bool asyncLists_ = false;
  bool laying_ = false;
  bool inDropDownKeys_ = false;  // while the drop-down's key handler runs
  TDBFlatCheckListBox list_;
  // Declared after the list, which they show: they go first.
  std::unique_ptr<TDBGridSelectionPanel> panel_;
  std::unique_ptr<TFlatEdit> edit_;
  std::unique_ptr<TFlatButtonLookup> button_;
  std::unique_ptr<TkuvMethodView> searchView_;
  std::unique_ptr<TDBFlatCheckListBox> searchList_;
  TDBFlatCheckListBox* shown_ = &list_;
};

}  // namespace kuv
