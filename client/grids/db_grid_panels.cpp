/*
 * Lays out, paints and handles the mouse for wrapping strips of caption items bound to a grid.
 * Item changes run between BeginUpdate and EndUpdate; the outermost EndUpdate stores fresh item
 * bounds, which painting, hit tests and drags then read. A press records the item and may arm the
 * drag manager, whose CM_DRAG messages come back through WndProc to DragOver and DragDrop, so a
 * release ends as a drop or a click. The grouping panel turns a drop into a new group field list
 * for the grid and refills itself from it. The selection panel keys its items by bookmark and
 * moves the dataset to reach their records.
 */
#include "client/grids/db_grid_panels.h"

#include <algorithm>
#include <utility>

#include "client/grids/db_grid_ex.h"
#include "client/ui/grid_cell_data.h"
#include "platform/controls/screen_cursor.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/ansi_case.h"

namespace kuv {

// ---- the base: items, layout, updates ---------------------------------------------------------

TDBGridCustomPanel::TDBGridCustomPanel() { SetParentFont(true); }

// The derived part is already gone here, so a GridChanged reached through the unbinding is the
// base's empty one and refills nothing. The grid is held in a local, so the second test does not
// depend on what the first unbinding leaves in grid_.
TDBGridCustomPanel::~TDBGridCustomPanel() {
  Destroying();
  drag_.CancelDrag();
  TDBGridEx* grid = grid_;
  if (!grid) return;
  if (grid->GrouppingPanel() == this) grid->SetGrouppingPanel(nullptr);
  if (grid->SelectionPanel() == this) grid->SetSelectionPanel(nullptr);
}

// The grid is not owned. grid_ is set before GridChanged, so an override that refills sees the new
// grid, or null after an unbinding.
void TDBGridCustomPanel::SetGrid(TDBGridEx* grid) {
  grid_ = grid;
  GridChanged();
}

TDeviceContext& TDBGridCustomPanel::MeasureContext() {
  if (measure_) return *measure_;
  if (grid_) return grid_->MeasureContext();
  measure_ = std::make_unique<TCairoDC>(1, 1);
  return *measure_;
}

int32_t TDBGridCustomPanel::LayoutItems(const TRect& rect, bool store) {
  TCanvas canvas(&MeasureContext());
  canvas.Font = Font();
  // "Ag" has both an ascender and a descender, so one height fits all captions. The callback lets
  // a derived panel widen an item before it is placed, so the wrapping allows for the extra width.
  TChipMeasures measures{[&](const std::string& text) { return canvas.TextWidth(text); }, canvas.TextHeight("Ag"),
                         [this](size_t i, TRect& bounds) { AdjustItemRect(static_cast<int32_t>(i), bounds); }};
  return LayoutChips(items_, rect, metrics_, measures, store);
}

// The one place that stores item bounds. Nothing is laid out before the window exists; WM_CREATE
// calls this to catch up on items added earlier.
void TDBGridCustomPanel::UpdateMaxHeight() {
  if (HandleAllocated()) maxHeight_ = LayoutItems(ClientRect(), true);
}

void TDBGridCustomPanel::Relayout() {
  UpdateMaxHeight();
  Invalidate();
  AdjustSize();
}

bool TDBGridCustomPanel::CanAutoSize(int32_t& width, int32_t& height) {
  // The rectangle starts with no height, so the bottom that comes back is the height needed: 24
  // needed with a minimum of 40 gives 40. Nothing is stored, as the width is only an offer.
  height = std::max(LayoutItems({0, 0, width, 0}, false), minHeight_);
  return true;
}

void TDBGridCustomPanel::AdjustSize() {
  if (!autoSize_ || sizing_) return;
  int32_t width = Width(), height = Height();
  CanAutoSize(width, height);
  if (height == Height()) return;
  // SetBounds leads back into BoundsChanged, which returns at once while sizing_ is set; without
  // the flag the two would call each other.
  sizing_ = true;
  RunThen([&] { SetBounds(Left(), Top(), Width(), height); }, [&] { sizing_ = false; });
}

void TDBGridCustomPanel::BoundsChanged() {
  TCustomControl::BoundsChanged();
  if (sizing_ || Updating()) return;
  UpdateMaxHeight();
  AdjustSize();
}

void TDBGridCustomPanel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustSize();
}

void TDBGridCustomPanel::SetMinHeight(int32_t height) {
  minHeight_ = height;
  AdjustSize();
}

void TDBGridCustomPanel::SetSpacing(int32_t pixels) {
  metrics_.Spacing = pixels;
  Relayout();
}

void TDBGridCustomPanel::SetVerticalInset(int32_t pixels) {
  metrics_.VerticalInset = pixels;
  Relayout();
}

// Only the outermost call touches the dataset. Calls must be paired with EndUpdate, and
// controlsOff_ records whether this panel disabled the controls, so that only then are they
// enabled again.
void TDBGridCustomPanel::BeginUpdate() {
  if (updates_++ > 0) return;
  TDataSet* dataSet = grid_ ? grid_->DataLink().DataSet() : nullptr;
  controlsOff_ = dataSet && dataSet->Active();
  if (!controlsOff_) return;
  remembered_ = dataSet->GetBookmark();
  dataSet->DisableControls();
}

void TDBGridCustomPanel::EndUpdate() {
  if (--updates_ > 0) return;
  // The layout comes before the early return below, so it also runs when there was no active
  // dataset.
  if (!(ComponentState() & csDestroying) && HandleAllocated()) Relayout();
  if (!std::exchange(controlsOff_, false)) return;
  // Read again from the grid, so the grid and its dataset must not be swapped during an update
  // that disabled the controls. The return to the remembered record precedes EnableControls, so
  // the controls do not see the moves in between.
  TDataSet& dataSet = *grid_->DataLink().DataSet();
  if (!remembered_.empty() && dataSet.GetBookmark() != remembered_) dataSet.GotoBookmark(remembered_);
  dataSet.EnableControls();
}

TDBGridPanelItem& TDBGridCustomPanel::AddItem(const std::string& caption, const std::string& key) {
  BeginUpdate();
  auto at = items_.end();
  // Goes before the first greater key, so an equal key lands after those already there: "b" added
  // to "a", "b", "d" gets index 2. Duplicates are not refused.
  if (sorted_)
    at = std::find_if(items_.begin(), items_.end(), [&](const TDBGridPanelItem& i) { return i.Key > key; });
  at = items_.insert(at, TDBGridPanelItem{caption, key, {}, {}});
  const size_t index = static_cast<size_t>(at - items_.begin());
  EndUpdate();
  return items_[index];
}

void TDBGridCustomPanel::DeleteItem(int32_t index) {
  // Also takes the -1 of IndexOfKey, which makes RemoveItem with an unknown key do nothing.
  if (index < 0 || index >= ItemCount()) return;
  BeginUpdate();
  items_.erase(items_.begin() + index);
  // The selection panel deletes an item from within its own press. With pressed_ cleared, the
  // release does not click the item that slid into its place.
  if (pressed_ == index) pressed_ = -1;
  EndUpdate();
}

int32_t TDBGridCustomPanel::IndexOfKey(const std::string& key) const {
  auto found = std::find_if(items_.begin(), items_.end(), [&](const TDBGridPanelItem& i) { return i.Key == key; });
  return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

void TDBGridCustomPanel::RemoveItem(const std::string& key) { DeleteItem(IndexOfKey(key)); }

void TDBGridCustomPanel::ClearItems() {
  BeginUpdate();
  items_.clear();
  pressed_ = dropTarget_ = -1;
  EndUpdate();
}

// Right and bottom edges are outside: an item from 10 to 50 is hit at 49 but not at 50.
int32_t TDBGridCustomPanel::ItemAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const TRect& b = items_[i].Bounds;
    if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

// ---- painting and the mouse -------------------------------------------------------------------

void TDBGridCustomPanel::Paint() {
  PaintBackground();
  for (int32_t i = 0; i < ItemCount(); ++i) PaintItem(i);
}

// WM_ERASEBKGND is answered without painting, so this must cover all that the items leave free. It
// keeps off the items themselves, which are then painted only once.
void TDBGridCustomPanel::PaintBackground() {
  TCanvas& canvas = Canvas();
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  const TRect client = ClientRect();
  // Row by row, the strips between and beside the items.
  for (int32_t y = client.Top; y < client.Bottom; ++y) {
    int32_t x = client.Left;
    std::vector<const TDBGridPanelItem*> row;
    for (const TDBGridPanelItem& item : items_)
      if (y >= item.Bounds.Top && y < item.Bounds.Bottom) row.push_back(&item);
    int32_t next = y + 1;
    for (const TDBGridPanelItem* item : row) next = std::max(next, std::min(item->Bounds.Bottom, client.Bottom));
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->Bounds.Left < b->Bounds.Left; });
    for (const TDBGridPanelItem* item : row) {
      if (item->Bounds.Left > x) canvas.FillRect({x, y, item->Bounds.Left, next});
      x = std::max(x, item->Bounds.Right);
    }
    if (x < client.Right) canvas.FillRect({x, y, client.Right, next});
    y = next - 1;
  }
}

void TDBGridCustomPanel::InvalidateItem(int32_t index) {
  if (index >= 0 && index < ItemCount() && HandleAllocated()) InvalidateRect(&Item(index).Bounds);
}

void TDBGridCustomPanel::ItemMouseDown(int32_t index, TMouseButton, TShiftState, int32_t x, int32_t y) {
  drag_.BeginDrag(this, Item(index).Bounds, x, y);
}

void TDBGridCustomPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  drag_.CancelDrag();
  pressed_ = -1;
  const int32_t index = ItemAt(x, y);
  if (index >= 0) {
    // Set before ItemMouseDown, because an override may delete the item and thereby reset it.
    pressed_ = index;
    ItemMouseDown(index, button, shift, x, y);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDBGridCustomPanel::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  drag_.DragMove(this, x, y);
  TCustomControl::MouseMove(shift, x, y);
}

void TDBGridCustomPanel::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // A release over another item, or over none, is no click. The drop target is cleared only after
  // EndDrag, since DragDrop reads it.
  const int32_t pressed = std::exchange(pressed_, -1);
  if (drag_.Dragging()) {
    pressed_ = pressed;  // the drop reads it
    drag_.EndDrag(this, x, y);
    pressed_ = -1;
  } else {
    drag_.CancelDrag();
    if (pressed >= 0 && ItemAt(x, y) == pressed) ItemClick(pressed);
  }
  SetDropTarget(-1, false);
  TCustomControl::MouseUp(button, shift, x, y);
}

void TDBGridCustomPanel::SetDropTarget(int32_t target, bool right) {
  const int32_t was = std::exchange(dropTarget_, target);
  const bool wasRight = std::exchange(dropRight_, right);
  if (was == target && wasRight == right) return;
  InvalidateItem(was);
  InvalidateItem(target);
}

void TDBGridCustomPanel::WndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  if (message.Msg == WM_CREATE) {
    // The inherited handling goes first, so the window exists when the first layout is made.
    TCustomControl::WndProc(message);
    return UpdateMaxHeight();
  }
  if (message.Msg != CM_DRAG) return TCustomControl::WndProc(message);
  // The sender's record is changed in place: Images and Accept carry the answers back.
  auto& rec = *reinterpret_cast<TDragRec*>(message.LParam);
  switch (rec.Message) {
    case TDragMessage::dmStartDrag: rec.Images = GetDragImages(); break;
    case TDragMessage::dmDragOver: DragOver(rec.Source, rec.Pos, rec.State, rec.Accept); break;
    case TDragMessage::dmDragDrop: DragDrop(rec.Source); break;
  }
}

// The pressed item as it is painted, in a picture of its size.
std::unique_ptr<TCustomImageList> TDBGridCustomPanel::GetDragImages() {
  auto images = std::make_unique<TCustomImageList>();
  if (pressed_ < 0 || pressed_ >= ItemCount()) return images;
  const TRect bounds = Item(pressed_).Bounds;
  images->SetSize(bounds.Width(), bounds.Height());
  TCairoDC picture(bounds.Width(), bounds.Height());
  TDeviceContext* saved = Canvas().Handle();
  Canvas().SetHandle(&picture);
  // Moves the item's corner to the picture's origin: an item at Left 120 is drawn at 0. The origin
  // is reset before Add, which copies from 0, 0.
  picture.SetViewportOrgEx(-bounds.Left, -bounds.Top);
  RunThen([&] { PaintItem(pressed_); }, [&] { Canvas().SetHandle(saved); });
  picture.SetViewportOrgEx(0, 0);
  images->Add(picture, {0, 0, bounds.Width(), bounds.Height()});
  return images;
}

// ---- grouping ----------------------------------------------------------------------------------

void TDBGridGrouppingPanel::FillItems() {
  BeginUpdate();
  // A return inside the first function leaves only that function, so EndUpdate still runs and an
  // unbound panel ends up empty.
  RunThen(
      [&] {
        ClearItems();
        if (!Grid()) return;
        TDataSet* dataSet = Grid()->DataLink().DataSet();
        for (const std::string& name : Grid()->GroupFields) {
          TField* field = dataSet ? dataSet->FindField(name) : nullptr;
          AddItem(field ? field->DisplayLabel() : name, name);
        }
      },
      [&] { EndUpdate(); });
}

void TDBGridGrouppingPanel::PaintItem(int32_t index) {
  if (!Grid()) return;
  int32_t state = kCellFixed;
  if (index == DropTarget()) state |= DropOnRight() ? kCellDropRight : kCellDropLeft;
  Grid()->DrawGroupPanelItem(Canvas(), Item(index), state);
}

void TDBGridGrouppingPanel::DragOver(TControl* source, TPoint at, TDragState state, bool& accept) {
  TField* field = Grid() && source == Grid() ? Grid()->MouseDownField() : nullptr;
  accept = (field && field->DataSize() > 0) || source == this;
  int32_t target = -1;
  bool right = false;
  const int32_t over = ItemAt(at.X, at.Y);
  // No target is marked over the pressed item itself. A title from the grid has no pressed item
  // here, so it may drop anywhere.
  if (accept && state != TDragState::dsDragLeave && (PressedItem() < 0 || over != PressedItem())) {
    if (over < 0) {
      // Beside the items means after the last one; in an empty panel this gives -1, which DragDrop
      // takes as the end of the list.
      target = ItemCount() - 1;
      right = true;
    } else {
      const TRect& b = Item(over).Bounds;
      target = over;
      // An item from 10 to 50 splits at 30: x 30 is its left side, 31 its right.
      right = at.X > (b.Left + b.Right) / 2;
    }
  }
  SetDropTarget(target, right);
}

// The new place of a dragged item: one further on the right side of an
// item before it, one less on the left side of an item after it.
static int32_t MovedItemIndex(int32_t pressed, int32_t target, bool right) {
  // The result counts places after the item has been taken out. Item 0 dropped left of item 2 goes
  // to 1; item 3 dropped right of item 1 goes to 2.
  if (right && target < pressed) return target + 1;
  if (!right && target > pressed) return target - 1;
  return target;
}

void TDBGridGrouppingPanel::DragDrop(TControl* source) {
  const int32_t target = DropTarget();
  const bool right = DropOnRight();
  if (!Grid()) return;
  std::vector<std::string> fields = Grid()->GroupFields;
  const int32_t count = static_cast<int32_t>(fields.size());
  if (source == Grid()) {
    TField* field = Grid()->MouseDownField();
    if (!field) return;
    // With two fields, the right side of item 0 gives 1 and no target gives 2, the end.
    const int32_t at = target < 0 ? count : std::min(target + (right ? 1 : 0), count);
    fields.insert(fields.begin() + at, field->FieldName());
  } else if (source == this && target >= 0 && target < count && PressedItem() >= 0 && PressedItem() < count) {
    const int32_t to = MovedItemIndex(PressedItem(), target, right);
    if (to == PressedItem()) return;
    std::string moved = fields[static_cast<size_t>(PressedItem())];
    fields.erase(fields.begin() + PressedItem());
    fields.insert(fields.begin() + to, std::move(moved));
  } else {
    return;
  }
  SetDropTarget(-1, false);
  ScreenCursor() = crHourGlass;
  RunThen([&] { Grid()->SetGroupFields(std::move(fields)); }, [] { ScreenCursor() = crDefault; });
  // Read back from the grid, as the local list has been moved away.
  FillItems();
  Invalidate();
}

// ---- selection ---------------------------------------------------------------------------------

void TDBGridSelectionPanel::SetDisplayFieldName(const std::string& name) {
  displayFieldName_ = name;
  GridChanged();
}

// Turning sorting on inserts copies of the items again, ordered by key and not by caption. Turning
// it off leaves the present order.
void TDBGridSelectionPanel::SetSorted(bool value) {
  BeginUpdate();
  sorted_ = value;
  if (value) {
    std::vector<std::pair<std::string, std::string>> kept;
    for (int32_t i = 0; i < ItemCount(); ++i) kept.emplace_back(Item(i).Caption, Item(i).Key);
    ClearItems();
    for (const auto& [caption, key] : kept) AddItem(caption, key);
  }
  EndUpdate();
}

std::string TDBGridSelectionPanel::CurrentCaption() {
  TDataSet* dataSet = Grid() ? Grid()->DataLink().DataSet() : nullptr;
  TField* field = dataSet ? dataSet->FindField(displayFieldName_) : nullptr;
  return field ? field->AsString() : std::string();
}

void TDBGridSelectionPanel::AddCurrent() {
  if (Grid() && Grid()->DataLink().Active()) AddItem(CurrentCaption(), Grid()->DataLink().DataSet()->GetBookmark());
}

void TDBGridSelectionPanel::RemoveCurrent() {
  if (Grid() && Grid()->DataLink().Active()) RemoveItem(Grid()->DataLink().DataSet()->GetBookmark());
}

// Captions come from the dataset's current record, so each checked row is visited in turn. The
// surrounding update keeps the controls still meanwhile and returns to the starting record.
void TDBGridSelectionPanel::Refill() {
  BeginUpdate();
  RunThen(
      [&] {
        ClearItems();
        if (!Grid() || !Grid()->DataLink().Active()) return;
        TDataSet& dataSet = *Grid()->DataLink().DataSet();
        const TBookmarkList& rows = Grid()->SelectedRows();
        SetCapacity(rows.Count());
        for (int32_t i = 0; i < rows.Count(); ++i) {
          dataSet.GotoBookmark(rows.Items(i));
          AddItem(CurrentCaption(), dataSet.GetBookmark());
        }
      },
      [&] { EndUpdate(); });
}

void TDBGridSelectionPanel::GetFreeRect(TRect& rect) const {
  if (ItemCount() == 0) return;
  const TRect& last = Item(ItemCount() - 1).Bounds;
  // Only the caller's right edge is kept: a last item ending at 120 with spacing 4 gives a left
  // edge of 124.
  rect = {last.Right + Metrics().Spacing, last.Top + Metrics().VerticalInset, rect.Right, last.Bottom};
}

void TDBGridSelectionPanel::AdjustItemRect(int32_t, TRect& rect) { rect.Right += kCloseWidth; }

void TDBGridSelectionPanel::PaintItem(int32_t index) {
  const TDBGridPanelItem& item = Item(index);
  TCanvas& canvas = Canvas();
  canvas.Pen.Color = clBtnShadow;
  canvas.Brush = {clBtnFace, TBrushStyle::bsSolid};
  canvas.Rectangle(item.Bounds);
  // A clear brush keeps the texts from painting a background over the box just drawn.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font = Font();
  canvas.Font.Color = clBtnShadow;
  canvas.Font.Bold = true;
  const TRect close{item.Bounds.Left, item.Bounds.Top, item.Bounds.Right - Metrics().HorizontalInset,
                    item.Bounds.Bottom};
  TRect closeText = close;
  canvas.DrawText("x", closeText, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  canvas.Font = Font();
  canvas.Font.Color = clBtnText;
  TRect text = item.TextRect;
  canvas.DrawText(item.Caption, text, DT_VCENTER | DT_SINGLELINE);
}

// Does not call the base, so no drag is armed for these items. With a right edge of 100, x 83 and
// beyond unchecks, while 82 is left for the click.
void TDBGridSelectionPanel::ItemMouseDown(int32_t index, TMouseButton, TShiftState, int32_t x, int32_t) {
  if (x <= Item(index).Bounds.Right - kCloseHit || !Grid() || !Grid()->DataLink().Active()) return;
  // A copy, since RemoveItem destroys the item that holds it. The dataset must stand on the record
  // before its mark is cleared, and it stays there afterwards.
  const std::string key = Item(index).Key;
  TDataSet& dataSet = *Grid()->DataLink().DataSet();
  dataSet.GotoBookmark(key);
  Grid()->SelectedRows().SetCurrentRowSelected(false);
  RemoveItem(key);
}

// The check mark's press already took the item away when it was its "x".
void TDBGridSelectionPanel::ItemClick(int32_t index) {
  if (Grid() && Grid()->DataLink().Active()) Grid()->DataLink().DataSet()->GotoBookmark(Item(index).Key);
}

void TDBGridSelectionPanel::PaintBackground() {
  // The handler has to fill the free area itself, as nothing else erases it.
  if (OnPaintBkg) OnPaintBkg(*this, Canvas());
  else TDBGridCustomPanel::PaintBackground();
}

void TDBGridSelectionPanel::AdjustSize() {
  // The base may return without resizing, so OnChange also fires when the height stays the same or
  // AutoSize is off.
  TDBGridCustomPanel::AdjustSize();
  if (OnChange) OnChange(*this);
}

}  // namespace kuv
