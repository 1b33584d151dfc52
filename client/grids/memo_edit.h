#pragma once
// TMemoEdit: the data grid's drop-down editor of a memo field. A memo fills
// it, bound through its own data source to the field, so edits go to the
// field directly; a bottom panel holds "OK", which closes it. Closing frees
// it. It drops down below the cell, or above it when it would reach below
// the screen, its right edge at the cell's when it would reach beyond the
// screen's right edge. The grid that opens it owns it until it is freed.
#include <memory>

#include "client/ui/drop_down_form.h"
#include "platform/data/data_source.h"

namespace kuv {

class TDBMemo;
class TField;

constexpr int32_t kMemoEditPanelHeight = 25;

// Where a drop-down of width x height opens for a cell (screen coordinates).
TPoint MemoEditPosition(const TRect& cell, int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);

class TMemoEdit : public TDropDownForm {
 public:
  explicit TMemoEdit(TField& field);
  ~TMemoEdit() override;
  TDBMemo& Memo() { return *fMemo; }
  TWinControl& Panel() { return *fPanel; }
  TControl& OkButton() { return *ok_; }
  // Drops down from cell (screen coordinates) of parentForm.
  void PopupBelow(TCustomForm* parentForm, const TRect& cell);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMemoEdit");
    TDropDownForm::AddClassNames(names);
  }
  void BoundsChanged() override;

 private:
  TDataSource source_;
  TDBMemo* fMemo;
  TWinControl* fPanel;
  TControl* ok_;
};

}  // namespace kuv
