// The table's design-time editing: drop targets, drops and moves of items
// between the areas, resizing of columns and rows by their edges, and the
// sparkline drop area of the current cell.
#include <algorithm>

#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/message_queue.h"
#include "platform/text/ansi_case.h"
#include "reports/items/tables/md_sparkline_drop_area.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_images.h"
#include "reports/model/md_item_border.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

// An edge can be grabbed from both sides: the last 4 pixels of its own cell and the first 4 of the
// next one, so a cell of 8 pixels or less has no middle left for selecting or dragging.
constexpr int32_t kEdge = 4;  // pixels from an edge that resize

bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A copy of an item (its class, stored form and checked information) put
// into another list at index: the lists' items belong to the list that made them.
void CopyItemInto(TMDCustomDataItem& item, TMDDataItemList& list, int32_t index) {
  MDModel::TxpObjModelEx xml;
  const TXmlElement element = xml.NewDocument("item");
  item.SaveToXML(element);
  // The copy has to be in the list before it loads, because only the receiving list can create an
  // item that belongs to it.
  TMDCustomDataItem* copy = list.InsertNewOfClass(index, item.ItemClassName());
  copy->LoadFromXML(element);
  copy->SetExprInfo(item.GetExprInfo());
}

}  // namespace

// Turns a client point into the area, item and side a drop would use. The cell under the pointer
// gives a first answer, split at its middle: with Left 100 and width 80, x 139 is before and x 140
// is after. The rules at the end then redirect targets that do not suit a measure or a dimension.
TMDTableDropTarget TMDTableLayout::DropTargetAt(int32_t x, int32_t y, bool measure) const {
  if (GetAreaList(acCols).Count() == 0) return {measure ? acData : acCols, -1, dsAfter};
  TMDTableDropTarget target{acNone, -1, dsAfter};
  const TGridCoord cell = MouseCoord(x, y);
  if (cell.X >= 0 && cell.Y >= 0) {
    const TMDCellInfo info = GetCellInfo(cell.X, cell.Y, 0);
    const TRect r = CellRect(cell.X, cell.Y);
    target.Area = info.Area;
    target.Index = info.Index;
    if (info.Area == acRows || info.Area == acData)
      target.Side = y < r.Top + r.Height() / 2 ? dsAbove : dsBelow;
    else
      target.Side = x < r.Left + r.Width() / 2 ? dsBefore : dsAfter;
  }
  const auto last = [this](int32_t code) { return GetAreaList(code).Count() - 1; };
  // A dimension cannot land among measures or outside the areas, so it goes to the rows; with no
  // rows yet the index is -1.
  if (!measure && (target.Area == acNone || target.Area == acData || target.Area == acDataCols))
    return {acRows, last(acRows), dsAbove};
  // This test must precede the next one, which would also match the cols area and send the measure
  // to the data instead.
  if (measure && target.Area == acCols) return {acDataCols, last(acDataCols), dsAfter};
  if (measure && target.Area != acData && target.Area != acDataCols) return {acData, last(acData), dsBelow};
  return target;
}

// Drops.

void TMDTableLayout::InvalidateDropTarget() {
  if (!dropTarget_) return;
  // An index of -1 means the area is empty; it is raised to 0 to get a cell. PaintDropMark
  // computes the cell the same way, so the cell invalidated is the one that carries the mark.
  const TPoint cell = GetItemReferenceCell(dropTarget_->Area, std::max(0, dropTarget_->Index));
  InvalidateCell(cell.X, cell.Y);
}

// Invalidates the cell of the old target and then that of the new one, so the old mark is erased
// and the new one drawn. An unchanged target returns early, which spares repainting on each mouse
// move within the same half of a cell.
void TMDTableLayout::SetDropTarget(const std::optional<TMDTableDropTarget>& target) {
  if (target == dropTarget_) return;
  InvalidateDropTarget();
  dropTarget_ = target;
  InvalidateDropTarget();
}

// DrawCell calls this for each cell it paints; only the target's reference cell gets past the
// comparison and draws the mark.
void TMDTableLayout::PaintDropMark(int32_t col, int32_t row, const TRect& rect) {
  if (!dropTarget_) return;
  const TPoint cell = GetItemReferenceCell(dropTarget_->Area, std::max(0, dropTarget_->Index));
  if (cell.X != col || cell.Y != row) return;
  TCustomImageList& marks = GetMDOImages().DropImages;
  const int32_t top = rect.Top + 1, right = rect.Right - marks.Width(), bottom = rect.Bottom - marks.Height();
  // By side (before, after, above, below): where the mark goes; the side is also its image.
  const TPoint places[] = {{rect.Left, top}, {right, top}, {rect.Left, top}, {rect.Left, bottom}};
  const TPoint at = places[dropTarget_->Side];
  marks.Draw(*Canvas().Handle(), at.X, at.Y, dropTarget_->Side);
}


void TMDTableLayout::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  accept = false;
  const TPoint point = ScreenToClient({x, y});
  IntfPtr<IMDDataItemDragSource> dragSource;
  if (state == TDragState::dsDragLeave || !HasDataItemDragInfo(source, dragSource, true)) {
    SetDropTarget(std::nullopt);
    // A drag can leave while the pointer is still within the client area, for instance onto a
    // window lying over the grid; the sparkline area then stays open so that it can be reached.
    if (!Inside(ClientRect(), point.X, point.Y)) HideSparklineArea();
    return;
  }
  accept = true;
  SetDropTarget(DropTargetAt(point.X, point.Y, IsTableMeasureKind(dragSource->GetDragInfo(0)->GetKind())));
  const TGridCoord cell = MouseCoord(point.X, point.Y);
  if (cell.X >= 0 && cell.Y >= 0) ShowSparklineArea(cell.X, cell.Y);
}

// Appends copies of one area's items to another and empties the first. The dragged item is tracked
// as X = area code, Y = index.
void TMDTableLayout::MoveAllItems(int32_t fromCode, int32_t toCode, std::optional<TPoint>& dragged) {
  TMDTableLayoutListEx &from = GetAreaList(fromCode), &to = GetAreaList(toCode);
  // Must run before the copying, while Count() is still the old length: with 2 items already in
  // the receiving area, dragged item 1 becomes item 3 there.
  if (dragged && dragged->X == fromCode) dragged = TPoint{toCode, to.Count() + dragged->Y};
  for (int32_t i = 0; i < from.Count(); ++i) CopyItemInto(*from.Item(i), to, to.Count());
  from.Clear();
}

// Runs before the dropped item is added or moved, since both tests look at the row count as it was
// before the drop. It may relocate the dragged item, so the caller must use the updated position
// afterwards.
void TMDTableLayout::PrepareAreasForDrop(int32_t targetArea, const std::string& expression,
                                         std::optional<TPoint>& dragged) {
  TMDTableLayoutListEx& rows = GetAreaList(acRows);
  // The first row dimension makes a cross table, whose measures are data;
  // taking its only one away makes a list table again.
  if (targetArea == acRows && rows.Count() == 0)
    MoveAllItems(acDataCols, acData, dragged);
  else if (targetArea != acRows && rows.Count() == 1 && SameTextAscii(rows.Item(0)->GetExpression(), expression))
    MoveAllItems(acData, acDataCols, dragged);
}

// Moves by inserting a copy and then deleting the original, so within one list the indexes shift
// twice. Moving item 3 to 1 puts the copy at 1 and pushes the original to 4, which is deleted.
// Moving item 0 to 2 puts the copy at 2, and deleting 0 brings it back to 1, the index that gets
// the focus.
void TMDTableLayout::MoveItem(TPoint from, const TMDTableDropTarget& target) {
  TMDTableLayoutListEx &source = GetAreaList(from.X), &area = GetAreaList(target.Area);
  const int32_t at = std::clamp(target.DropIndex(), 0, area.Count());
  CopyItemInto(*source.Item(from.Y), area, at);
  const bool same = &source == &area;
  const int32_t old = same && from.Y >= at ? from.Y + 1 : from.Y;
  source.Delete(old);
  Relayout(true);
  const TPoint cell = GetItemReferenceCell(target.Area, same && old < at ? at - 1 : at);
  FocusCell(cell.X, cell.Y, true);
}

// Handles two kinds of drop: an item dragged from this same table is moved, while one from another
// source is added by its expression and caption. The target is worked out before
// PrepareAreasForDrop shifts any items.
void TMDTableLayout::DragDrop(IInterface* source, int32_t x, int32_t y) {
  IntfPtr<IMDDataItemDragSource> dragSource;
  // Cleared before the source is checked, so the mark disappears even when the drop is refused.
  SetDropTarget(std::nullopt);
  if (!HasDataItemDragInfo(source, dragSource, true)) return;
  // Holds a reference to the table, so it stays alive until the end of the method whatever the
  // calls below release.
  const IntfPtr<IMDDataArea> guard(static_cast<IMDDataArea*>(this));
  const IntfPtr<IMDOInfo> info = dragSource->GetDragInfo(0);
  const std::string expression = info->GetName();
  const TPoint point = ScreenToClient({x, y});
  const TMDTableDropTarget target = DropTargetAt(point.X, point.Y, IsTableMeasureKind(info->GetKind()));
  // Both sides are compared as the same interface type, because the address of a base can differ
  // from that of the whole object.
  const bool own = dragSource.get() == static_cast<IMDDataItemDragSource*>(this);
  std::optional<TPoint> dragged;
  if (TMDTableLayoutItem* item = own ? GetSelectedLayoutItem() : nullptr)
    if (const auto* area = dynamic_cast<TMDTableLayoutListEx*>(item->Owner()))
      dragged = TPoint{area->Code(), item->IndexInList()};
  PrepareAreasForDrop(target.Area, expression, dragged);
  if (own) {
    if (dragged) MoveItem(*dragged, target);
  } else {
    AddItem(expression, info->GetCaption(), target.Area, target.DropIndex());
    if (TMDPageLayout* page = GetPage()) page->NotifyItemChange(*page, this);
    // Tells the foreign source that the drag ended with the item taken; the table's own move needs
    // no such call.
    dragSource->EndDrag(expression, true);
  }
  UpdateRowHeights();
  UpdateColWidths();
  Invalidate();
}

// Resizing.

std::optional<TMDTableSizing> TMDTableLayout::SizingAt(int32_t x, int32_t y) const {
  const TGridCoord cell = MouseCoord(x, y);
  if (cell.X < 0 || cell.Y < 0) return std::nullopt;
  const TRect r = CellRect(cell.X, cell.Y);
  // The first pixels of a cell count as the edge of the column before it. With Left 100 and Right
  // 180, x 100 to 103 resizes the previous column and x 176 to 179 this one. Columns are tested
  // before rows, so in a corner the column wins.
  if (x - r.Left < kEdge && cell.X > 0) return TMDTableSizing{true, cell.X - 1};
  if (r.Right - x <= kEdge) return TMDTableSizing{true, cell.X};
  if (y - r.Top < kEdge && cell.Y > 0) return TMDTableSizing{false, cell.Y - 1};
  if (r.Bottom - y <= kEdge) return TMDTableSizing{false, cell.Y};
  return std::nullopt;
}

// The client position of the dragged edge, an x for a column and a y for a row, or nothing when no
// resize is going on.
std::optional<int32_t> TMDTableLayout::ResizeLine() const {
  if (!sizing_) return std::nullopt;
  return sizingPointer_ + sizingOffset_;
}

void TMDTableLayout::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const IntfPtr<IMDDataArea> guard(static_cast<IMDDataArea*>(this));
  if (OnItemBorder(*this, x)) return PassMouseToPage(*this, GetPage(), WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  selectedBreak_ = nullptr;
  if (button == TMouseButton::mbLeft) {
    if (const std::optional<TMDTableSizing> sizing = SizingAt(x, y)) {
      // The rectangle is that of the line being resized, which may be the one before the cell
      // under the pointer.
      const TRect r =
          sizing->Column ? CellRect(sizing->Index, MouseCoord(x, y).Y) : CellRect(MouseCoord(x, y).X, sizing->Index);
      sizing_ = sizing;
      sizingPointer_ = sizing->Column ? x : y;
      // The distance from pointer to edge, kept so that the edge does not jump to the pointer.
      // Pressing at 177 for an edge at 180 gives 3; a press past the edge gives a negative offset.
      sizingOffset_ = (sizing->Column ? r.Right : r.Bottom) - sizingPointer_;
      // With the capture, the moves and the release still arrive when the pointer leaves the
      // table. Returning here keeps the press from also selecting a cell or arming a drag.
      SetCaptureControl(this);
      return;
    }
  }
  TCustomGrid::MouseDown(button, shift, x, y);
  // Comes after the grid's own handling because Col() and Row() must already name the pressed
  // cell.
  if (button == TMouseButton::mbLeft) drag_.Press(*this, CellRect(Col(), Row()), x, y);
}

void TMDTableLayout::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  // Only the pointer position is followed during a resize; the new size is applied in MouseUp.
  if (sizing_) {
    sizingPointer_ = sizing_->Column ? x : y;
    return;
  }
  const std::optional<TMDTableSizing> sizing = SizingAt(x, y);
  SetCursor((OnItemBorder(*this, x) || (sizing && sizing->Column)) ? crHSplit : (sizing ? crVSplit : crDefault));
  if (drag_.Armed()) return drag_.Move(*this, x, y);
  TCustomGrid::MouseMove(shift, x, y);
}

void TMDTableLayout::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (sizing_) {
    // Copied and cleared first, so code run by the capture change or the resize no longer sees a
    // resize in progress.
    const TMDTableSizing sizing = *sizing_;
    sizing_.reset();
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
    if (sizing.Column) {
      // The size runs from the line's start to the released edge: Left 100, offset 3 and a release
      // at x 200 give a width of 103. Dragging past the start gives 0, not a negative size.
      ResizeColumn(sizing.Index, std::max(0, x + sizingOffset_ - CellRect(sizing.Index, TopRow()).Left));
    } else {
      ResizeRow(sizing.Index, std::max(0, y + sizingOffset_ - CellRect(LeftCol(), sizing.Index).Top));
    }
    return;
  }
  if (drag_.Armed()) drag_.Release(*this, x, y);
  TCustomGrid::MouseUp(button, shift, x, y);
}

// The page sees the key first and can consume it by setting it to 0, in which case the grid does
// not get it.
void TMDTableLayout::KeyDown(uint16_t& key, TShiftState shift) {
  if (TMDPageLayout* page = GetPage()) page->PageKeyDown(key, shift);
  if (key) TCustomGrid::KeyDown(key, shift);
}

// Selection and the sparkline drop area.

void TMDTableLayout::CellSelected() {
  // Posted, not handled at once, so WndProc reacts after the current message has finished.
  if (HandleAllocated()) PostMessage(Handle(), MD_TABLE_CELL_SELECTED, 0, 0);
}

void TMDTableLayout::WndProc(TMessage& message) {
  if (DispatchDragMessage(*this, *this, message)) return;
  if (message.Msg == MD_TABLE_CELL_SELECTED) {
    const IntfPtr<IMDDataItem> selected(GetSelectedLayoutItem());
    // The page is told only when the selected item differs from the last one seen, but the
    // sparkline area is updated each time, since another cell may show the same item.
    if (selected.get() != selectedObject_.get()) AnnounceToPage(1);
    ShowSparklineArea(Col(), Row());
    selectedObject_ = selected;
    return;
  }
  TCustomGrid::WndProc(message);
}

void TMDTableLayout::DoExit() {
  // The whole row is repainted because the title text is drawn across all columns with the last
  // cell; repainting one cell would leave a gap in it.
  if (HasTitle() && Row() == 0) InvalidateRow(0);
  HideSparklineArea();
}

// Passes a selection made in the sparkline area on to the page, but only while this table is the
// page's selected item.
void TMDTableLayout::SparklineSelected() {
  TMDPageLayout* page = GetPage();
  if (!page || page->GetSelectedItem().get() != static_cast<IMDPageItem*>(this)) return;
  sparklineArea_->SetHasSelection(true);
  AnnounceToPage(1);
}

// Shows the drop area at a sparkline cell and hides it for other cells. The area is kept while the
// item stays the same and rebuilt when the item changes.
void TMDTableLayout::ShowSparklineArea(int32_t col, int32_t row) {
  auto* item = dynamic_cast<TMDTableLayoutSparklineItem*>(CellItem(GetCellInfo(col, row, 0)));
  if (!item) return HideSparklineArea();
  TMDPageLayout* page = GetPage();
  if (!page || !page->Parent()) return;
  if (!sparklineArea_ || sparklineObject_.get() != static_cast<IMDDataItem*>(item)) {
    // The old area is destroyed while sparklineObject_ still holds its item, because the area was
    // built on a reference to that item.
    sparklineArea_.reset();
    sparklineObject_ = IntfPtr<IMDDataItem>(item);
    sparklineArea_ = std::make_unique<TMDSparklineDropArea>(*this, *item);
    // Hidden until SetPosition has run, so it does not appear first in the wrong place.
    sparklineArea_->SetVisible(false);
    sparklineArea_->SetParent(page->Parent());
    sparklineArea_->OnSelectionChanged = [this](TControl*) { SparklineSelected(); };
  }
  const TRect cell = CellRect(col, row);
  const TPoint at = ClientToScreen({cell.Left, cell.Top});
  sparklineArea_->SetPosition(at.X, at.Y, cell.Height(), cell.Width());
  sparklineArea_->ShowArea();
}

// The area is only hidden, not destroyed, so showing it again for the same item can reuse it.
void TMDTableLayout::HideSparklineArea() {
  if (sparklineArea_) sparklineArea_->HideArea();
}

}  // namespace kuv::Reports
