#pragma once
// TPalInplaceEdit: the string grid's in-place editor. Its style comes from
// the grid per cell: a plain edit, an edit with an ellipsis button, one with
// a drop-down pick list, or a check cell that toggles instead of taking text.
#include <cstdint>
#include <memory>

#include "client/ui/pal_grid_cells.h"
#include "client/ui/button_inplace_edit.h"

namespace kuv {

class TPalGrid;
class TPopupListbox;

class TPalInplaceEdit : public TButtonInplaceEdit {
 public:
  static constexpr int32_t kMaxListItems = 8;
  static constexpr int32_t kListItemHeight = 11;

  explicit TPalInplaceEdit(TPalGrid& grid);
  ~TPalInplaceEdit() override;

  TEditStyle EditStyle() const { return editStyle_; }
  int32_t ButtonWidth() const override;
  TPopupListbox* PickList() const { return pickList_.get(); }
  // Style, read-only state and colour for the grid's current cell.
  void UpdateContents();
  void DropDown();
  void CloseUp(bool accept);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPalInplaceEdit");
    TButtonInplaceEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  TPalGrid& PalGrid() const;
  bool HasButton() const override { return editStyle_ == TEditStyle::esEllipsis || editStyle_ == TEditStyle::esPickList; }

  TEditStyle editStyle_ = TEditStyle::esSimple;
  std::unique_ptr<TPopupListbox> pickList_;
};

}  // namespace kuv
