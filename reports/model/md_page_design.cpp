// The page's design-time editing: resizing rows and columns by their
// borders, selecting cells, the drop zones of new items, fields and moved
// items, docking, and the painting of the body-table grid.
#include <algorithm>

#include "platform/core/exception.h"
#include "reports/model/md_body_col.h"
#include "reports/model/md_page_geometry.h"
#include "reports/model/md_page_layout.h"
#include "reports/model/md_page_selector.h"
#include "reports/model/md_round.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// Left and top belong to the rectangle, right and bottom do not. Of two cells at 0 to 100 and 100
// to 200, x = 100 lies in the second alone.
bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A negative amount shrinks the rectangle.
TRect Grown(const TRect& r, int32_t by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

// Checks no index; callers pass a row and a column that the table has.
IntfPtr<IMDBodyCol> CellOf(IMDBodyTable& table, int32_t row, int32_t col) { return table.GetRow(row)->GetCol(col); }

}  // namespace

// Finds the border under the mouse and leaves the result in resizeMode_, resizeTable_, resizeRow_
// and resizeCol_. The mode stays rmNone when there is nothing to resize at the point.
void TMDPageLayout::FindCellBorder(int32_t x, int32_t y) {
  resizeMode_ = rmNone;
  resizeTable_.reset();
  const int32_t grip = GetGripWidth();
  // The lambda receives itself as a parameter so that it can descend into nested tables.
  const auto search = [&](auto& self, IMDBodyTable& table) -> bool {
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
      const IntfPtr<IMDBodyRow> row = table.GetRow(r);
      for (int32_t c = 0; c < row->GetColCount(); ++c) {
        const IntfPtr<IMDBodyCol> cell = row->GetCol(c);
        const TRect rect = MDRectToRect(*cell->GetBounds());
        if (!Inside(rect, x, y)) continue;
        // With a grip of 3, a cell from 0 to 100 has its left grip at 0 to 2 and its right grip at
        // 97 to 99.
        const bool left = x < rect.Left + grip, right = x >= rect.Right - grip;
        // A nested table is searched first, but not from the left and right grips of its cell:
        // there the outer column border wins. If nothing is found inside, the outer cell's top and
        // bottom grips still get their turn.
        if (const IntfPtr<IMDBodyTable> nested = cell->GetNestedTable(); nested && !left && !right)
          if (self(self, *nested)) return true;
        const bool top = y < rect.Top + grip, bottom = y >= rect.Bottom - grip;
        if (!left && !right && !top && !bottom) continue;
        resizeTable_ = IntfPtr<IMDBodyTable>(&table);
        const auto start = [this](TMDResizeMode mode, int32_t row, int32_t col) {
          resizeMode_ = mode;
          resizeRow_ = row;
          resizeCol_ = col;
        };
        // A left or top border is treated as the right or bottom border of the neighbour before
        // it: the left grip of column 2 resizes column 1. The first column and row have no such
        // neighbour, so there the chain goes on to the remaining edges. A row height needs no
        // column and stores -1.
        if (left && c > 0)
          start(rmColumnWidth, r, c - 1);
        else if (right)
          start(rmColumnWidth, r, c);
        else if (top && r > 0)
          start(rmRowHeight, r - 1, -1);
        else if (bottom)
          start(rmRowHeight, r, -1);
        return true;
      }
    }
    return false;
  };
  search(search, *bodyTable_);
}

void TMDPageLayout::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // On a nested page, the outer 4 pixels at the left and right pass the press to the parent page,
  // which can then take hold of its own column border there. The point goes through screen
  // coordinates because the two pages have different origins, and this page does nothing more with
  // the press.
  if (TMDPageLayout* parent = GetParentPage(); parent && (x < 4 || x >= Width() - 4)) {
    const TPoint at = parent->ScreenToClient(ClientToScreen({x, y}));
    parent->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
    return;
  }
  // During a resize the border already held must not be replaced by another one under the mouse.
  if (!resizing_) FindCellBorder(x, y);
  // The offset keeps the border from jumping to the mouse. With a right edge at 200 and a press at
  // 198 it is 2, so a move to 248 puts the line at 250.
  if (resizeMode_ != rmNone && resizeTable_) {
    if (resizeMode_ == rmColumnWidth)
      grabOffset_ = CellOf(*resizeTable_, resizeRow_, resizeCol_)->GetBounds()->GetRight() - x;
    else
      grabOffset_ = resizeTable_->GetRow(resizeRow_)->GetBounds()->GetBottom() - y;
    resizing_ = true;
    // With the capture, moves and the release arrive here even when the mouse has left the page.
    SetCaptureControl(this);
    DrawResizeLine({x, y});
  } else {
    SelectCellAt(x, y);
  }
  TdmCustomPanel::MouseDown(button, shift, x, y);
}

void TMDPageLayout::SelectCellAt(int32_t x, int32_t y) {
  // Without tolerance the inner and outer rectangles coincide, so no edge zone can result: the hit
  // is a cell, the header or nothing.
  const TMDDropTarget hit = HitTest(x, y, 0);
  // Fetched before the selection changes, so that the table losing it can be repainted below.
  const IntfPtr<IMDBodyTable> previous = GetSelectedTable();
  if (hit.Table) {
    hit.Table->SetSelectedColIndex(hit.Col);
    hit.Table->SetSelectedRowIndex(hit.Row);
  }
  if (CanFocus() && !Focused()) SetFocus();
  // A click outside the cells passes null here.
  SelectItem(hit.Table.get());
  ReselectItem(*this);
  FireSelect(*this, this, 0);
  if (previous) previous->Invalidate();
  Invalidate();
}

void TMDPageLayout::DrawResizeLine(TPoint at) {
  // The platform draws no inverted line on a screen: the page keeps where
  // the line stands (x for a width, y for a height).
  resizeLine_ = resizeMode_ == rmColumnWidth ? TPoint{at.X + grabOffset_, 0} : TPoint{0, at.Y + grabOffset_};
}

void TMDPageLayout::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (resizing_) {
    DrawResizeLine({x, y});
  } else {
    // Without a held border each move searches again, so the cursor follows what a press at this
    // point would resize.
    FindCellBorder(x, y);
    SetCursor(resizeMode_ == rmRowHeight ? crVSplit : resizeMode_ == rmColumnWidth ? crHSplit : crDefault);
  }
  TdmCustomPanel::MouseMove(shift, x, y);
}

void TMDPageLayout::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (resizing_) EndResize(x, y);
  TdmCustomPanel::MouseUp(button, shift, x, y);
}

void TMDPageLayout::EndResize(int32_t x, int32_t y) {
  resizing_ = false;
  resizeLine_ = {-1, -1};
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  // The local reference keeps the table for the rest of the method while the member is already
  // empty for the next search.
  const IntfPtr<IMDBodyTable> table = std::move(resizeTable_);
  resizeTable_.reset();
  if (!table) return;
  if (resizeMode_ == rmColumnWidth) {
    const int32_t left = CellOf(*table, resizeRow_, resizeCol_)->GetBounds()->GetLeft();
    // The new width runs from the cell's left edge to the line: with left at 100, offset 2 and the
    // mouse at 248 it is 150.
    ApplyColumnWidth(*table, resizeRow_, x + grabOffset_ - left, resizeCol_);
  } else if (resizeMode_ == rmRowHeight) {
    const int32_t top = table->GetRow(resizeRow_)->GetBounds()->GetTop();
    ApplyRowHeight(*table, resizeRow_, y + grabOffset_ - top);
  }
  resizeMode_ = rmNone;
}

// Sets the width as a percentage of the table, so 150 pixels in a table of 600 become 25. Other
// rows follow when their cell in the same column ends at the same edge; rows divided differently
// keep their widths.
void TMDPageLayout::ApplyColumnWidth(IMDBodyTable& table, int32_t row, int32_t width, int32_t col) {
  const int32_t edge = CellOf(table, row, col)->GetBounds()->GetRight();
  const IntfPtr<IMDRect> bounds = table.GetBoundsRect();
  const int32_t tableWidth = bounds->GetRight() - bounds->GetLeft();
  // A table without width gives no base for a percentage and would mean a division by zero.
  if (tableWidth <= 0) return;
  const int32_t percent = MDRound(static_cast<double>(width) / tableWidth * 100);
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> other = table.GetRow(r);
    if (col < other->GetColCount() && other->GetCol(col)->GetBounds()->GetRight() == edge)
      ResizeCellWidths(*other, col, percent);
  }
  RelayoutPageChain(*this);
}

// Changes the bounds of the row and of its cells or items while aligning_ is set, and clears the
// flag before the page chain is laid out again.
void TMDPageLayout::ApplyRowHeight(IMDBodyTable& table, int32_t row, int32_t height) {
  aligning_ = true;
  const IntfPtr<IMDBodyRow> target = table.GetRow(row);
  TRect rowRect = MDRectToRect(*target->GetBounds());
  rowRect.Bottom = rowRect.Top + height;
  target->SetBounds(RectToMDRect(rowRect).get());
  const int32_t inset = GetItemInset();
  for (int32_t c = 0; c < target->GetColCount(); ++c) {
    const IntfPtr<IMDBodyCol> cell = target->GetCol(c);
    TRect rect = MDRectToRect(*cell->GetBounds());
    rect.Bottom = rowRect.Bottom;
    const IntfPtr<IMDPageItem> item = cell->GetItem();
    // In an absolute layout the item takes the new height in place of its cell: the cell's
    // rectangle less margins and inset. Missing margins count as 0.
    if (absoluteLayout_ && item) {
      const IntfPtr<IMDRect> m = item->GetMargins();
      const TRect inner{rect.Left + (m ? m->GetLeft() : 0) + inset, rect.Top + (m ? m->GetTop() : 0) + inset,
                        rect.Right - (m ? m->GetRight() : 0) - inset, rect.Bottom - (m ? m->GetBottom() : 0) - inset};
      item->SetBounds(inner.Left, inner.Top, inner.Width(), inner.Height());
    } else {
      cell->SetBounds(RectToMDRect(rect).get());
    }
  }
  aligning_ = false;
  RelayoutPageChain(*this);
}

TMDDropTarget TMDPageLayout::HitTest(int32_t x, int32_t y, int32_t tolerance) {
  TMDDropTarget found;
  ForEachCell(*bodyTable_, [&](IMDBodyTable& table, int32_t r, int32_t c, IMDBodyCol& cell, int depth) {
    const TRect rect = MDRectToRect(*cell.GetBounds());
    // The outer rectangle also catches points just beside the cell, and the inner one shrinks with
    // the nesting depth. At tolerance 5 and depth 1, a cell from 100 to 200 has its left zone at
    // 95 to 104 and its right zone at 195 to 204; at depth 2 the zones reach 5 pixels further in.
    const TRect outer = Grown(rect, tolerance), inner = Grown(rect, -depth * tolerance);
    if (!Inside(outer, x, y)) return false;
    TMDDropZone zone = dzNone;
    // The sides are tested before top and bottom, so a corner counts as left or right. The middle
    // of a cell with a nested table gives no zone of its own and is left to the nested cells.
    if (x < inner.Left)
      zone = dzLeft;
    else if (x >= inner.Right)
      zone = dzRight;
    else if (y < inner.Top)
      zone = dzTop;
    else if (y >= inner.Bottom)
      zone = dzBottom;
    else if (!cell.GetNestedTable())
      zone = dzCell;
    if (zone == dzNone) return false;
    found = {IntfPtr<IMDBodyTable>(&table), zone, r, c, inner};
    return true;
  });
  // The header zone comes without a table, so users of the result must test the zone or the table
  // before using the indexes.
  if (found.Zone == dzNone && y < MillimetresToPixels(margins_->GetTop(), pixelsPerInchY_)) found.Zone = dzHeader;
  return found;
}

TRect TMDPageLayout::DropMarkerRect(const TMDDropTarget& target) {
  // Without an existing cell the marker is based on the client area, drawn in by one pixel.
  TRect base = Grown(ClientRect(), -1);
  IntfPtr<IMDBodyCol> cell;
  if (target.Table && BodyTableHasCell(target.Table.get(), target.Col, target.Row)) {
    cell = CellOf(*target.Table, target.Row, target.Col);
    base = MDRectToRect(*cell->GetBounds());
  }
  switch (target.Zone) {
    case dzLeft: return {base.Left - 5, base.Top, base.Left, base.Bottom};
    case dzTop: return {base.Left, base.Top - 5, base.Right, base.Top};
    case dzRight: return {base.Right, base.Top, base.Right + 5, base.Bottom};
    case dzBottom: return {base.Left, base.Bottom, base.Right, base.Bottom + 5};
    case dzCell:
      if (cell && cell->GetItem()) return MDRectToRect(*cell->GetItem()->GetBoundsRect());
      return base;
    case dzHeader: {
      const int32_t top = MillimetresToPixels(margins_->GetTop(), pixelsPerInchY_);
      // The marker ends one pixel above the body, at 37 for a top margin of 38 pixels, but no
      // higher than 20 so that it can still be seen with a small margin.
      return {base.Left, base.Top, base.Right, top < 21 ? 20 : top - 1};
    }
    default: return {};
  }
}

void TMDPageLayout::HideDropMarker() {
  dropMarker_->SetVisible(false);
  Invalidate();
}

void TMDPageLayout::MarkDropTarget(const TMDDropTarget& target, const TRect& marker) {
  // While the mouse stays on the same target the marker is neither moved to the front nor
  // repainted.
  if (target == dropTarget_) return;
  if (target.Zone == dzNone) {
    dropMarker_->SetVisible(false);
  } else {
    dropMarker_->SetBounds(marker.Left, marker.Top, marker.Width(), marker.Height());
    dropMarker_->SetParent(nullptr);  // back in as the last child: in front
    dropMarker_->SetParent(this);
    dropMarker_->SetVisible(true);
  }
  dropTarget_ = target;
  Invalidate();
}

// Takes data items, selected data areas and new items; the last must also be able to create their
// item now.
bool TMDPageLayout::AcceptsDrag(IInterface* source) {
  IntfPtr<IMDDataItemDragSource> itemSource;
  IntfPtr<IMDSelectorSource> selector;
  if (HasDataItemDragInfo(source, itemSource, true) || HasSelectorDataArea(source, selector)) return true;
  const IntfPtr<IMDNewItemDragSource> newItem = Supports<IMDNewItemDragSource>(source);
  return newItem && newItem->CanCreate();
}

void TMDPageLayout::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  accept = AcceptsDrag(source);
  if (!accept) return;
  if (state == TDragState::dsDragLeave) {
    dropTarget_ = {};
    HideDropMarker();
    return;
  }
  const TPoint point = ScreenToClient({x, y});
  TMDDropTarget target = HitTest(point.X, point.Y, 5);
  // The edge zones insert before the first or after the last row or column.
  if (target.Zone == dzLeft) target.Col = 0;
  if (target.Zone == dzTop) target.Row = 0;
  // The marker is computed between the index changes. Left and top are already 0, so it stands at
  // the first column or row. Right and bottom still name the cell that was hit, because one past
  // the last, such as column 3 of 3, is no cell to measure.
  const TRect marker = DropMarkerRect(target);
  if (target.Zone == dzRight) target.Col = target.Table->GetRow(target.Row)->GetColCount();
  if (target.Zone == dzBottom) target.Row = target.Table->GetRowCount();
  MarkDropTarget(target, marker);
}

// Works on the target that the last DragOver or DockOver stored; x and y serve just to pass the
// drop on to a new header or item.
void TMDPageLayout::DragDrop(IInterface* source, int32_t x, int32_t y) {
  dropPoint_ = ScreenToClient({x, y});
  const TMDDropTarget target = dropTarget_;
  const IntfPtr<IMDNewItemDragSource> newItem = Supports<IMDNewItemDragSource>(source);
  IntfPtr<IMDSelectorSource> selector;
  try {
    // A source that can create an item decides its type itself. The header zone is left out
    // because it has no table to insert into.
    if (target.Zone != dzHeader && newItem && newItem->CanCreate() && target.Table) {
      const IntfPtr<IMDPageItem> item = AddItemOfType(newItem->GetItemTypeName());
      InsertAtZone(*target.Table, target.Col, target.Zone, target.Row)->SetItem(item.get());
    } else if (target.Zone == dzCell && HasSelectorDataArea(source, selector) && target.Table) {
      MoveSelectorItem(source);
    } else if (target.Zone == dzHeader) {
      DropNewItem(source);
    } else if (target.Table) {
      TMDPageLayout& root = GetRootPage();
      // The root page's handler, when set, replaces the default drop. It is given this page, whose
      // dropTarget_ and dropPoint_ are still set while it runs.
      if (root.OnDropData)
        root.OnDropData(*this);
      else
        DropNewItem(source);
    }
  } catch (...) {
    // A failed drop must not leave its marker or target behind; the error then goes on to the
    // caller.
    dropTarget_ = {};
    HideDropMarker();
    throw;
  }
  dropTarget_ = {};
  HideDropMarker();
}

void TMDPageLayout::MoveSelectorItem(IInterface* source) {
  const IntfPtr<IMDDataArea> item = Supports<IMDSelectorSource>(source)->GetSelectedDataArea();
  // The move starts from the body cell that holds the item, so a container of another kind raises.
  const IntfPtr<IMDBodyCol> from = Supports<IMDBodyCol>(item->GetContainerItem().get());
  if (!from) throw Exception("Logical error. BodyTable for item not found");
  const IntfPtr<IMDBodyCol> to = CellOf(*dropTarget_.Table, dropTarget_.Row, dropTarget_.Col);
  // An occupied target refuses the move without an error. This also covers dropping an item on its
  // own cell.
  if (to->GetItem() || to->GetNestedTable()) return;
  to->MoveItemFrom(from.get());
  RelayoutPageChain(*this);
}

void TMDPageLayout::DropNewItem(IInterface* source) {
  const TMDDropTarget target = dropTarget_;
  IntfPtr<IInterface> created;
  if (target.Zone == dzHeader) {
    created = IntfPtr<IInterface>(static_cast<IInterface*>(static_cast<IMDDataArea*>(AddHeader().get())));
  } else {
    const IntfPtr<IMDPageItem> item = AddItemOfType(defaultDropItemType_);
    InsertAtZone(*target.Table, target.Col, target.Zone, target.Row)->SetItem(item.get());
    created = IntfPtr<IInterface>(static_cast<IInterface*>(item.get()));
  }
  // Laid out before the drag is passed on, so that the new object has its place on the page by
  // then.
  RelayoutPageChain(*this);
  // The drag goes on into the new header or item: a field dropped on a page lands in it.
  if (const IntfPtr<IMDDragable> dragable = Supports<IMDDragable>(created.get())) {
    // DragOver and DragDrop expect screen coordinates, so the stored client point is converted
    // back.
    const TPoint screen = ClientToScreen(dropPoint_);
    bool accept = true;
    dragable->DragOver(source, screen.X, screen.Y, TDragState::dsDragEnter, accept);
    if (accept) dragable->DragDrop(source, screen.X, screen.Y);
  }
}

// Makes room for an item according to the zone and returns the cell to put it in.
IntfPtr<IMDBodyCol> TMDPageLayout::InsertAtZone(IMDBodyTable& table, int32_t col, TMDDropZone zone, int32_t row) {
  switch (zone) {
    case dzLeft: return table.InsertCol(0);
    case dzTop: return table.InsertRow(0)->GetCol(0);
    case dzRight: {
      const IntfPtr<IMDBodyRow> first = table.GetRow(0);
      // Just the first row gains a cell here; the other rows keep their column counts.
      first->SetColCount(first->GetColCount() + 1);
      first->Changed();
      return first->GetCol(first->GetColCount() - 1);
    }
    case dzBottom: {
      // A table with a single column, or with no rows, can simply take another row. With more
      // columns a new row would span them, so the last cell in the hit column is split instead.
      if (table.GetRowCount() == 0 || table.GetRow(0)->GetColCount() == 1) {
        const int32_t at = std::clamp(row, 0, table.GetRowCount());
        const IntfPtr<IMDBodyRow> inserted = table.InsertRow(at);
        if (inserted->GetColCount() == 0) inserted->SetColCount(1);
        return inserted->GetCol(0);
      }
      // DragOver passes the row count for this zone: 3 in a table of three rows becomes 2, the
      // last row.
      if (row >= table.GetRowCount()) row = table.GetRowCount() - 1;
      const IntfPtr<IMDBodyRow> last = table.GetRow(row);
      const IntfPtr<IMDBodyCol> cell = last->GetCol(std::clamp(col, 0, last->GetColCount() - 1));
      // The nested table has two rows; the new item gets the lower one.
      const IntfPtr<IMDBodyTable> nested = cell->CreateNestedTable(1, 2);
      cell->Changed();
      return nested->GetRow(1)->GetCol(0);
    }
    default: return CellOf(table, row, col);
  }
}

bool TMDPageLayout::DockOver(IInterface* source, int32_t x, int32_t y, TRect& dockRect) {
  const TPoint point = ScreenToClient({x, y});
  // A source the page does not take is handled like a point that hits nothing.
  TMDDropTarget target = AcceptsDrag(source) ? HitTest(point.X, point.Y, 5) : TMDDropTarget{};
  TRect rect;
  if (target.Zone == dzHeader) {
    rect = DropMarkerRect(target);
  } else if (target.Zone != dzNone) {
    // Read before the indexes are changed below, while they still name the cell that was hit.
    const TRect cell = MDRectToRect(*CellOf(*target.Table, target.Row, target.Col)->GetBounds());
    switch (target.Zone) {
      case dzLeft:
        // The strip straddles the border: for a left edge at 100 it runs from 95 to 105.
        rect = {cell.Left - 5, cell.Top, cell.Left + 5, cell.Bottom};
        target.Col = 0;
        break;
      case dzTop:
        rect = {cell.Left, cell.Top - 5, cell.Right, cell.Top + 5};
        target.Row = 0;
        break;
      case dzRight:
        rect = {cell.Right - 5, cell.Top, cell.Right + 5, cell.Bottom};
        target.Col = target.Table->GetRow(target.Row)->GetColCount();
        break;
      case dzBottom:
        rect = {cell.Left, cell.Bottom - 5, cell.Right, cell.Bottom + 5};
        target.Row = target.Table->GetRowCount();
        break;
      default: rect = cell; break;
    }
  }
  // Offers the whole page as the rectangle but returns false, and forgets the old target so that a
  // later drop cannot use it.
  if (target.Zone == dzNone) {
    const TPoint topLeft = ClientToScreen({0, 0});
    dockRect = {topLeft.X, topLeft.Y, topLeft.X + Width(), topLeft.Y + Height()};
    dropTarget_ = {};
    return false;
  }
  const TPoint topLeft = ClientToScreen({rect.Left, rect.Top});
  dockRect = {topLeft.X, topLeft.Y, topLeft.X + rect.Width(), topLeft.Y + rect.Height()};
  // Kept for DockDrop, which goes through DragDrop and reads the target from here.
  dropTarget_ = target;
  return true;
}

void TMDPageLayout::DockDrop(IInterface* source, int32_t x, int32_t y) { DragDrop(source, x, y); }

void TMDPageLayout::PaintWindow(TDeviceContext& dc) {
  TCanvas canvas(&dc);
  PaintPage(canvas);
}

void TMDPageLayout::PaintPage(TCanvas& canvas) {
  canvas.Brush.Color = Color();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(ClientRect());
  if (IsRootPage()) {
    canvas.Pen.Color = clGray;
    // With a clear brush Rectangle draws the outline alone and leaves the filled background
    // standing.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(ClientRect());
  }
  canvas.Pen.Color = RGB(0, 0, 255);
  canvas.Pen.Style = TPenStyle::psDot;
  // Set again because a nested page skips the frame above and still has the solid brush.
  canvas.Brush.Style = TBrushStyle::bsClear;
  const TRect table = bodyTable_->Bounds();
  if (!headers_.empty()) {
    canvas.MoveTo(0, table.Top);
    canvas.LineTo(Width(), table.Top);
  }
  PaintGrid(canvas, *bodyTable_);
  canvas.Rectangle(table);
}

// Draws the lines between rows and cells, then goes down into nested tables. The first row and
// column get no line, as the outline of the body table is drawn by PaintPage.
void TMDPageLayout::PaintGrid(TCanvas& canvas, IMDBodyTable& table) {
  const IntfPtr<IMDBodyTable> selected = GetSelectedTable();
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    const IntfPtr<IMDBodyRow> row = table.GetRow(r);
    const TRect rowRect = MDRectToRect(*row->GetBounds());
    if (r > 0) {
      canvas.MoveTo(rowRect.Left, rowRect.Top);
      canvas.LineTo(rowRect.Right, rowRect.Top);
    }
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      const IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      const TRect rect = MDRectToRect(*cell->GetBounds());
      if (c > 0) {
        canvas.MoveTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Left, rect.Bottom);
      }
      if (const IntfPtr<IMDBodyTable> nested = cell->GetNestedTable()) PaintGrid(canvas, *nested);
      // Each table keeps its own selected indexes, so the table must match as well. The frame lies
      // 3 pixels inside the cell and is drawn after the nested grid, on top of it.
      if (selected.get() == &table && table.GetSelectedRowIndex() == r && table.GetSelectedColIndex() == c)
        canvas.Rectangle(Grown(rect, -3));
    }
  }
}

}  // namespace kuv::Reports
