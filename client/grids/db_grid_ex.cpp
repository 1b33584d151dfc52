/*
 * Extends TCustomHLGrid with a popup menu, title sorting and dragging, check marks in the
 * indicator column, stripes and highlight colours, proportional column widths and bindable panels.
 * Options are kept in their own set and translated to the base grid's flags in SetOptions. A mouse
 * press records its column and whether it hit the drop button; the release reads and clears that
 * state to choose between ending a drag, toggling a check, sorting or the inherited handling. Cell
 * and row moves post messages to the grid itself, and WndProc turns them into narrow repaints.
 * Most overrides run the inherited method first, because their own step works on its result.
 */
#include "client/grids/db_grid_ex.h"

#include "client/grids/db_grid_ex_export.h"
#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_image_cache.h"
#include "client/grids/memo_edit.h"
#include "client/grids/proportional_widths.h"
#include "client/methodviews/async_lookup_resolver.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/draw_helpers.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/popup_menu.h"
#include "platform/graphics/clipboard.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/constraint_parser.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

// The TColor $00D9F9FB.
TColor DBGridExFooterColor() { return BlendColors(RGB(251, 249, 217), clBtnFace, 80); }

// Gives the final position of a column dragged from source onto target, allowing for the gap that
// its removal leaves. Moving right from 1 onto 3, the left half gives 2 and the right half 3;
// moving left from 3 onto 1, the left half gives 1 and the right half 2. Dropping a column on
// itself returns its own position for either half.
int32_t DroppedColumnIndex(int32_t source, int32_t target, bool rightHalf) {
  if (rightHalf) return target < source ? target + 1 : target;
  return source < target ? std::max(target - 1, 0) : target;
}

// Uses the resolver passed in, or the one from AsyncLookupResolver() when given null. It is held
// by reference, so it must outlive the grid.
TDBGridEx::TDBGridEx(TAsyncLookupResolver* resolver)
    : resolver_(resolver ? *resolver : AsyncLookupResolver()),
      popupMenu_(std::make_unique<TPopupMenu>()),
      adapter_(new TControlAdapter(this)),
      imageCache_(std::make_unique<TGridImageCache>()) {
  RecreateColumns();
  SetOptions(kDBGridExDefaultOptions);
  SetColor(clWhite);
  SetFooterColor(DBGridExFooterColor());
  // Has to come before any call that touches saveItem_, revertItem_ or advancedItem_, since they
  // point to nothing usable until the menu is built.
  BuildPopupMenu();
  selectionEffect_.OnChange = rowsEffect_.OnChange = [this] { Invalidate(); };
  // Paired with RemoveUser in the destructor.
  resolver_.AddUser();
}

// The menu owns its items; the grid keeps plain pointers to the three whose visibility changes
// later.
void TDBGridEx::BuildPopupMenu() {
  auto add = [this](std::string caption, std::function<void()> action = {}) {
    TMenuItem* item = popupMenu_->Add(std::make_unique<TMenuItem>());
    item->Caption = std::move(caption);
    if (action) item->OnClick = [action](TMenuItem&) { action(); };
    return item;
  };
  // Must stay the first item, because FillColumnsItem finds it as Items(0).
  add("Colunas");
  add("-");
  add("Exportar Excel", [this] { ExportToExcel(); });
  add("-");
  // The layout items go through the virtual table, so descendants may replace them.
  saveItem_ = add(std::string("Salvar Padrão de Usuário"_w), [this] { SaveUserLayout(); });
  advancedItem_ = add(std::string("Configurações Avançadas"_w), [this] { ShowAdvancedSettings(); });
  revertItem_ = add("Reverter ao Original", [this] { RevertLayout(); });
  add("-");
  add("Calcular Totais", [this] { CalcTotals(true); });
  saveItem_->Visible = revertItem_->Visible = canSaveColumnsOrder_;
  // Filling on each opening keeps the list and its check marks in step with the dataset's present
  // fields.
  popupMenu_->OnPopup = [this](TPopupMenu&) { FillColumnsItem(); };
}

// Parameter-kind schemas are configured as a screen; result fields are listed to show or hide.
void TDBGridEx::FillColumnsItem() {
  // Starts from an empty item without a handler, as the previous opening may have left either the
  // field list or the configure action on it.
  TMenuItem& columns = *popupMenu_->Items(0);
  columns.Clear();
  columns.OnClick = nullptr;
  TkuvCustomMethodView* view = View();
  TkuvRecordset* rs = view ? view->GetRecordset() : nullptr;
  if (rs && rs->Schema() && rs->Schema()->Kind() == kParameterKind) {
    columns.Caption = "Configurar";
    columns.OnClick = [this](TMenuItem&) { ConfigureScreen(); };
    return;
  }
  columns.Caption = "Colunas";
  if (!view) return;
  const std::vector<std::string> fields = ColumnMenuFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    TField* field = view->FindField(fields[i]);
    // A name without a field is skipped but still uses up its number: if the second of three is
    // missing, the items are item_0 and item_2.
    if (!field) continue;
    TMenuItem* item = columns.Add(std::make_unique<TMenuItem>());
    item->Caption = field->DisplayLabel();
    item->Checked = field->Visible;
    item->SetName("item_" + std::to_string(i));
    // The click handler gets its field back from this pointer, which is not owned and is valid
    // only while the field lives.
    item->Tag = field;
    item->OnClick = [this](TMenuItem& clicked) {
      auto* f = static_cast<TField*>(clicked.Tag);
      f->Visible = !f->Visible;
      LayoutChanged();
      RememberColumns();
    };
  }
}

// Lists the names of all fields, hidden ones too, in dataset order, so that a hidden column can be
// switched on again. Without a dataset the list is empty.
std::vector<std::string> TDBGridEx::ColumnMenuFields() {
  std::vector<std::string> names;
  if (TDataSet* dataSet = DataLink().DataSet())
    for (int32_t i = 0; i < dataSet->FieldCount(); ++i) names.push_back(dataSet->Fields(i).FieldName());
  return names;
}

TMenuItem& TDBGridEx::MenuItem(int32_t index) { return *popupMenu_->Items(index); }

void TDBGridEx::SetAdvancedConfig(bool value) {
  advancedConfig_ = value;
  advancedItem_->Visible = value;
}

// Null when there is no dataset or it is of another class, so callers test the result. The
// const_cast lets this const method reach DataLink().
TkuvCustomMethodView* TDBGridEx::View() const {
  return dynamic_cast<TkuvCustomMethodView*>(const_cast<TDBGridEx*>(this)->DataLink().DataSet());
}

// OnAfterExport fires also when the export fails; the failure then goes on.
void TDBGridEx::ExportToExcel() {
  if (OnBeforeExport) OnBeforeExport(*this);
  try {
    ExportGridWithDialog(*this);
  } catch (...) {
    if (OnAfterExport) OnAfterExport(*this);
    throw;
  }
  if (OnAfterExport) OnAfterExport(*this);
}

// ---- data events ---------------------------------------------------------------------------------

void TDBGridEx::DataChanged() {
  // While the rows are frozen neither the inherited refresh nor the totals run.
  if (rowsFrozen_) return;
  TCustomHLGrid::DataChanged();
  CalcTotals(false);
}

void TDBGridEx::RecordChanged(TField* field) {
  TCustomHLGrid::RecordChanged(field);
  CalcTotals(false);
}

void TDBGridEx::UpdateFieldText() {
  TCustomHLGrid::UpdateFieldText();
  CalcTotals(false);
}

void TDBGridEx::LayoutChanged() {
  TCustomHLGrid::LayoutChanged();
  UpdateFooters();
}

void TDBGridEx::LinkActive(bool active) {
  TCustomHLGrid::LinkActive(active);
  DataChanged();
  // Runs after DataChanged, and only on opening; a closing link has no customization to apply.
  if (active) ApplyCustomization();
}

// The handler is detached while it runs, so what it runs cannot re-enter it.
void TDBGridEx::ViewRefreshDone() {
  TkuvCustomMethodView* view = View();
  if (!view) return;
  TkuvCustomMethodView::TNotifyEvent handler = std::move(view->OnRefreshDone);
  view->OnRefreshDone = nullptr;
  try {
    // The comparison ignores case. Only this transaction has its customization applied again on a
    // refresh, while grouping is redone after each one.
    if (AnsiUpperCase(view->GetTransaction()) == "KUVSYSTEM.DIRECT.PASSTHROUGH") ApplyCustomization();
    AutomaticGrouping();
  } catch (...) {
    // Put back on the failing path too, otherwise one exception would leave the view without its
    // handler.
    view->OnRefreshDone = std::move(handler);
    throw;
  }
  view->OnRefreshDone = std::move(handler);
}

// ---- editing -------------------------------------------------------------------------------------

bool TDBGridEx::CanEditField(TField& field) const {
  // Evaluates the field's enabling expression against the current record. Fields with nothing to
  // evaluate are editable: those of another kind of dataset, those that are not data fields, those
  // numbered outside the result fields and those with an empty expression. Field numbers count
  // from 1 and symbol definitions from 0, so field 1 reads definition 0; with 5 result fields,
  // field 6 is not looked up at all.
  TkuvCustomMethodView* view = View();
  if (!view || field.FieldKind() != TFieldKind::fkData || field.FieldNo() < 1 ||
      field.FieldNo() > view->ResultFieldCount())
    return true;
  const std::string& condition = view->ResultSymbolDef(field.FieldNo() - 1).EnabledExpression;
  if (condition.empty()) return true;
  TConstraintParser parser;
  TDataSet* dataSet = &field.DataSet();
  parser.OnGetVariable = [dataSet](TExprParser&, std::string_view name, Variant& value) {
    // Names in the expression are read as fields of the same dataset; an unknown name yields Null.
    TField* named = dataSet->FindField(name);
    value = named ? named->AsVariant() : Variant::Null();
  };
  parser.SetExpression(condition);
  return parser.Evaluate().ToBool();
}

bool TDBGridEx::CanEditShow() const {
  auto* self = const_cast<TDBGridEx*>(this);
  // The column count is tested first, so that SelectedField is not asked for on a grid without
  // columns.
  TField* field = self->Columns().Count() > 0 ? self->SelectedField() : nullptr;
  if (!field) return TCustomHLGrid::CanEditShow();
  if (!CanEditField(*field)) return false;
  // These types never get the in-place editor: MouseDown and KeyPress invert booleans, and memos
  // open in their own popup.
  if (field->DataType() == TFieldType::ftMemo || field->DataType() == TFieldType::ftBoolean) return false;
  return TCustomHLGrid::CanEditShow();
}

void TDBGridEx::DataCellLook(TColumn& column, int32_t dataRow, bool highlighted, TCellLook& look) {
  // The highlight wins over both the stripes and a column's own colour, and replaces the whole
  // look, not only the background.
  if (highlighted) {
    look = {selectionEffect_.Color(), selectionEffect_.FontColor(), selectionEffect_.Beveled()};
    return;
  }
  if (!rowsEffect_.Active() || column.Has(cvColor)) return;
  // Records count from 1 where the dataset numbers them, else the shown rows do.
  const int32_t recNo = DataLink().DataSet()->RecNo();
  // With a RecNo of 7 the row is odd whatever its place on the screen. Without record numbers,
  // dataRow 2 counts as row 3 and is odd too, but the stripes then belong to screen positions and
  // not to records.
  const int32_t number = recNo > 0 ? recNo : dataRow + 1;
  look.Back = number % 2 ? rowsEffect_.OddColor() : rowsEffect_.EvenColor();
}

// Packs the new index into the high 16 bits and the old one into the low 16, as RepaintChanged
// unpacks them: now 5 and was 3 give 0x00050003. Each index therefore has to fit in 16 bits. An
// index of -1 arrives as 65535, which the range tests there drop in a grid with fewer rows or
// columns. Posting leaves the repaint until the current input has been handled.
void TDBGridEx::PostCellChange(uint32_t msg, int32_t now, int32_t was) {
  if (!HandleAllocated() || now == was) return;
  PostMessage(Handle(), msg, (static_cast<uintptr_t>(now & 0xFFFF) << 16) | static_cast<uintptr_t>(was & 0xFFFF), 0);
}

// Rows follow the dataset wherever it moves, so the row message goes from there.
void TDBGridEx::CurrentRowMoved(int32_t from, int32_t to) { PostCellChange(kMsgGridRowChanged, to, from); }

bool TDBGridEx::SelectCell(int32_t col, int32_t row) {
  // Read before the inherited call, which may move the column.
  const int32_t oldCol = Col();
  TCustomHLGrid::SelectCell(col, row);
  // Only the column is announced here; CurrentRowMoved announces rows, as the dataset can also
  // move without a cell being selected.
  PostCellChange(kMsgGridColChanged, Col(), oldCol);
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(*this, col, row, canSelect);
  return false;
}

// ---- check marks ---------------------------------------------------------------------------------

// Runs change over the dataset's records inside the layout lock with the dataset's controls off.
template <class Fn>
void TDBGridEx::WithControlsOff(Fn change) {
  // Dereferenced without a test, so callers make sure that a dataset is attached, as ToggleCheck
  // does.
  TDataSet& dataSet = *DataLink().DataSet();
  WithLayoutLock([&] {
    dataSet.DisableControls();
    RunThen([&] { change(dataSet); }, [&] { dataSet.EnableControls(); });
  });
}

void TDBGridEx::CheckAll(bool checked) {
  WithControlsOff([&](TDataSet& dataSet) {
    // The walk moves the current record, so its place is kept and restored; an empty bookmark
    // means there is no place to go back to.
    const TBookmark saved = dataSet.GetBookmark();
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) SelectedRows().SetCurrentRowSelected(checked);
    if (!saved.empty()) dataSet.GotoBookmark(saved);
  });
}

// The detail rows take the group row's new state up to the next group row.
void TDBGridEx::CheckGroupDetails(bool checked) {
  WithControlsOff([&](TDataSet& dataSet) {
    // Begins with Next because the group row itself is already marked. With group rows at 1 and 5,
    // starting on 1 marks 2, 3 and 4 and stops at 5.
    for (dataSet.Next(); !dataSet.Eof() && !IsGroupRow(); dataSet.Next()) SelectedRows().SetCurrentRowSelected(checked);
  });
}

// The row only tells the title from the data: a click in the title toggles all records, any other
// toggles the current record. That is the clicked one because MouseDown has already selected the
// pressed row.
void TDBGridEx::ToggleCheck(int32_t row) {
  TDataSet* dataSet = DataLink().DataSet();
  if (!dataSet || !DataLink().Active()) return;
  if (row < TitleOffset()) {
    allChecked_ = !allChecked_;
    CheckAll(allChecked_);
  } else {
    const bool checked = !SelectedRows().CurrentRowSelected();
    SelectedRows().SetCurrentRowSelected(checked);
    if (IsGroupRow()) CheckGroupDetails(checked);
  }
  if (OnChangedRowCheck) OnChangedRowCheck(*this);
  // Recounted after each change, so marking rows one by one also counts: with 10 records, marking
  // the tenth makes this true and the next title click clears them all.
  allChecked_ = SelectedRows().Count() == dataSet->RecordCount();
  Invalidate();
}

// ---- mouse and keys ------------------------------------------------------------------------------

// A pressed title opens its column menu from its drop button, else it may
// be dragged once the mouse moves beyond the drag threshold.
void TDBGridEx::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const TGridCoord cell = MouseCoord(x, y);
  // Clears what an earlier press may have left, so that MouseUp judges this press alone.
  drag_.CancelDrag();
  mouseDownColumn_ = -1;
  dropButtonHit_ = false;
  const bool onTitle = cell.Y >= 0 && cell.Y < TitleOffset();
  const bool onIndicator = cell.X >= 0 && cell.X < IndicatorOffset();
  // Presses on a sizing line are left to the inherited code, which resizes the column or row.
  if (cell.X >= 0 && (onTitle || onIndicator) && !OnSizingLine(x, y)) {
    mouseDownColumn_ = cell.X;
    if (CanFocus() && !Focused()) SetFocus();
    if (onTitle && !onIndicator) {
      const TRect title = CellRect(cell.X, cell.Y);
      const TRect button = DropButtonRect(title);
      // The drop button counts only while the grid is not in editing mode. Right and bottom edges
      // lie outside the button.
      dropButtonHit_ = !(Options() & Opt(TDBGridExOption::dgeEditing)) && x >= button.Left && x < button.Right &&
                       y >= button.Top && y < button.Bottom;
      if (dropButtonHit_) OpenColumnMenu(RawToDataColumn(cell.X));
      else drag_.BeginDrag(this, title, x, y);
    } else if (onIndicator && !onTitle && DataLink().Active()) {
      // Moves to the pressed row but keeps the column; ToggleCheck relies on this when the button
      // is released.
      SelectCell(Col(), cell.Y);
    }
    if (HandleAllocated()) InvalidateCell(cell.X, cell.Y);
    return;
  }
  TCustomHLGrid::MouseDown(button, shift, x, y);
  if (PressTogglesGroup(x)) return ToggleGroup();
  TField* field = SelectedField();
  // The inherited call may have moved the selection, so only a press inside the cell that is now
  // current goes on to the boolean and memo handling.
  if (!field || cell.X != Col() || cell.Y != Row()) return;
  if (field->DataType() == TFieldType::ftBoolean) {
    if ((Options() & Opt(TDBGridExOption::dgeEditing)) && !field->ReadOnly) {
      // The dataset must be in an edit state before the field takes a value.
      field->DataSet().Edit();
      field->SetAsBoolean(!field->AsBoolean());
    }
    HideEditor();
  } else if (field->DataType() == TFieldType::ftMemo) {
    OpenMemoEditor(*field);
  }
}

void TDBGridEx::OpenMemoEditor(TField& field) {
  // Own takes over the editor's lifetime, so the local reference may be dropped at the end of the
  // method.
  TMemoEdit& memo = *Own(std::make_unique<TMemoEdit>(field));
  const TRect cell = CellRect(Col(), Row());
  // Only the corner is converted; adding the cell's width and height gives the same rectangle in
  // screen coordinates.
  const TPoint topLeft = ClientToScreen({cell.Left, cell.Top});
  memo.PopupBelow(GetParentForm(this), {topLeft.X, topLeft.Y, topLeft.X + cell.Width(), topLeft.Y + cell.Height()});
}

void TDBGridEx::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (drag_.Dragging()) {
    // EndDrag comes before the target is cleared, so that the drop is handled while the target is
    // still known.
    drag_.EndDrag(this, x, y);
    SetDropTarget(-1, false, 0);  // dropped where nothing took it
    InvalidateTitle(std::exchange(mouseDownColumn_, -1));
    return;
  }
  drag_.CancelDrag();
  SetDropTarget(-1, false, 0);
  const TGridCoord cell = MouseCoord(x, y);
  // Read and reset in one step, so a release without a press of its own finds -1 and does nothing
  // to titles or checks.
  const int32_t pressed = std::exchange(mouseDownColumn_, -1);
  const bool onButton = std::exchange(dropButtonHit_, false);
  InvalidateTitle(pressed);
  // A click counts only if the button is released over the column it was pressed on.
  if (pressed >= 0 && cell.X == pressed) {
    if (pressed < IndicatorOffset()) {
      ToggleCheck(cell.Y);
      return;
    }
    if (cell.Y >= 0 && cell.Y < TitleOffset() && !onButton) TitleSortClick(RawToDataColumn(pressed));
  }
  // Asked before the inherited MouseUp, which finishes the sizing.
  const bool sizing = Sizing();
  TCustomHLGrid::MouseUp(button, shift, x, y);
  if (sizing) FollowSizedRow();
}

void TDBGridEx::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomHLGrid::MouseMove(shift, x, y);
  // A press on the drop button opened the column menu, so it must not turn into a drag.
  if (!dropButtonHit_) drag_.DragMove(this, x, y);
  if (drag_.Dragging()) return;
  const TGridCoord cell = MouseCoord(x, y);
  const bool onTitle = cell.Y >= 0 && cell.Y < TitleOffset() && cell.X >= IndicatorOffset();
  const int32_t hot = onTitle ? cell.X : -1;
  if (hot == hotColumn_) return;
  const int32_t was = std::exchange(hotColumn_, hot);
  if (!HandleAllocated()) return;
  for (int32_t col : {was, hot}) InvalidateTitle(col);
  // The timer runs only while a title is hot, and HotTitleTick uses it to notice that the cursor
  // has left the grid.
  if (hot >= 0) SetTimer(Handle(), kHotTitleTimer, kHotTitleMs);
  else KillTimer(Handle(), kHotTitleTimer);
}

// The grid hears no move once the cursor is outside it: a move at (-1, -1) clears the hot title.
void TDBGridEx::HotTitleTick() {
  const TPoint at = ScreenToClient(CursorPos());
  const TRect client = ClientRect();
  if (at.X >= client.Left && at.X < client.Right && at.Y >= client.Top && at.Y < client.Bottom) return;
  MouseMove(0, -1, -1);
}

void TDBGridEx::TitleSortClick(int32_t dataCol) {
  if (dataCol < 0 || dataCol >= static_cast<int32_t>(VisibleColumns().size())) return;
  TField* field = VisibleColumns()[static_cast<size_t>(dataCol)]->Field();
  TkuvCustomMethodView* view = View();
  // Blobs and nested datasets are not sortable.
  if (!field || !view || field->IsBlob() || field->DataType() == TFieldType::ftDataSet) return;
  TkuvRecordset* rs = view->GetRecordset();
  // The field must also exist in the recordset, which leaves out fields that only the dataset
  // defines, such as lookups.
  if (rs && rs->FieldIndex(field->FieldName()) >= 0) CycleColumnSort(field->FieldName());
}

// Source and target are positions among the visible columns, while SetIndex works on the whole
// collection, so the index is taken from the column now at the destination. If the visible columns
// have indexes 0, 2 and 3, dropping the first on the right half of the second gives position 1 and
// therefore index 2.
void TDBGridEx::DropColumn(int32_t source, int32_t target, bool rightHalf) {
  const int32_t count = static_cast<int32_t>(VisibleColumns().size());
  if (source < 0 || source >= count || target < 0 || target >= count) return;
  const int32_t to = DroppedColumnIndex(source, target, rightHalf);
  if (to != source) VisibleColumns()[static_cast<size_t>(source)]->SetIndex(
      VisibleColumns()[static_cast<size_t>(to)]->Index());
  SortByVisibleOrder();
  RememberColumns();
}

void TDBGridEx::KeyDown(uint16_t& key, TShiftState shift) {
  // Copies the whole text of the selected field. The shift state must be exactly Ctrl, and the key
  // still goes on to the inherited handling.
  if (key == 'C' && shift == ssCtrl) {
    if (TField* field = SelectedField()) {
      TClipboard& clipboard = TClipboard::Instance();
      // If the clipboard cannot be opened, nothing is copied and no error is raised.
      if (clipboard.Open(this)) {
        clipboard.SetText(this, field->AsString());
        clipboard.Close(this);
      }
    }
  }
  if (GroupFields.empty()) return TCustomHLGrid::KeyDown(key, shift);
  // With grouping, one key may move over several rows; the lock lets them appear in a single
  // repaint.
  WithRedrawLock([&] { TCustomHLGrid::KeyDown(key, shift); });
}

// In a boolean or memo cell of an editing grid, characters never reach the
// in-place editor: a space inverts a boolean.
void TDBGridEx::KeyPress(char& key) {
  TField* field = SelectedField();
  const bool own = field && (field->DataType() == TFieldType::ftBoolean || field->DataType() == TFieldType::ftMemo);
  if (!own || !(Options() & Opt(TDBGridExOption::dgeEditing))) return TCustomHLGrid::KeyPress(key);
  if (key == ' ' && field->DataType() == TFieldType::ftBoolean && !field->ReadOnly) {
    field->DataSet().Edit();
    field->SetAsBoolean(!field->AsBoolean());
  }
  // Reached for any character in such a cell, not only the space; the zeroed key tells the caller
  // it was consumed.
  HideEditor();
  key = 0;
}

// ---- the redraw lock -----------------------------------------------------------------------------

void TDBGridEx::BeginRedraw() { ++redrawLock_; }

// Only the outermost call repaints: at a depth of 2 the first call just lowers it to 1, and the
// second reaches 0 and draws. A call without a matching BeginRedraw is ignored, which keeps the
// counter from going below zero.
void TDBGridEx::EndRedraw() {
  if (redrawLock_ == 0 || --redrawLock_ > 0 || !HandleAllocated()) return;
  const bool buffered = DoubleBuffered();
  // Buffering is switched on for this one full repaint to avoid flicker, then set back to what it
  // was.
  SetDoubleBuffered(true);
  InvalidateRect(nullptr, false);
  Update();
  SetDoubleBuffered(buffered);
}

TDBGridEx::~TDBGridEx() {
  Destroying();
  CloseColumnMenu();
  // Unbinding makes each panel drop its pointer to this grid before the grid is gone.
  SetGrouppingPanel(nullptr);
  SetSelectionPanel(nullptr);
  resolver_.RemoveUser();
}

bool TDBGridEx::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IIDOf<IControl>()) {  // the adapter asks the control first: answered here, not through it
    // The reference added here belongs to the caller, who releases it.
    adapter_->AddRef();
    *obj = adapter_.get();
    return true;
  }
  return TCustomHLGrid::GetInterface(iid, obj);
}

void TDBGridEx::SetOptions(TDBGridExOptions options) {
  exOptions_ = options;
  // While loading, the options are only stored; the base grid's flags are left alone.
  if (ComponentState() & csLoading) return;
  struct TMap {
    TDBGridExOption From;
    THLGridOptions To;
  };
  static constexpr TMap kMap[] = {
      // Multi-select also selects: the selected rows and their panel need it.
      {TDBGridExOption::dgeMultiSelect, dgIndicator | dgMultiSelect},  {TDBGridExOption::dgeEditing, dgEditing | dgTabs},
      {TDBGridExOption::dgeTitles, dgTitles},          {TDBGridExOption::dgeRowSelect, dgRowSelect},
      {TDBGridExOption::dgeColSizing, dgColumnResize}, {TDBGridExOption::dgeAlwaysShowEditor, dgAlwaysShowEditor},
      {TDBGridExOption::dgeFooter, dgFooter},
  };
  THLGridOptions base = TCustomHLGrid::Options();
  // Flags named in the table follow the options exactly, and those outside it, such as dgColLines,
  // keep their value. With only dgeEditing set, dgEditing and dgTabs go on, while dgTitles,
  // dgIndicator and the rest of the table go off.
  for (const TMap& m : kMap) base = (options & Opt(m.From)) ? base | m.To : base & ~m.To;
  TCustomHLGrid::SetOptions(base);
  const TGridOptions grid = GridOptions();  // row sizing belongs to the underlying grid
  SetGridOptions((options & Opt(TDBGridExOption::dgeRowSizing)) ? grid | goRowSizing : grid & ~goRowSizing);
  // Columns that fill the width need no horizontal bar; the vertical one is the data link's.
  const bool proportional = options & Opt(TDBGridExOption::dgeProportionalColResize);
  SetScrollBars(proportional ? TScrollStyle::ssNone : TScrollStyle::ssHorizontal);
  SetColumnAttributes();  // fits the columns to the width when proportional
  Invalidate();
}

void TDBGridEx::SetColumnAttributes() {
  TCustomHLGrid::SetColumnAttributes();
  // Comes after the inherited call, which sets the grid's widths from the columns and would undo
  // the fitting.
  FitColumns();
}

void TDBGridEx::BoundsChanged() {
  TCustomHLGrid::BoundsChanged();
  FitColumns();
}

// The columns' own widths stay their proportions; only the grid's widths follow the client width.
void TDBGridEx::FitColumns() {
  const auto& columns = VisibleColumns();
  if (!(exOptions_ & Opt(TDBGridExOption::dgeProportionalColResize)) || columns.empty()) return;
  std::vector<int32_t> widths;
  widths.reserve(columns.size());
  for (TColumn* column : columns) widths.push_back(column->Width());
  // The width left for data is the client width less the indicator: 400 with an indicator of 19
  // leaves 381.
  int32_t available = GridClientRect().Width();
  for (int32_t col = 0; col < IndicatorOffset(); ++col) available -= ColWidths(col);
  widths = ProportionalWidths(widths, available);
  for (size_t i = 0; i < widths.size(); ++i) {
    const int32_t raw = DataToRawColumn(static_cast<int32_t>(i));
    // Columns the grid does not have yet are passed over, and equal widths are not set again.
    if (raw < ColCount() && ColWidths(raw) != widths[i]) SetColWidths(raw, widths[i]);
  }
}

// After the user sized a row every row follows it, unless rows are sized to their texts.
void TDBGridEx::FollowSizedRow() {
  // Finds the first data row whose height differs from the default and makes that height the
  // default: with a default of 24 and one row dragged to 40, all become 40.
  if (NeedsRowHeights()) return;
  for (int32_t row = TitleOffset(); row < RowCount(); ++row) {
    if (RowHeights(row) == DefaultRowHeight()) continue;
    SetDefaultRowHeight(RowHeights(row));
    LayoutChanged();  // as many records as the rows now hold
    return;
  }
}

void TDBGridEx::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  SetBorderWidth(style == TBorderStyle::bsSingle ? 1 : 0);
}

void TDBGridEx::SetCanSaveColumnsOrder(bool value) {
  canSaveColumnsOrder_ = value;
  saveItem_->Visible = revertItem_->Visible = value;
}

void TDBGridEx::SetSelectionEffect(const palgrid::TSelectionEffect& effect) {
  // Copied value by value, since assigning the whole object could also replace the OnChange
  // handler set in the constructor.
  selectionEffect_.SetColor(effect.Color());
  selectionEffect_.SetFontColor(effect.FontColor());
  selectionEffect_.SetBeveled(effect.Beveled());
}

void TDBGridEx::SetRowsEffect(const palgrid::TRowsEffect& effect) {
  // Value by value for the same reason as in SetSelectionEffect.
  rowsEffect_.SetActive(effect.Active());
  rowsEffect_.SetOddColor(effect.OddColor());
  rowsEffect_.SetEvenColor(effect.EvenColor());
}

template <class Panel>
static void Rebind(TDBGridEx& grid, Panel*& bound, Panel* panel) {
  // Binding the same panel again does nothing. The grid's pointer changes before either panel is
  // told, so a panel that calls back finds the new binding. The old panel is released but not
  // destroyed.
  if (panel == bound) return;
  if (Panel* was = std::exchange(bound, panel)) was->SetGrid(nullptr);
  if (panel) panel->SetGrid(&grid);
}

void TDBGridEx::SetGrouppingPanel(TDBGridGrouppingPanel* panel) { Rebind(*this, grouppingPanel_, panel); }

void TDBGridEx::SetSelectionPanel(TDBGridSelectionPanel* panel) { Rebind(*this, selectionPanel_, panel); }

void TDBGridEx::VirtualHook() {
  if (selectionPanel_) selectionPanel_->Refill();
}

// A column change repaints only the two title cells concerned, a row change the two whole rows.
// Indexes are checked against the present counts, because the grid may have shrunk since the
// message was posted.
void TDBGridEx::RepaintChanged(uint32_t msg, uintptr_t change) {
  const int32_t now = static_cast<int32_t>(change >> 16), was = static_cast<int32_t>(change & 0xFFFF);
  const bool buffered = DoubleBuffered();
  for (int32_t index : {now, was}) {
    if (msg == kMsgGridColChanged && index < ColCount() && TitleOffset() > 0) InvalidateCell(index, 0);
    if (msg == kMsgGridRowChanged && index < RowCount()) InvalidateRow(index);
  }
  // Update draws the invalidated parts at once, buffered, and the earlier setting is then
  // restored.
  SetDoubleBuffered(true);
  Update();
  SetDoubleBuffered(buffered);
}

void TDBGridEx::WndProc(TMessage& message) {
  if (message.Msg == kMsgGridColChanged || message.Msg == kMsgGridRowChanged) {
    // The message is consumed even when the window handle is gone, as there is nothing left to
    // repaint.
    if (HandleAllocated()) RepaintChanged(message.Msg, message.WParam);
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kProgressTimer) return ImageProgressTick();
  if (message.Msg == WM_TIMER && message.WParam == kHotTitleTimer) return HotTitleTick();
  if (message.Msg == WM_TIMER && message.WParam == kAutoScrollTimer) return AutoScrollTick();
  // The message carries a pointer to the drag record in LParam. Timers with other identifiers fall
  // through to the inherited procedure.
  if (message.Msg == CM_DRAG) return DragMessage(*reinterpret_cast<TDragRec*>(message.LParam));
  TCustomHLGrid::WndProc(message);
}

}  // namespace kuv
