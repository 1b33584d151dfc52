#include "client/frameeditors/flat_db_lookup_list_box.h"

#include "client/frameeditors/frame_unit.h"
#include "client/ui/parent_background.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"

namespace kuv {

namespace {

constexpr int32_t kListInset = 2;

}  // namespace

std::string ListFieldName(const std::string& names, int32_t index) {
  size_t start = 0;
  for (int32_t i = 0; i < index; ++i) {
    start = names.find(';', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return names.substr(start, names.find(';', start) - start);
}

TFlatDBLookupListBox::TFlatDBLookupListBox() {
  SetColor(clWindow);
  SetTabStop(true);
  listLink_.OnDataEvent = [this](TDataLink&, TDataEvent, intptr_t) { Invalidate(); };
  dataLink_.OnDataChange = [this](TFieldDataLink&) { FieldChanged(); };
  SetRowCount(7);
}

std::string TFlatDBLookupListBox::ShownListField() const { return ListFieldName(listField_, listFieldIndex_); }

void TFlatDBLookupListBox::SetKeyValue(const Variant& value) {
  keyValue_ = value;
  Invalidate();
}

void TFlatDBLookupListBox::SetRowCount(int32_t rows) {
  listLink_.SetBufferCount(std::max(rows, 1));
  SetBounds(Left(), Top(), Width(), RowCount() * ItemHeight() + 2 * kListInset);
}

int32_t TFlatDBLookupListBox::ItemHeight() const { return FrameTextHeight(); }

TColor TFlatDBLookupListBox::FrameColor() const {
  TWinControl* parent = Parent();
  if (parent && parent->Color() == clBtnFace && !HasBackgroundOwner(const_cast<TFlatDBLookupListBox*>(this)))
    return clBtnShadow;
  return kFrameColor;
}

void TFlatDBLookupListBox::FieldChanged() {
  TField* field = dataLink_.Field();
  SetKeyValue(field ? field->AsVariant() : Variant::Null());
}

void TFlatDBLookupListBox::SelectCurrent() {
  TDataSet* list = ListDataSet();
  if (!list || list->IsEmpty()) return;
  Variant key = list->FieldByName(keyField_).AsVariant();
  SetKeyValue(key);
  if (TField* field = dataLink_.Field(); field && !readOnly_ && dataLink_.Edit()) field->SetAsVariant(key);
}

void TFlatDBLookupListBox::WndProc(TMessage& message) {
  if (message.Msg == CM_GETDATALINK) {
    message.Result = reinterpret_cast<intptr_t>(&dataLink_);
    return;
  }
  TCustomControl::WndProc(message);
}

void TFlatDBLookupListBox::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush = {FrameColor(), TBrushStyle::bsSolid};
  canvas.FrameRect(client);
  const TRect inside{client.Left + kListInset, client.Top + kListInset, client.Right - kListInset,
                     client.Bottom - kListInset};
  canvas.Handle()->SaveDC();
  canvas.Handle()->IntersectClipRect(inside);
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(inside);
  PaintRows(canvas, inside);
  canvas.Handle()->RestoreDC();
}

void TFlatDBLookupListBox::PaintRows(TCanvas& canvas, const TRect& inside) {
  TDataSet* list = ListDataSet();
  TField* shown = list ? list->FindField(ShownListField()) : nullptr;
  TField* key = list ? list->FindField(keyField_) : nullptr;
  if (!shown || !key) return;
  const int32_t rows = std::min(list->BufferedRecords(), listLink_.BufferCount());
  const int32_t active = listLink_.ActiveRecord();
  for (int32_t row = 0; row < rows; ++row) {
    listLink_.SetActiveRecord(row);
    const bool selected = !keyValue_.IsNull() && key->AsVariant() == keyValue_;
    TRect line{inside.Left, inside.Top + row * ItemHeight(), inside.Right, inside.Top + (row + 1) * ItemHeight()};
    canvas.Brush = {selected ? clHighlight : Color(), TBrushStyle::bsSolid};
    canvas.Font.Color = selected ? clHighlightText : clWindowText;
    canvas.TextRect(line, line.Left + 2, line.Top, shown->AsString());
  }
  listLink_.SetActiveRecord(active);
}

void TFlatDBLookupListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  TDataSet* list = ListDataSet();
  if (button != TMouseButton::mbLeft || !list) return;
  const int32_t row = (y - kListInset) / ItemHeight();
  if (y < kListInset || row >= std::min(list->BufferedRecords(), listLink_.BufferCount())) return;
  list->MoveBy(row - listLink_.ActiveRecord());
  SelectCurrent();
}

void TFlatDBLookupListBox::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  TDataSet* list = ListDataSet();
  if (!list || (key != VK_UP && key != VK_DOWN)) return;
  list->MoveBy(key == VK_UP ? -1 : 1);
  SelectCurrent();
  key = 0;
}

TFlatDBPopupDataList::TFlatDBPopupDataList() {
  SetVisible(false);
  SetTabStop(false);
  SetExStyle(ExStyle() | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
}

void TFlatDBPopupDataList::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSEACTIVATE) {
    message.Result = MA_NOACTIVATE;
    return;
  }
  TFlatDBLookupListBox::WndProc(message);
}

}  // namespace kuv
