#pragma once
// THLGridInplaceEdit: the data grid's in-place editor. Per column it is a
// plain edit, an edit with an ellipsis button, or one with a drop-down list:
// the column's pick list, or the lookup list of a lookup field (its result
// field, after the column's code field when one is set). Typing into an
// editor with a button completes the text from the grid's EditLookupValue;
// F3 switches a two-field lookup list's search field, sorting a method view
// by it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/button_inplace_edit.h"
#include "platform/values/variant.h"

namespace kuv {

class TColumn;
class TCustomHLGrid;
class TField;
class TPopupListbox;

enum class THLEditStyle : uint8_t { esSimple, esEllipsis, esPickList, esDataList };

class THLGridInplaceEdit : public TButtonInplaceEdit {
 public:
  static constexpr int32_t kListItemHeight = 11;

  explicit THLGridInplaceEdit(TCustomHLGrid& grid);
  ~THLGridInplaceEdit() override;

  THLEditStyle EditStyle() const { return editStyle_; }
  // The system's vertical scroll-bar width.
  int32_t ButtonWidth() const override;
  TPopupListbox* ActiveList() const { return activeList_; }
  // Style, read-only state and font for the grid's current column.
  void UpdateContents();
  void DropDown();
  void CloseUp(bool accept);
  // F3: the lookup list's other field becomes the search field.
  void ToggleSearchField();
  // The lookup list's fields, "code;result" or "result".
  const std::string& ListFields() const { return listFields_; }
  // The lookup list's key value of each item.
  const std::vector<Variant>& ListKeys() const { return listKeys_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("THLGridInplaceEdit");
    TButtonInplaceEdit::AddClassNames(names);
  }
  void Paint() override;
  void WndProc(TMessage& message) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  TCustomHLGrid& HLGrid() const;
  bool HasButton() const override { return editStyle_ != THLEditStyle::esSimple; }
  TPopupListbox& EnsureList();
  void PaintEllipsis(const TRect& button);
  void FillLookupList(TColumn& column, TField& field);
  void FillPickList(TColumn& column, TField* field);
  void PlaceList(int32_t width, int32_t height);
  // The key field of the lookup field takes the lookup dataset's current key.
  void ApplyLookupValue(TField& field);
  // Typed text completed from EditLookupValue; true when the key was taken.
  bool Complete(char key);

  THLEditStyle editStyle_ = THLEditStyle::esSimple;
  std::unique_ptr<TPopupListbox> list_;
  TPopupListbox* activeList_ = nullptr;
  bool completed_ = false;
  std::string listFields_;
  int32_t searchField_ = 0;
  std::vector<Variant> listKeys_;
};

}  // namespace kuv
