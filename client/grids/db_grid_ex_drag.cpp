// Dragging columns by their titles: a title pressed and moved beyond the
// drag threshold is carried by the drag manager; over another title it marks
// the half it would drop on, near the left or right edge it scrolls the
// columns every 400 ms, and dropped it moves the column there. Items of the
// grouping panel dropped on a title ungroup their field and show its column
// at that place; titles dropped on the panel group by their field.
#include <algorithm>

#include "client/grids/db_grid_ex.h"
#include "client/grids/db_grid_panels.h"
#include "client/methodviews/custom_method_view.h"
#include "platform/controls/message_queue.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

constexpr int32_t kAutoScrollEdge = 10;

}  // namespace

TField* TDBGridEx::MouseDownField() {
  const int32_t index = RawToDataColumn(mouseDownColumn_);
  if (mouseDownColumn_ < 0 || index < 0 || index >= static_cast<int32_t>(VisibleColumns().size())) return nullptr;
  return VisibleColumns()[static_cast<size_t>(index)]->Field();
}

void TDBGridEx::InvalidateTitle(int32_t col) {
  if (!HandleAllocated() || col < 0 || col >= ColCount()) return;
  for (int32_t row = 0; row < TitleOffset(); ++row) InvalidateCell(col, row);
}

void TDBGridEx::DragMessage(TDragRec& rec) {
  switch (rec.Message) {
    case TDragMessage::dmStartDrag:
      DoStartDrag();
      rec.Images = GetDragImages();
      break;
    case TDragMessage::dmDragOver: DragOver(rec.Source, rec.Pos, rec.State, rec.Accept); break;
    case TDragMessage::dmDragDrop: DragDrop(rec.Source); break;
  }
}

void TDBGridEx::DoStartDrag() {
  const int32_t hot = std::exchange(hotColumn_, -1);
  InvalidateTitle(hot);
  InvalidateTitle(mouseDownColumn_);
}

// The pressed title as it looks now, in a picture of its size.
std::unique_ptr<TCustomImageList> TDBGridEx::GetDragImages() {
  auto images = std::make_unique<TCustomImageList>();
  const TRect cell = CellRect(mouseDownColumn_, 0);
  if (mouseDownColumn_ < 0 || cell.Width() <= 0 || cell.Height() <= 0) return images;
  images->SetSize(cell.Width(), cell.Height());
  TCairoDC picture(cell.Width(), cell.Height());
  WithCanvasOn(picture, [&] { DrawCell(mouseDownColumn_, 0, {0, 0, cell.Width(), cell.Height()}, gdFixed); });
  images->Add(picture, {0, 0, cell.Width(), cell.Height()});
  return images;
}

// Over another title (any title for a panel's item), the title is the
// target and the point's half of its shown part the side. Near the edges of
// the title row the columns scroll, also over the indicator, which is no
// target: the left edge would otherwise never scroll with an indicator.
void TDBGridEx::DragOver(TControl* source, TPoint at, TDragState state, bool& accept) {
  const bool fromPanel = grouppingPanel_ && source == grouppingPanel_;
  accept = source == this || fromPanel;
  const TRect client = GridClientRect();
  int32_t target = -1, direction = 0;
  bool right = false;
  const bool inside = at.X >= client.Left && at.X < client.Right && at.Y >= client.Top && at.Y < client.Bottom;
  const TGridCoord cell = inside ? MouseCoord(at.X, at.Y) : TGridCoord{};
  if (accept && state != TDragState::dsDragLeave && cell.Y >= 0 && cell.Y < TitleOffset()) {
    direction = at.X - client.Left < kAutoScrollEdge ? -1 : at.X >= client.Right - kAutoScrollEdge ? 1 : 0;
    if (cell.X >= IndicatorOffset() && (fromPanel || cell.X != mouseDownColumn_)) {
      target = cell.X;
      const TRect title = CellRect(cell.X, cell.Y);
      right = at.X > (title.Left + std::min(title.Right, client.Right)) / 2;
    }
  }
  SetDropTarget(target, right, direction);
}

void TDBGridEx::SetDropTarget(int32_t target, bool right, int32_t direction) {
  if (direction != autoScroll_ && HandleAllocated()) {
    if (direction != 0) SetTimer(Handle(), kAutoScrollTimer, kAutoScrollMs);
    else KillTimer(Handle(), kAutoScrollTimer);
  }
  autoScroll_ = direction;
  const int32_t was = std::exchange(dropTarget_, target);
  const bool wasRight = std::exchange(dropRight_, right);
  if (was == target && wasRight == right) return;
  InvalidateTitle(was);
  InvalidateTitle(target);
}

// One column further each tick, nothing at the ends.
void TDBGridEx::AutoScrollTick() {
  if (autoScroll_ == 0) return;
  const bool room = autoScroll_ < 0 ? LeftCol() > FixedCols() : LeftCol() + VisibleColCount() < ColCount();
  if (room) WithRedrawLock([&] { SetLeftCol(LeftCol() + autoScroll_); });
}

void TDBGridEx::DragDrop(TControl* source) {
  const int32_t pressed = std::exchange(mouseDownColumn_, -1);
  const int32_t target = dropTarget_;
  const bool right = dropRight_;
  SetDropTarget(-1, false, 0);
  InvalidateTitle(pressed);
  const int32_t to = RawToDataColumn(target);
  if (target < 0 || to < 0 || to >= static_cast<int32_t>(VisibleColumns().size())) return;
  if (source == this) return DropColumn(RawToDataColumn(pressed), to, right);
  if (grouppingPanel_ && source == grouppingPanel_)
    DropGroupField(grouppingPanel_->PressedKey(), VisibleColumns()[static_cast<size_t>(to)]->FieldName(), right);
}

void TDBGridEx::DropGroupField(std::string name, std::string targetName, bool right) {
  if (name.empty()) return;
  std::vector<std::string> fields = GroupFields;
  std::erase_if(fields, [&](const std::string& f) { return AnsiSameText(f, name); });
  SetGroupFields(std::move(fields));
  WithLayoutLock([&] { ShowFieldColumn(name, true); });
  auto position = [this](const std::string& field) {
    const auto& columns = VisibleColumns();
    auto found = std::find_if(columns.begin(), columns.end(),
                              [&](TColumn* c) { return AnsiSameText(c->FieldName(), field); });
    return found == columns.end() ? -1 : static_cast<int32_t>(found - columns.begin());
  };
  const int32_t shown = position(name);
  if (shown < 0) return;
  TColumn& column = *VisibleColumns()[static_cast<size_t>(shown)];
  if (column.Width() == 0) column.SetWidth(column.DefaultWidth());
  const int32_t target = position(targetName);
  if (target >= 0) DropColumn(shown, target, right);
}

void TDBGridEx::ShowFieldColumn(const std::string& name, bool shown) {
  if (Columns().State() == TColumnsState::csCustomized) {
    const int32_t index = Columns().IndexOfField(name);
    if (index >= 0) Columns().Items(index).SetVisible(shown);
  } else if (TField* field = DataLink().DataSet()->FindField(name)) {
    field->Visible = shown;
  }
}

}  // namespace kuv
