/*
 * Paints the rows buffered by the list's data link and turns clicks and arrow keys into a move of
 * the list data set, followed by a choice of the key at its new record. Painting steps the link's
 * active record through the buffer to read each row, then puts it back. Painting and mouse hits
 * share the same inset and row height, so a change to one layout must be made in the other.
 */
#include "client/frameeditors/flat_db_lookup_list_box.h"

#include <algorithm>

#include "client/frameeditors/frame_unit.h"
#include "client/ui/parent_background.h"
#include "platform/data/field.h"

namespace kuv {

namespace {

constexpr int32_t kListInset = 2;

}  // namespace

void TFlatDBLookupListBox::SetRowCount(int32_t rows) {
  // A count of 0 or less becomes 1. The height uses the count read back from the link: 3 rows of
  // 13 pixels give 3 * 13 + 4 = 43.
  ListLink().SetBufferCount(std::max(rows, 1));
  SetBounds(Left(), Top(), Width(), RowCount() * ItemHeight() + 2 * kListInset);
}

int32_t TFlatDBLookupListBox::ItemHeight() const { return FrameTextHeight(); }

TColor TFlatDBLookupListBox::FrameColor() {
  TWinControl* parent = Parent();
  if (parent && parent->Color() == clBtnFace && !HasBackgroundOwner(this))
    return clBtnShadow;
  return kFrameColor;
}

void TFlatDBLookupListBox::SelectCurrent() {
  TDataSet* list = ListDataSet();
  if (list && !list->IsEmpty()) SelectKeyValue(list->FieldByName(KeyField()).AsVariant());
}

void TFlatDBLookupListBox::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush = {FrameColor(), TBrushStyle::bsSolid};
  canvas.FrameRect(client);
  const TRect inside{client.Left + kListInset, client.Top + kListInset, client.Right - kListInset,
                     client.Bottom - kListInset};
  canvas.Handle()->SaveDC();
  // Clipping keeps long texts and a partly fitting last row off the frame; RestoreDC lifts it
  // again.
  canvas.Handle()->IntersectClipRect(inside);
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect(inside);
  PaintRows(canvas, inside);
  canvas.Handle()->RestoreDC();
}

void TFlatDBLookupListBox::PaintRows(TCanvas& canvas, const TRect& inside) {
  TDataSet* list = ListDataSet();
  TField* shown = list ? list->FindField(ShownListField()) : nullptr;
  TField* key = list ? list->FindField(KeyField()) : nullptr;
  if (!shown || !key) return;
  const int32_t rows = std::min(list->BufferedRecords(), ListLink().BufferCount());
  const int32_t active = ListLink().ActiveRecord();
  for (int32_t row = 0; row < rows; ++row) {
    // Makes both fields read this buffered row without moving the data set itself.
    ListLink().SetActiveRecord(row);
    // With a null KeyValue no row is highlighted, not even one whose own key is null.
    const bool selected = !KeyValue().IsNull() && key->AsVariant() == KeyValue();
    TRect line{inside.Left, inside.Top + row * ItemHeight(), inside.Right, inside.Top + (row + 1) * ItemHeight()};
    canvas.Brush = {selected ? clHighlight : Color(), TBrushStyle::bsSolid};
    canvas.Font.Color = selected ? clHighlightText : clWindowText;
    canvas.TextRect(line, line.Left + 2, line.Top, shown->AsString());
  }
  ListLink().SetActiveRecord(active);
}

void TFlatDBLookupListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TDBLookupControl::MouseDown(button, shift, x, y);
  TDataSet* list = ListDataSet();
  if (button != TMouseButton::mbLeft || !list) return;
  const int32_t row = (y - kListInset) / ItemHeight();
  // The test on y is needed because division rounds toward zero: y = 1 gives (1 - 2) / 13 = 0,
  // which would pass for the first row.
  if (y < kListInset || row >= std::min(list->BufferedRecords(), ListLink().BufferCount())) return;
  // MoveBy takes a distance: a click on row 4 with row 1 active moves by 3.
  list->MoveBy(row - ListLink().ActiveRecord());
  SelectCurrent();
}

void TFlatDBLookupListBox::KeyDown(uint16_t& key, TShiftState shift) {
  TDBLookupControl::KeyDown(key, shift);
  TDataSet* list = ListDataSet();
  if (!list || (key != VK_UP && key != VK_DOWN)) return;
  list->MoveBy(key == VK_UP ? -1 : 1);
  SelectCurrent();
  // Zero marks the key as handled.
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
  TDBLookupControl::WndProc(message);
}

}  // namespace kuv
