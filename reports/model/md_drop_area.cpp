/*
 * Lays the items of one list out as chips, paints them, and acts as both source and target of
 * drags. UpdateItems measures the captions and stores the rectangles that hit testing, painting
 * and the start of a drag share, so it has to run after a change of list, font or width. A press
 * selects a chip and arms a drag, and the selected chip is what GetDragInfo hands out. A drop
 * repeats the acceptance test of DragOver, inserts the item, and tells a foreign source through
 * EndDrag to give its own up.
 */
#include "reports/model/md_drop_area.h"

#include <algorithm>

#include "client/ui/draw_helpers.h"
#include "platform/core/exception.h"
#include "reports/model/md_images.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

// With text 13 high, images 16 wide and a client width of 120, captions of 30 give chips 52 wide:
// the second ends at 106, the third would end at 158, past 118, so it starts again at x 2, y 22.
// No captions leave the minimum height and a WidestChip of 0.
TDropChipLayout LayoutDropChips(const std::vector<int32_t>& captionWidths, int32_t textHeight, int32_t imageWidth,
                                int32_t clientWidth) {
  TDropChipLayout layout;
  layout.NeededHeight = textHeight + 11;
  const int32_t chipHeight = textHeight + 7;
  int32_t x = 2, y = 2;
  for (const int32_t captionWidth : captionWidths) {
    const int32_t width = captionWidth + imageWidth + 6;
    if (x > 2 && x + width > clientWidth - 2) {  // the first chip of a line never wraps
      x = 2;
      y += chipHeight;
    }
    layout.Rects.push_back({x, y, x + width, y + chipHeight});
    x += width;
    layout.WidestChip = std::max(layout.WidestChip, width);
    layout.NeededHeight = std::max(layout.NeededHeight, y + chipHeight + 2);
  }
  return layout;
}

// Kinds 3 and 4 map to 7 and 6, out of step with the rest. On -1 PaintItems draws no image but
// keeps its space, as the layout adds the image width to each chip.
int32_t DropChipImage(uint8_t exprKind) {
  switch (exprKind) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 7;
    case 4: return 6;
    case 5:
    case 6: return 8;
    default: return -1;
  }
}

bool DropAreaAccepts(int32_t acceptedKind, uint8_t kind, const std::string& name) {
  if (acceptedKind == dakMeasures) return kind == 2 && name != "measures";
  return kind == 1 || name == "measures";
}

TMDDropArea::TMDDropArea() { SetBounds(0, 0, 100, 22); }

void TMDDropArea::SetList(TMDDataItemList* list) {
  list_ = list;
  itemIndex_ = hotIndex_ = -1;
  if (list_) UpdateItems();  // none: an owner lets its lists go
}

void TMDDropArea::SetAutoSize(bool value) {
  autoSize_ = value;
  UpdateItems();
}

int32_t TMDDropArea::TextHeight() const {
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font = Font();
  return canvas.TextHeight("Ag");
}

void TMDDropArea::UpdateItems() {
  std::vector<int32_t> widths;
  if (list_) {
    TCanvas canvas(&SharedMeasureDC());
    canvas.Font = Font();
    for (int i = 0; i < list_->Count(); ++i) widths.push_back(canvas.TextWidth(list_->Item(i)->GetCaption()));
  }
  layout_ = LayoutDropChips(widths, TextHeight(), GetMDOImages().MDOImageList.Width(), ClientRect().Width());
  // SetBounds can lead back here through BoundsChanged, and sizing_ breaks that loop. The width
  // only grows to fit the widest chip, while the height follows the layout both ways.
  if (autoSize_ && !sizing_) {
    sizing_ = true;
    SetBounds(Left(), Top(), std::max(Width(), layout_.WidestChip), layout_.NeededHeight);
    sizing_ = false;
  }
  Invalidate();
}

void TMDDropArea::BoundsChanged() {
  TCustomControl::BoundsChanged();
  if (!sizing_) UpdateItems();
}

// Right and bottom edges are exclusive: with chips from 2 to 54 and 54 to 106, x 54 belongs to the
// second.
int32_t TMDDropArea::ItemAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < layout_.Rects.size(); ++i) {
    const TRect& r = layout_.Rects[i];
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

void TMDDropArea::SetItemIndex(int32_t index) {
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Invalidate();
  SelectionChanged();
}

void TMDDropArea::SelectionChanged() {
  if (OnSelectionChanged) OnSelectionChanged(this);
}

void TMDDropArea::SetHotIndex(int32_t index) {
  if (index == hotIndex_) return;
  hotIndex_ = index;
  Invalidate();
}

MDModel::TMDUniverse* TMDDropArea::GetUniverse() { throw Exception("Universe not assigned"); }

// The index argument is ignored; the selected chip answers. Its expression travels as the info's
// name, which is where DropAreaAccepts and DropItem look for it.
IntfPtr<IMDOInfo> TMDDropArea::GetDragInfo(int32_t) {
  if (!list_ || itemIndex_ < 0 || itemIndex_ >= list_->Count()) return {};
  TMDCustomDataItem& item = *list_->Item(itemIndex_);
  return NewMDOInfo(item.GetExprInfo().Kind, item.GetExpression(), item.GetCaption());
}

void TMDDropArea::EndDrag(const std::string& expression, bool moved) {
  if (moved && list_) list_->RemoveByExpression(expression);
  // With two items and the second selected, removing either leaves index 1 against a count of 1,
  // so the selection is cleared, without an event.
  if (!list_ || itemIndex_ >= list_->Count()) itemIndex_ = -1;
  UpdateItems();
}

void TMDDropArea::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  accept = false;
  IntfPtr<IMDDataItemDragSource> dragSource;
  if (state != TDragState::dsDragLeave && list_ && HasDataItemDragInfo(source, dragSource, true)) {
    const IntfPtr<IMDOInfo> info = dragSource->GetDragInfo(0);
    accept = DropAreaAccepts(AcceptedKind, info->GetKind(), info->GetName());
  }
  const TPoint point = ScreenToClient({x, y});
  SetHotIndex(accept ? ItemAt(point.X, point.Y) : -1);
}

void TMDDropArea::DragDrop(IInterface* source, int32_t x, int32_t y) {
  IntfPtr<IMDDataItemDragSource> dragSource;
  SetHotIndex(-1);
  if (!list_ || !HasDataItemDragInfo(source, dragSource, true)) return;
  const IntfPtr<IMDOInfo> info = dragSource->GetDragInfo(0);
  // The kind is tested apart from DropAreaAccepts because a dimension area takes the name
  // "measures" whatever its kind, even 0.
  const uint8_t kind = info->GetKind();
  // What the drag-over refused is refused here too, whatever sent the drop.
  if ((kind != 1 && kind != 2) || !DropAreaAccepts(AcceptedKind, kind, info->GetName())) return;
  const TPoint point = ScreenToClient({x, y});
  DropItem(*dragSource, *info, ItemAt(point.X, point.Y));
  UpdateItems();
}

void TMDDropArea::DropItem(IMDDataItemDragSource& source, IMDOInfo& info, int32_t index) {
  // Fetched before the list is touched: the base GetUniverse raises, and the list then stays as it
  // was.
  MDModel::TMDUniverse* universe = GetUniverse();
  const bool own = &source == static_cast<IMDDataItemDragSource*>(this);
  const std::string expression = info.GetName();
  list_->BeginUpdate();
  try {
    // An own chip is deleted first, and index then applies to the shortened list. Moving chip 0 of
    // a, b, c onto chip 2 leaves b, c and inserts at 2, after c; moving chip 2 onto chip 0 inserts
    // before a.
    if (own && itemIndex_ >= 0) {
      SelectionChanged();
      list_->Delete(itemIndex_);
    }
    if (index > list_->Count()) index = -1;
    TMDCustomDataItem* item = index < 0 ? list_->AddNew() : list_->InsertNew(index);
    item->SetExpression(expression);
    CheckDataItemExpression(static_cast<IMDDataItem*>(item), universe);
    // Set after the check, so a caption carried by the drag prevails over one the check has filled
    // in.
    if (!info.GetCaption().empty()) item->SetCaption(info.GetCaption());
    if (own || itemIndex_ < 0) itemIndex_ = list_->IndexOf(item);
    SelectionChanged();
  } catch (...) {
    list_->EndUpdate();
    throw;
  }
  list_->EndUpdate();
  // An own move must not end this way: EndDrag removes by expression and would find the item just
  // inserted.
  if (!own) source.EndDrag(expression, true);
}

void TMDDropArea::WndProc(TMessage& message) {
  if (DispatchDragMessage(*this, *this, message)) return;
  TCustomControl::WndProc(message);
}

void TMDDropArea::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // Selecting comes before arming, since GetDragInfo reports the selected chip. A press beside the
  // chips clears the selection.
  SetItemIndex(ItemAt(x, y));
  if (itemIndex_ >= 0) drag_.Press(*this, layout_.Rects[itemIndex_], x, y);
}

void TMDDropArea::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  if (drag_.Armed()) drag_.Move(*this, x, y);
}

void TMDDropArea::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (drag_.Armed()) drag_.Release(*this, x, y);
}

void TMDDropArea::DoEnter() {
  if (itemIndex_ >= 0) SelectionChanged();
}

void PaintHatchBand(TCanvas& canvas, const TRect& rect) {
  const int32_t w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  // The pattern is built for the whole rectangle and each strip is copied from its own place in
  // it, so the hatch runs on around the corners. At 100 by 22 the side strips span y 2 to 20.
  const auto hatch = MakeHatch(w, h, clBtnShadow, clWhite);
  for (const TRect& band : {TRect{0, 0, w, 2}, TRect{0, h - 2, w, h}, TRect{0, 2, 2, h - 2}, TRect{w - 2, 2, w, h - 2}})
    canvas.Handle()->CopyRect(*hatch, band, {rect.Left + band.Left, rect.Top + band.Top});
}

void PaintHatchedFrame(TCanvas& canvas, const TRect& rect) {
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clWindow;
  canvas.FillRect({rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2});
  PaintHatchBand(canvas, rect);
}

void TMDDropArea::PaintItems(TCanvas& canvas) {
  if (!list_) return;
  TCustomImageList& images = GetMDOImages().MDOImageList;
  canvas.Font = Font();
  // The list may have changed since the last UpdateItems, so the smaller count keeps both lookups
  // in range.
  const int32_t count = std::min<int32_t>(list_->Count(), static_cast<int32_t>(layout_.Rects.size()));
  for (int32_t i = 0; i < count; ++i) {
    const TRect& r = layout_.Rects[i];
    TMDCustomDataItem& item = *list_->Item(i);
    const bool selected = i == itemIndex_;
    canvas.Pen.Color = clBtnShadow;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = selected ? LightenColor(clHighlight, 90) : clBtnFace;
    canvas.Rectangle(r);
    if (const int32_t image = DropChipImage(item.GetExprInfo().Kind); image >= 0)
      images.Draw(*canvas.Handle(), r.Left + 2, r.Top + (r.Height() - images.Height()) / 2, image);
    canvas.Font.Color = selected ? clWindowText : clBtnText;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(r.Left + images.Width() + 4, r.Top + 3, item.GetCaption());
    if (i == hotIndex_) {  // FrameRect draws with the brush
      canvas.Brush.Style = TBrushStyle::bsSolid;
      canvas.Brush.Color = clHighlight;
      canvas.FrameRect(r);
      canvas.FrameRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
    }
  }
}

void TMDDropArea::Paint() {
  TCanvas& canvas = Canvas();
  PaintHatchedFrame(canvas, ClientRect());
  canvas.Font = Font();
  canvas.Font.Color = clSilver;
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect text = ClientRect();
  canvas.DrawText(Caption, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  PaintItems(canvas);
}

}  // namespace kuv::Reports
