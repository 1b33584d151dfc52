/*
 * Lays out and places a small borderless form that edits one memo field. The constructor binds the
 * memo to the field's data set through the form's own source, and the OK button closes the form,
 * whose close handler asks for it to be freed. PopupBelow works out the corner with
 * MemoEditPosition and hands it to the drop-down base.
 */
#include "client/grids/memo_edit.h"

#include "client/frameeditors/db_memo.h"
#include "platform/controls/custom_control.h"
#include "platform/data/field.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

// The "OK" button: a raised face with its caption; a click closes the editor.
class TMemoEditButton : public TGraphicControl {
 protected:
  void Paint() override {
    TCanvas& canvas = Canvas();
    const TRect r{0, 0, Width(), Height()};
    canvas.Brush = {clBtnFace, TBrushStyle::bsSolid};
    canvas.FillRect(r);
    canvas.Pen.Color = clBtnShadow;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(r);
    TRect text = r;
    canvas.DrawText("OK", text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

}  // namespace

// On a screen 600 high, a form 100 high for a cell from 570 to 590 would end at 690, so it opens
// at 470, its bottom on the cell's top. A form that ends exactly at the screen's edge stays below.
TPoint MemoEditPosition(const TRect& cell, int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight) {
  TPoint at{cell.Left, cell.Bottom};
  if (at.Y + height > screenHeight) at.Y = cell.Top - height;
  if (at.X + width > screenWidth) at.X = cell.Right - width;
  return at;
}

TMemoEdit::TMemoEdit(TField& field) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetExStyle(ExStyle() | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
  source_.SetDataSet(&field.DataSet());
  fPanel = Own(std::make_unique<TCustomControl>());
  fPanel->SetParent(this);
  fPanel->SetAlign(TAlign::alBottom);
  fPanel->SetBounds(0, 0, Width(), kMemoEditPanelHeight);
  ok_ = Own(std::make_unique<TMemoEditButton>());
  ok_->SetParent(fPanel);
  ok_->OnClick = [this](TControl*) { Close(); };
  fMemo = Own(std::make_unique<TDBMemo>());
  fMemo->SetParent(this);
  fMemo->SetAlign(TAlign::alClient);
  fMemo->SetDataSource(&source_);
  fMemo->SetDataField(field.FieldName());
  OnClose = [](TCustomForm*, TCloseAction& action) { action = TCloseAction::caFree; };
}

// Called in this body because source_ and the rest of the form still exist here.
TMemoEdit::~TMemoEdit() { Destroying(); }

void TMemoEdit::BoundsChanged() {
  // The base goes first; the button is then placed by the panel's width, 2 pixels from its right
  // edge and 3 from its top and bottom.
  TDropDownForm::BoundsChanged();
  // The button keeps to the panel's right edge.
  ok_->SetBounds(fPanel->Width() - 60, 3, 58, fPanel->Height() - 6);
}

void TMemoEdit::PopupBelow(TCustomForm* parentForm, const TRect& cell) {
  const TPoint at = MemoEditPosition(cell, Width(), Height(), Screen().Width, Screen().Height);
  PopupAt(parentForm, at.X, at.Y, -1, -1, false, false);
}

}  // namespace kuv
