/*
 * Shows a dataset as a grid in which the dataset, not the grid, decides the current row. A layout
 * maps columns to fields, collects the visible ones and derives the title and indicator offsets
 * that turn grid coordinates into data coordinates. The grid holds as many rows as fit its height,
 * and painting reads each through AtBufferRow. Keys and clicks move the dataset; its link then
 * reports back, and UpdateActive brings the grid's row after it. Two lock counters keep layouts
 * and row counts from running inside one another.
 */
#include "client/grids/custom_hl_grid.h"

#include <algorithm>
#include <utility>

#include "client/grids/floating_sub_grid.h"
#include "client/grids/hl_grid_inplace_edit.h"
#include "client/grids/indicator_images.h"
#include "client/ui/draw_helpers.h"
#include "platform/controls/message_queue.h"
#include "platform/data/data_source.h"
#include "platform/data/shown_field_text.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {
constexpr uint32_t kHlGridMbCancel = 0x08;
constexpr uint16_t kKoreanLanguage = 18;
// The base grid's options that the grid's own options give.
TGridOptions BaseGridOptions(THLGridOptions options) {
  // Titles, indicator, lines and footer have no counterpart here; the layout and the painting read
  // them straight from options_.
  TGridOptions base = 0;
  if (options & dgColumnResize) base |= goColSizing;
  if (options & dgTabs) base |= goTabs;
  if (options & dgRowSelect) base |= goRowSelect;
  if (options & dgEditing) base |= goEditing;
  if (options & dgAlwaysShowEditor) base |= goAlwaysShowEditor;
  return base;
}
}  // namespace

// Drawn as one-pixel fills, which cost far less than stroked lines.
void HlGridRaisedEdges(TCanvas& canvas, const TRect& r) {
  // The lower and right edges lie just outside `r`, in the pixels HlGridRaisedFill left free. A
  // cell {0, 0, 80, 20} is filled as {0, 0, 79, 19}, and the shadow then takes row 19 and column
  // 79. Passing the whole cell would draw into its neighbours.
  canvas.Brush = {clWhite, TBrushStyle::bsSolid};
  canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  canvas.FillRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom});
  canvas.Brush.Color = clBtnShadow;
  canvas.FillRect({r.Left, r.Bottom, r.Right + 1, r.Bottom + 1});
  canvas.FillRect({r.Right, r.Top, r.Right + 1, r.Bottom});
}
TRect HlGridRaisedFill(const TRect& r) { return {r.Left, r.Top, r.Right - 1, r.Bottom - 1}; }

void RaiseGridError(const std::string& message) { throw EInvalidGridOperation(message); }

// Returned by reference so that it can be set. The constructor reads it once, so a value set later
// affects only grids created after that.
uint16_t& SystemPrimaryLanguage() {
  static uint16_t language = 0;
  return language;
}

TCustomHLGrid::TCustomHLGrid() : columns_(CreateColumns()) {
  // Written to the field directly instead of through SetOptions, so no layout runs while the grid
  // is being built.
  options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
             dgConfirmDelete | dgCancelOnExit;
  if (SystemPrimaryLanguage() == kKoreanLanguage) options_ |= dgAlwaysShowEditor;
  titleFont_ = font_;
  SetScrollBars(TScrollStyle::ssHorizontal);
  SetGridOptions(goColSizing | goEditing | goTabs);
  SetColCount(2);
  SetRowCount(2);
  SetColor(clWindow);
}

TCustomHLGrid::~TCustomHLGrid() {
  // The link lets go of its source while the grid's members still exist, before Destroying begins
  // to take the control down.
  link_.SetDataSource(nullptr);
  Destroying();
}

// ---- properties --------------------------------------------------------------------------------

void TCustomHLGrid::SetOptions(THLGridOptions options) {
  // Selecting whole rows rules out editing. The flags are dropped before the comparison, so asking
  // for row selection together with editing on a grid that already selects rows counts as no
  // change.
  if (options & dgRowSelect) options &= ~(dgEditing | dgAlwaysShowEditor);
  if (options == options_) return;
  THLGridOptions changed = options ^ options_;
  options_ = options;
  int32_t footerRows = (options & dgFooter) ? 1 : 0;
  if (footerRows != footerRows_) {
    footerRows_ = footerRows;
    Invalidate();
  }
  SetGridOptions(BaseGridOptions(options));
  // Painting looks at the bookmarks without asking whether multiple selection is on, so rows left
  // in the list would stay highlighted.
  if ((changed & dgMultiSelect) && !(options & dgMultiSelect)) bookmarks_.Clear();
  constexpr THLGridOptions layoutOptions = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColLines |
                                          dgRowLines | dgRowSelect | dgAlwaysShowSelection;
  if (changed & layoutOptions) LayoutChanged();
}

void TCustomHLGrid::SetDataSource(TDataSource* source) {
  if (source == link_.DataSource()) return;
  // Bookmarks mark places in the old dataset, so they go before the link changes to the new one.
  bookmarks_.Clear();
  link_.SetDataSource(source);
  LinkActive(link_.Active());
}

void TCustomHLGrid::SetFont(const TCanvasFont& font) {
  font_ = font;
  LayoutChanged();
}

void TCustomHLGrid::SetTitleFont(const TCanvasFont& font) {
  titleFont_ = font;
  if (options_ & dgTitles) LayoutChanged();
}

void TCustomHLGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  Invalidate();
}

void TCustomHLGrid::SetTitleColor(TColor color) {
  titleColor_ = color;
  Invalidate();
}

void TCustomHLGrid::SetFooterColor(TColor color) {
  footerColor_ = color;
  InvalidateFooter();
}

TColumn* TCustomHLGrid::SelectedColumn() {
  int32_t index = SelectedIndex();
  if (index < 0 || index >= static_cast<int32_t>(visibleColumns_.size())) return nullptr;
  return visibleColumns_[static_cast<size_t>(index)];
}

TField* TCustomHLGrid::SelectedField() {
  TColumn* column = SelectedColumn();
  return column ? column->Field() : nullptr;
}

// Goes through SelectCell with the current row, so the pending text is written and the column exit
// and enter events fire as they do for a click.
void TCustomHLGrid::SetSelectedIndex(int32_t index) { SelectCell(DataToRawColumn(index), Row()); }

namespace {

// Every grid's own cairo context measures alike, so the grids of a thread
// share what theirs measured; the entries go when they pass a bound.
constexpr size_t kMaxSharedTextWidths = 4096;

std::unordered_map<std::string, int32_t>& SharedTextWidths() {
  // One map per thread, so looking up and adding need no lock.
  thread_local std::unordered_map<std::string, int32_t> widths;
  return widths;
}

}  // namespace

TDeviceContext& TCustomHLGrid::MeasureContext() {
  if (!measure_) measure_ = std::make_unique<TCairoDC>(1, 1);
  return *measure_;
}

void TCustomHLGrid::SetMeasureContext(std::unique_ptr<TDeviceContext> dc) {
  measure_ = std::move(dc);
  // A context given from outside may measure differently, so its widths go to the grid's own
  // cache, emptied here. Passing null returns the grid to the shared cache and a context made on
  // demand.
  ownMeasure_ = measure_ != nullptr;
  textWidths_.clear();
}

int32_t TCustomHLGrid::TextWidth(const TCanvasFont& font, const std::string& text) {
  // Every part of the font a measure depends on (the colour is not one).
  std::string key = font.Name + '\0' + std::to_string(font.Points) + '\0' + std::to_string(font.Escapement) + '\0' +
                    std::to_string(font.PixelsPerInch) + '\0' + static_cast<char>('0' + font.Bold) +
                    static_cast<char>('0' + font.Italic) + static_cast<char>('0' + font.Underline) +
                    static_cast<char>('0' + font.StrikeOut) + '\0' + text;
  // The zero bytes in the key keep neighbouring numbers apart: without them 1 point with
  // escapement 10 and 11 points with escapement 0 would both read "110".
  std::unordered_map<std::string, int32_t>& widths = ownMeasure_ ? textWidths_ : SharedTextWidths();
  if (const auto found = widths.find(key); found != widths.end()) return found->second;
  TCanvas canvas(&MeasureContext());
  canvas.Font = font;
  const int32_t width = canvas.TextWidth(text);
  // The shared map is emptied as a whole once it holds 4096 entries, and texts still in use are
  // simply measured again. The grid's own cache has no such bound.
  if (!ownMeasure_ && widths.size() >= kMaxSharedTextWidths) widths.clear();
  widths.emplace(std::move(key), width);
  return width;
}

int32_t TCustomHLGrid::TextHeight(const TCanvasFont& font, const std::string& text) {
  TCanvas canvas(&MeasureContext());
  canvas.Font = font;
  return canvas.TextHeight(text);
}

// ---- locks and layout --------------------------------------------------------------------------

void TCustomHLGrid::BeginLayout() {
  BeginUpdate();
  // Calls nest. Only the outermost one opens the columns' update, and the matching EndLayout
  // closes it.
  if (layoutLock_++ == 0) columns_->BeginUpdate();
}

void TCustomHLGrid::EndLayout() {
  if (layoutLock_ <= 0) return;
  try {
    // The layout runs while the lock still counts 1. Requests made from inside it therefore find
    // the lock taken and return instead of starting another layout. If it throws, both locks are
    // released in the same order before the exception goes on.
    if (layoutLock_ == 1) InternalLayout();
  } catch (...) {
    if (--layoutLock_ == 0) columns_->EndUpdate();
    EndUpdate();
    throw;
  }
  if (--layoutLock_ == 0) columns_->EndUpdate();
  EndUpdate();
}

void TCustomHLGrid::EndUpdate() {
  // Only lowers the count. A layout asked for while this lock was held has been dropped, so the
  // holder must ask for it again afterwards.
  if (updateLock_ > 0) --updateLock_;
}

bool TCustomHLGrid::AcquireLayoutLock() {
  if (layoutLock_ > 0 || updateLock_ > 0) return false;
  BeginLayout();
  return true;
}

void TCustomHLGrid::LayoutChanged() {
  // Does nothing while either lock is held. Under a layout lock the outermost EndLayout does the
  // work instead.
  if (AcquireLayoutLock()) EndLayout();
}

void TCustomHLGrid::LayoutChangedFromDataset() {
  TDataSet* dataSet = link_.DataSet();
  // While the dataset has its controls disabled it may be in the middle of a longer change, so the
  // layout is put off through a posted message.
  if (dataSet && dataSet->ControlsDisabled()) return DeferLayout();
  bool saved = std::exchange(layoutFromDataset_, true);
  try {
    LayoutChanged();
  } catch (...) {
    layoutFromDataset_ = saved;
    throw;
  }
  layoutFromDataset_ = saved;
}

void TCustomHLGrid::DeferLayout() {
  if (layoutQueued_) return;
  // At most one message is under way. The flag takes the result of posting, so after a failed post
  // the next request tries again.
  layoutQueued_ = PostMessage(Handle(), kMsgDeferredLayout, 0, 0);
}

void TCustomHLGrid::ColumnChanged(TColumn* column) {
  if (!column) return LayoutChanged();
  int32_t index = -1;
  for (size_t i = 0; i < visibleColumns_.size(); ++i)
    if (visibleColumns_[i] == column) index = static_cast<int32_t>(i);
  // A hidden column has no place in the grid and needs no repaint. For a visible one the width is
  // applied at once, except during a layout, which sets the widths itself in SetColumnAttributes.
  if (index < 0) return;
  int32_t raw = DataToRawColumn(index);
  if (raw < ColCount() && layoutLock_ == 0) SetColWidths(raw, column->Width());
  InvalidateCol(raw);
}

void TCustomHLGrid::InternalLayout() {
  layoutQueued_ = false;  // a deferred layout still queued has nothing left to do
  // Customised columns after a default one: the default ones go.
  bool sawDefault = false, mixed = false;
  for (int32_t i = 0; i < columns_->Count(); ++i) {
    if (!columns_->Items(i).IsStored()) sawDefault = true;
    else if (sawDefault) mixed = true;
  }
  // Runs backwards because deleting shifts the later columns. The order default, stored sets
  // `mixed` and loses the default column; stored, default does not set it and keeps both.
  for (int32_t i = columns_->Count() - 1; mixed && i >= 0; --i)
    if (!columns_->Items(i).IsStored()) columns_->Delete(i);
  indicatorOffset_ = (options_ & dgIndicator) ? 1 : 0;
  // The order matters: the map is built from the columns' names or the dataset's fields, and
  // SyncColumnsWithMap then fits the columns to the map.
  link_.ClearMapping();
  if (link_.Active()) DefineFieldMap();
  SyncColumnsWithMap();
  // The list holds bare pointers into columns_, so it is refilled only after the steps that may
  // add or delete columns.
  visibleColumns_.clear();
  int32_t depth = 0;
  for (int32_t i = 0; i < columns_->Count(); ++i) {
    TColumn& column = columns_->Items(i);
    if (!column.Showing()) continue;
    visibleColumns_.push_back(&column);
    depth = std::max(depth, column.Depth());
  }
  SetFixedCols(indicatorOffset_);
  SetColCount(static_cast<int32_t>(visibleColumns_.size()) + indicatorOffset_);
  SetFixedCols(indicatorOffset_);
  titleOffset_ = 0;
  // In object view nested columns need a title row per level: a deepest Depth of 2 gives three
  // rows. Otherwise a single row holds the titles.
  if (options_ & dgTitles) titleOffset_ = (link_.DataSet() && link_.DataSet()->ObjectView) ? depth + 1 : 1;
  SetColumnAttributes();
  UpdateTitleHeights();
  // Called directly because UpdateRowCount would return at once under the lock held here. It needs
  // the title offset and heights set above.
  RecomputeRowCount();
  UpdateActive();
  Invalidate();
}

void TCustomHLGrid::SyncColumnsWithMap() {
  if (columns_->State() == TColumnsState::csCustomized) {
    // DefineFieldMap added one mapping per column in the same order, so mapping i belongs to
    // column i.
    for (int32_t i = 0; i < columns_->Count(); ++i) columns_->Items(i).field_ = link_.GetFields(i);
    return;
  }
  // Default columns whose field is gone or not mapped go.
  for (int32_t i = columns_->Count() - 1; i >= 0; --i) {
    TColumn& column = columns_->Items(i);
    bool mapped = false;
    for (int32_t m = 0; m < link_.FieldCount() && !mapped; ++m) mapped = column.field_ && link_.GetFields(m) == column.field_;
    if (!mapped) columns_->Delete(i);
  }
  for (int32_t m = 0; m < link_.FieldCount(); ++m) {
    TField* field = link_.GetFields(m);
    int32_t at = -1;
    for (int32_t i = 0; i < columns_->Count() && at < 0; ++i)
      if (columns_->Items(i).field_ == field) at = i;
    if (at < 0) {
      TColumn& column = columns_->AddDefault();
      column.field_ = field;
      column.fieldName_ = field ? field->FieldName() : std::string();
      column.RestoreDefaults();  // a default column takes its defaults from the field it shows
      at = columns_->Count() - 1;
    }
    // After step m the first m + 1 columns match the map. With fields A, B, C and columns A, C,
    // step 1 appends B at position 2 and moves it to 1; step 2 then finds C already in place.
    columns_->Move(at, m);
  }
  // With no fields at all one default column stands in. A column without a field counts as
  // unmapped, so the loop above removes it once a later layout runs.
  if (link_.FieldCount() == 0 && columns_->Count() == 0) columns_->AddDefault();
}

void TCustomHLGrid::DefineFieldMap() {
  TDataSet& dataSet = *link_.DataSet();
  if (columns_->State() == TColumnsState::csCustomized) {
    // A mapping is added for each column, hidden ones included, because SyncColumnsWithMap pairs
    // the two by index.
    link_.SparseMap = true;
    for (int32_t i = 0; i < columns_->Count(); ++i) link_.AddMapping(columns_->Items(i).FieldName());
    return;
  }
  link_.SparseMap = false;
  for (int32_t i = 0; i < dataSet.FieldCount(); ++i)
    if (dataSet.Fields(i).Visible) link_.AddMapping(dataSet.Fields(i).FieldName());
}

void TCustomHLGrid::SetColumnAttributes() {
  for (size_t i = 0; i < visibleColumns_.size(); ++i) {
    TColumn& column = *visibleColumns_[i];
    SetColWidths(DataToRawColumn(static_cast<int32_t>(i)), column.Width());
  }
  if (options_ & dgIndicator) SetColWidths(0, kIndicatorWidth);
}

void TCustomHLGrid::UpdateTitleHeights() {
  if (!(options_ & dgTitles) || titleOffset_ == 0) return;
  std::vector<int32_t> heights(static_cast<size_t>(titleOffset_), 0);
  for (TColumn* column : visibleColumns_) {
    // Without object view there is one title row, and the cap puts columns of any depth into level
    // 0. A level is as high as its tallest title font plus 10: heights of 13 and 16 give 26.
    size_t level = static_cast<size_t>(std::min(column->Depth(), titleOffset_ - 1));
    heights[level] = std::max(heights[level], TextHeight(column->Title().Font(), "Wg") + 10);
  }
  if (heights[0] == 0) heights[0] = TextHeight(titleFont_, "Wg") + 10;
  for (int32_t level = 0; level < titleOffset_; ++level) SetRowHeights(level, heights[static_cast<size_t>(level)]);
}

int32_t TCustomHLGrid::BufferedRows() {
  TDataSet* dataSet = link_.DataSet();
  if (!link_.Active() || !dataSet) return 0;
  return std::min(dataSet->BufferedRecords(), link_.BufferCount());
}

void TCustomHLGrid::UpdateRowCount() {
  if (updateLock_ == 0 && layoutLock_ == 0) RecomputeRowCount();
}

void TCustomHLGrid::RecomputeRowCount() {
  int32_t before = RowCount();
  // The row count is raised above the title rows first, so that at least one data row remains
  // below the fixed ones.
  if (RowCount() <= titleOffset_) SetRowCount(titleOffset_ + 1);
  SetFixedRows(titleOffset_);
  TDataSet* dataSet = link_.DataSet();
  if (link_.Active() && dataSet && dataSet->BufferedRecords() > 0 && HandleAllocated()) {
    // A count far larger than the window holds makes VisibleRowCount tell how many rows fit rather
    // than how many exist. The real count follows below.
    SetRowCount(1000);
    RowCountUpdating();
    int32_t visible = VisibleRowCount();
    int32_t footerTop = GridClientRect().Bottom - footerRows_ * DefaultRowHeight();
    if (visible > 0) {
      TRect last = CellRect(0, TopRow() + visible - 1);
      // A last row reaching into the footer is not counted. With a client height of 210 and a
      // footer of 20 the limit is 190, so a row ending at 200 drops out.
      if (std::max(last.Bottom, visible * DefaultRowHeight()) > footerTop) --visible;
    }
    link_.SetBufferCount(std::max(visible, 1));
    RowCountUpdating();
    // The buffer size has to be set first, because BufferedRows is capped by it. Three records
    // under one title row give four rows even if ten would fit.
    SetRowCount(BufferedRows() + titleOffset_);
    if (!dataSet->Eof()) SetTopRow(titleOffset_);
    UpdateActive();
    UpdateRowHeights();
  } else {
    // A closed or empty dataset, or a grid without a window handle, still shows one blank data
    // row.
    SetRowCount(titleOffset_ + 1);
  }
  if (RowCount() != before) Invalidate();
}

void TCustomHLGrid::UpdateActive() {
  if (!link_.Active() || !HandleAllocated()) return;
  // Active record 4 under one title row is grid row 5. The cap keeps the row inside the grid while
  // the row count lags behind the dataset.
  int32_t row = std::min(link_.ActiveRecord() + titleOffset_, RowCount() - 1);
  if (row != Row()) {
    if (!(options_ & dgAlwaysShowEditor)) HideEditor();
    const int32_t from = Row();
    MoveCurrent(Col(), row, true);
    InvalidateEditor();
    CurrentRowMoved(from, row);
  }
  TField* field = SelectedField();
  // editText_ is what the editor last fetched or was given. If the field still reads the same, the
  // editor is left alone.
  if (field && field->AsString() != editText_) InvalidateEditor();
}

void TCustomHLGrid::UpdateScrollBar() {
  TDataSet* dataSet = link_.DataSet();
  if (!link_.Active() || !dataSet) return;
  int32_t count = dataSet->RecordCount();
  if (count >= 0 && dataSet->RecNo() >= 0) {  // sequenced
    int32_t visible = std::max(1, RowCount() - titleOffset_);
    scrollMin_ = 1;
    // The range is longer than the record count because a scroll bar stops one page short of its
    // end. With 100 records and 10 visible rows it runs from 1 to 109, and the thumb's last
    // position is 100.
    scrollMax_ = count + visible - 1;
    scrollPage_ = visible;
    // A record being inserted has no settled number yet, so the thumb stays where it was.
    if (dataSet->State() != TDataSetState::dsInsert) scrollPos_ = dataSet->RecNo();
    return;
  }
  scrollMin_ = 0;
  scrollMax_ = 4;
  scrollPage_ = 0;
  // Without record numbers the thumb knows three places: start, end and somewhere between.
  scrollPos_ = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
}

// ---- events of the link ------------------------------------------------------------------------

void TCustomHLGrid::LinkActive(bool active) {
  if (!active) HideEditor();
  bookmarks_.LinkActive(active);
  LayoutChanged();
  // The floating windows show nested datasets of the records linked until now, so they go when the
  // link opens or closes.
  floating_.clear();
  UpdateScrollBar();
  if (active && (options_ & dgAlwaysShowEditor)) ShowEditor();
}

void TCustomHLGrid::DataChanged() {
  if (!HandleAllocated()) return;
  // The row count comes first, because UpdateActive limits the current row by it.
  UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  InvalidateEditor();
  Invalidate();
}

void TCustomHLGrid::RecordChanged(TField* field) {
  if (!HandleAllocated()) return;
  // A null field stands for the whole record, so each visible column is repainted.
  for (size_t i = 0; i < visibleColumns_.size(); ++i)
    if (!field || visibleColumns_[i]->Field() == field) InvalidateCol(DataToRawColumn(static_cast<int32_t>(i)));
  TField* selected = SelectedField();
  if ((!field || field == selected) && selected && selected->AsString() != editText_) InvalidateEditor();
}

void TCustomHLGrid::Scroll(int32_t distance) {
  if (!HandleAllocated()) return;
  if (distance != 0) UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  if (distance != 0) {
    if (!(options_ & dgAlwaysShowEditor)) HideEditor();
    Invalidate();  // the rows moved: every data row and indicator shows another record
  }
}

void TCustomHLGrid::InvalidateIndicator() {
  if (indicatorOffset_ > 0 && HandleAllocated()) InvalidateCell(0, Row());
}

void TCustomHLGrid::InvalidateFooter() {
  if (footerRows_ == 0 || !HandleAllocated()) return;
  TRect band{0, Height() - footerRows_ * DefaultRowHeight(), Width(), Height()};
  InvalidateRect(&band);
}

void TCustomHLGrid::SelectShowingColumn() {
  for (size_t i = 0; i < visibleColumns_.size(); ++i)
    if (visibleColumns_[i]->Showing()) return SetSelectedIndex(static_cast<int32_t>(i));
}

void TCustomHLGrid::UpdateFieldText() {
  TField* field = SelectedField();
  // A read-only field takes text only if it has a set-text handler, which then decides what the
  // text means.
  if (field && (!field->ReadOnly || field->OnSetText)) field->SetText(editText_);
}

void TCustomHLGrid::FocusField(TField& field) {
  for (size_t i = 0; i < visibleColumns_.size(); ++i)
    if (visibleColumns_[i]->Field() == &field) SetSelectedIndex(static_cast<int32_t>(i));
  // If no visible column shows the field, the selection has not reached it and the focus stays
  // where it is.
  if (SelectedField() == &field && CanFocus()) {
    SetFocus();
    ShowEditor();
  }
}

// ---- editing -----------------------------------------------------------------------------------

void TCustomHLGrid::EditLookupValue(const std::string& text, std::vector<std::string>& values) {
  TColumn* column = SelectedColumn();
  TField* field = SelectedField();
  if (!column || !field) return;
  if (field->FieldKind() != TFieldKind::fkLookup) {
    if (OnEditLookupValue) OnEditLookupValue(*this, text, values);
    return;
  }
  std::string search = column->SearchColumn;
  search.erase(0, search.find_first_not_of(' '));
  // For a name made only of spaces the first erase has already emptied the string; here npos + 1
  // wraps to 0, and erasing from 0 is valid.
  search.erase(search.find_last_not_of(' ') + 1);
  if (!column->ColumnCode.empty() && search.empty()) search = column->ColumnCode;
  TDataSet* lookup = field->LookupDataSet;
  if (search.empty() || !lookup) return;
  // Matches on the beginning of the value and adds at most one entry. A successful search moves
  // the lookup dataset's cursor.
  if (lookup->Locate(search, Variant(text), loPartialKey)) values.push_back(lookup->FieldByName(search).AsString());
}

std::string TCustomHLGrid::GetEditText(int32_t, int32_t) {
  TField* field = SelectedField();
  editText_ = field && link_.Active() ? EditedFieldText(*field) : std::string();
  return editText_;
}

void TCustomHLGrid::SetEditText(int32_t, int32_t, const std::string& value) { editText_ = value; }

bool TCustomHLGrid::CanEditModify() {
  TColumn* column = SelectedColumn();
  TField* field = SelectedField();
  TDataSet* dataSet = link_.DataSet();
  if (readOnly_ || !link_.Active() || !dataSet || !dataSet->CanModify() || !column || column->ReadOnly() || !field)
    return false;
  bool plain = field->FieldKind() == TFieldKind::fkData && !field->ValueInStream();
  // A calculated field takes typed text through its set-text handler (a filtered lookup's search).
  if (!(plain || field->FieldKind() == TFieldKind::fkLookup || field->OnSetText)) return false;
  // Asking has an effect: from here the dataset goes into edit state and the link is marked
  // modified. The tests above come first so that a refusal changes nothing.
  if (!link_.Edit()) return false;
  link_.SetModified();
  return true;
}

bool TCustomHLGrid::CanEditShow() const { return layoutLock_ == 0 && TCustomGrid::CanEditShow(); }

std::unique_ptr<TInplaceEdit> TCustomHLGrid::CreateEditor() { return std::make_unique<THLGridInplaceEdit>(*this); }

void TCustomHLGrid::PlaceEditor(TInplaceEdit& editor, const TRect& cell) {
  // A cell {100, 40, 180, 60} gives the editor {103, 43, 180, 58}. In the first data column it
  // becomes 105 to 178, and in the last only the right side moves in to 178.
  TRect r{cell.Left + 3, cell.Top + 3, cell.Right, cell.Bottom - 2};
  if (Col() == FixedCols()) r.Left += 2, r.Right -= 2;
  else if (Col() == ColCount() - 1) r.Right -= 2;
  editor.SetBounds(r.Left, r.Top, r.Width(), r.Height());
  static_cast<THLGridInplaceEdit&>(editor).UpdateContents();
}

// ---- dynamic operations ------------------------------------------------------------------------

void TCustomHLGrid::CellClick(TColumn& column) {
  if (OnCellClick) OnCellClick(*this, column);
}
void TCustomHLGrid::ColEnter() {
  if (OnColEnter) OnColEnter(*this);
}
void TCustomHLGrid::ColExit() {
  if (OnColExit) OnColExit(*this);
}
void TCustomHLGrid::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(*this);
  else if (TColumn* column = SelectedColumn()) ShowPopupEditor(*column);
}

void TCustomHLGrid::DblClick() {
  TCustomGrid::DblClick();
  if (TColumn* column = SelectedColumn(); column && link_.Active()) ShowPopupEditor(*column, TPoint{0, 0});
}

void TCustomHLGrid::ShowPopupEditor(TColumn& column, std::optional<TPoint> at) {
  TField* field = column.Field();
  if (!field || field->DataType() != TFieldType::ftDataSet || !field->NestedDataSet) return;
  // A nested dataset has at most one floating window per grid; asking again brings up the existing
  // one.
  for (const auto& floating : floating_)
    if (floating->DataSet() == field->NestedDataSet) return floating->Show();
  auto floating = std::make_unique<TFloatingSubGrid>(CreateSubGrid(), *field->NestedDataSet);
  // Opened before FloatSubGrid hands the grid its source, so the layout made there can find open
  // fields. Without a given point the window appears at the current cell's lower right corner.
  field->NestedDataSet->Open();
  const TRect cell = CellRect(Col(), Row());
  FloatSubGrid(*floating, at ? *at : ClientToScreen({cell.Right, cell.Bottom}));
  floating_.push_back(std::move(floating));
  floating_.back()->Show();
}

void TCustomHLGrid::FloatSubGrid(TFloatingSubGrid& floating, TPoint at) {
  TCustomHLGrid& grid = floating.Grid();
  grid.SetColor(Color());
  grid.SetCursor(Cursor());
  grid.SetEnabled(Enabled());
  grid.SetFixedColor(fixedColor_);
  grid.SetTitleColor(titleColor_);
  grid.SetFont(font_);
  grid.SetTitleFont(titleFont_);
  grid.TCustomHLGrid::SetOptions(options_);
  grid.Columns().SetState(columns_->State());
  grid.SetDataSource(&floating.Source());
  if (grid.Columns().Count() > 0) grid.Columns().Items(0).SetExpanded(true);
  TForm& window = floating.Window();
  // The window first gets this grid's size and a handle, because the columns must be laid out
  // before their width can be read. On a screen 1600 wide, columns 500 wide give a window of 500;
  // columns of 900, or a last column out of view, give 400.
  window.SetBounds(at.X, at.Y, Width(), Height());
  window.HandleNeeded();
  const int32_t columnsWidth = grid.CellRect(grid.ColCount() - 1, 0).Right;
  const int32_t width = columnsWidth > 0 && columnsWidth < Screen().Width / 2 ? columnsWidth : Screen().Width / 4;
  window.SetBounds(at.X, at.Y, width, Screen().Height / 4);
}
void TCustomHLGrid::TitleClick(TColumn& column) {
  if (OnTitleClick) OnTitleClick(*this, column);
}

// Makes the moves itself and returns false in every case, so the result does not tell whether
// anything moved.
bool TCustomHLGrid::SelectCell(int32_t col, int32_t row) {
  // Rows move through the dataset, which moves the grid's row back to it.
  if (row != Row() && link_.Active() && row >= titleOffset_) MoveToRow(row);
  if (col != Col()) {
    // Pending text is written while Col() still names the old column. After MoveCurrent,
    // SelectedField would be a different field and would receive the text.
    link_.UpdateRecord();
    ColExit();
    MoveCurrent(col, Row(), true);
    ColEnter();
  }
  return false;
}

void TCustomHLGrid::MoveToRow(int32_t row) {
  TDataSet& dataSet = *link_.DataSet();
  // A new record is posted or dropped first, which may shift the rows: the
  // move counts from where the current row is shown afterwards.
  if (dataSet.State() == TDataSetState::dsInsert) dataSet.CheckBrowseMode();
  // Clicking row 7 while row 4 is current moves the dataset by 3. The grid's own row follows when
  // the link reports the move.
  dataSet.MoveBy(row - Row());
}

// ---- painting ----------------------------------------------------------------------------------

void TCustomHLGrid::WriteText(TCanvas& canvas, const TRect& rect, int32_t dx, int32_t dy, const std::string& text,
                              TAlignment alignment) {
  // Our canvas has pure colours only: the text is always drawn directly.
  int32_t x = rect.Left + dx;
  // `dx` matters for left-aligned text alone. Right-aligned text ends 3 pixels before the edge: in
  // a cell ending at 180 a text 40 wide starts at 137.
  if (alignment == TAlignment::taRightJustify) x = rect.Right - canvas.TextWidth(text) - 3;
  else if (alignment == TAlignment::taCenter) x = rect.Left + (rect.Width() - canvas.TextWidth(text)) / 2;
  // Every cell is filled with the brush before its text: filling again under the text would change no pixel.
  const TBrushStyle style = canvas.Brush.Style;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextRect(rect, x, rect.Top + dy, text);
  canvas.Brush.Style = style;
}

void TCustomHLGrid::DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
  TCanvas& canvas = Canvas();
  bool raised = (options_ & dgColLines) && (options_ & dgRowLines) && (state & gdFixed);
  TRect r = raised ? HlGridRaisedFill(rect) : rect;
  if (col < indicatorOffset_) {
    canvas.Brush = {fixedColor_, TBrushStyle::bsSolid};
    canvas.FillRect(r);
    if (row >= titleOffset_) DrawIndicatorCell(row - titleOffset_, r);
  } else if (row < titleOffset_) {
    DrawTitleCell(RawToDataColumn(col), r);
  } else {
    DrawDataCell(RawToDataColumn(col), row - titleOffset_, r, state);
  }
  // The edges come last, since the content was filled over the pixels of the upper and left ones.
  if (raised) HlGridRaisedEdges(canvas, r);
}

void TCustomHLGrid::DrawIndicatorCell(int32_t dataRow, const TRect& rect) {
  if (!link_.Active() || dataRow >= BufferedRows()) return;
  TDataSet& dataSet = *link_.DataSet();
  bool active = dataRow == link_.ActiveRecord();
  bool selected = false;
  // The row's bookmark is fetched only if some row is selected, which spares the move through the
  // buffer for each indicator cell.
  if (bookmarks_.Count() > 0) {
    AtBufferRow(dataRow, [&] {
      int32_t index = 0;
      TBookmark bookmark = dataSet.GetBookmark();
      selected = !bookmark.empty() && bookmarks_.Find(bookmark, index);
    });
  }
  if (!active && !selected) return;
  TIndicatorImage image = TIndicatorImage::Arrow;
  // The editing states go before the selection: an active, selected row being edited shows the
  // edit image, not the multiple-selection arrow.
  if (active && dataSet.State() == TDataSetState::dsEdit) image = TIndicatorImage::Edit;
  else if (active && dataSet.State() == TDataSetState::dsInsert) image = TIndicatorImage::Insert;
  else if (selected) image = active ? TIndicatorImage::MultiArrow : TIndicatorImage::MultiDot;
  if (active) selectedRow_ = dataRow + titleOffset_;
  TPoint at{rect.Right - 2 - kIndicatorImageWidth, rect.Top + (rect.Height() - kIndicatorImageHeight) / 2};
  DrawIndicatorImage(Canvas(), image, at);
}

void TCustomHLGrid::DrawTitleCell(int32_t dataCol, const TRect& rect) {
  TCanvas& canvas = Canvas();
  if (dataCol < 0 || dataCol >= static_cast<int32_t>(visibleColumns_.size())) {
    canvas.Brush = {fixedColor_, TBrushStyle::bsSolid};
    canvas.FillRect(rect);
    return;
  }
  TColumnTitle& title = visibleColumns_[static_cast<size_t>(dataCol)]->Title();
  canvas.Brush = {title.Color(), TBrushStyle::bsSolid};
  canvas.Font = title.Font();
  canvas.FillRect(rect);
  WriteText(canvas, rect, 2, 2, title.Caption(), title.Alignment());
}

void TCustomHLGrid::DrawDataCell(int32_t dataCol, int32_t dataRow, const TRect& rect, TGridDrawState state) {
  TCanvas& canvas = Canvas();
  if (dataCol >= static_cast<int32_t>(visibleColumns_.size())) return;
  TColumn& column = *visibleColumns_[static_cast<size_t>(dataCol)];
  canvas.Brush = {column.Color(), TBrushStyle::bsSolid};
  canvas.Font = column.Font();
  // Rows beyond the buffered records, such as the blank row of an empty dataset, are filled in the
  // column's colour and read no field.
  if (!link_.Active() || dataRow >= BufferedRows()) {
    canvas.FillRect(rect);
    return;
  }
  // The text and the highlight test both read the dataset's current record, so they have to run
  // inside the callback, where that is the row being painted.
  AtBufferRow(dataRow, [&] {
    TField* field = column.Field();
    std::string text = CellText(column, field);
    TCellLook look{canvas.Brush.Color, canvas.Font.Color};
    DataCellLook(column, dataRow, HighlightCell(dataCol, dataRow, state, text), look);
    canvas.Brush.Color = look.Back;
    canvas.Font.Color = Enabled() ? look.Fore : clGrayText;
    TRect r = look.Raised ? HlGridRaisedFill(rect) : rect;
    canvas.FillRect(r);
    // With DefaultDrawing off the background is still filled, and the text is left to
    // OnDrawColumnCell, which runs last and may draw over everything.
    if (DefaultDrawing) WriteText(canvas, rect, 2, 2, text, column.Alignment());
    if (look.Raised) HlGridRaisedEdges(canvas, r);
    if (OnDrawColumnCell) OnDrawColumnCell(*this, rect, dataCol, column, state);
  });
}

void TCustomHLGrid::DataCellLook(TColumn&, int32_t, bool highlighted, TCellLook& look) {
  if (highlighted) look = {clHighlight, clHighlightText};
}

std::string TCustomHLGrid::CellText(TColumn&, TField* field) {
  if (!field) return {};
  // Nested rows and binary values have no text of their own: their kind shows.
  if (field->DataType() == TFieldType::ftDataSet) return "(DATASET)";
  if (field->IsBlob() && field->DataType() != TFieldType::ftMemo) return "(BLOB)";
  // A number reads as its footer does; the in-place editor keeps the field's text.
  return ShownFieldText(*field, field->DisplayFormat);
}

bool TCustomHLGrid::HighlightCell(int32_t, int32_t, TGridDrawState state, const std::string&) {
  // Selected rows are highlighted whether or not the grid has the focus. This reads the dataset's
  // current record, so it belongs inside AtBufferRow.
  if (bookmarks_.Count() > 0) {
    int32_t index = 0;
    TBookmark bookmark = link_.DataSet()->GetBookmark();
    if (!bookmark.empty() && bookmarks_.Find(bookmark, index)) return true;
  }
  if (!(state & gdSelected) || !((options_ & dgAlwaysShowSelection) || Focused())) return false;
  // While updates are locked the single current cell is not highlighted; a whole selected row
  // still is.
  return !(updateLock_ > 0 && !(options_ & dgRowSelect));
}

void TCustomHLGrid::Paint() {
  TCustomGrid::Paint();
  if (footerRows_ > 0) PaintFooter();
}

void TCustomHLGrid::PaintFooter() {
  TCanvas& canvas = Canvas();
  const int32_t h = Height(), w = Width(), r = footerRows_ * DefaultRowHeight();
  canvas.Brush = {DarkenColor(clWhite, 3), TBrushStyle::bsSolid};
  canvas.FillRect({0, h - r, w, h - r + DefaultRowHeight()});
  int32_t x = 0;
  for (int32_t c = 0; c < FixedCols(); ++c) x += ColWidths(c);
  // Starts at the first scrolled-in column, right after the fixed ones, so the footer cells stand
  // under their columns.
  for (int32_t c = LeftCol(); c < ColCount() && x < w; ++c) {
    int32_t index = RawToDataColumn(c);
    TColumn* column = index < static_cast<int32_t>(visibleColumns_.size()) ? visibleColumns_[size_t(index)] : nullptr;
    DrawFooterCell({x, h - r + 1, x + ColWidths(c), h}, column);
    x += ColWidths(c);
  }
  if (x < w) DrawFooterCell({x, h - r + 1, w, h}, nullptr);
  TDataSet* dataSet = link_.DataSet();
  if (!dataSet) return;
  // A negative count, from a dataset that cannot tell its size, is shown as 0.
  std::string count = std::to_string(link_.Active() ? std::max(dataSet->RecordCount(), 0) : 0);
  canvas.Font = font_;
  canvas.Font.Color = clBtnText;
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect box{1, h - r + 2, canvas.TextWidth(count) + 5, h - 1};
  canvas.TextRect(box, box.Left + 2, box.Top + 2, count);
}

void TCustomHLGrid::DrawFooterCell(const TRect& rect, TColumn* column) {
  TCanvas& canvas = Canvas();
  canvas.Brush = {footerColor_, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  if (!column || column->FooterText().empty()) return;
  TRect r{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  canvas.Brush.Color = clBtnShadow;
  canvas.FrameRect(r);
  r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  canvas.Brush = {footerColor_, TBrushStyle::bsSolid};
  canvas.Font = font_;
  TField* field = column->Field();
  uint32_t align = field && field->IsNumeric() ? DT_RIGHT : DT_LEFT;
  std::string text = column->FooterText();
  canvas.DrawText(text, r, align | DT_SINGLELINE | DT_VCENTER);
}

void TCustomHLGrid::BoundsChanged() {
  TCustomGrid::BoundsChanged();
  // A new height fits a different number of rows, so the dataset's buffer is sized again.
  UpdateRowCount();
  InvalidateFooter();
}

// ---- keys and mouse ----------------------------------------------------------------------------

bool TCustomHLGrid::DatasetWritable() {
  TDataSet* dataSet = link_.DataSet();
  return dataSet && dataSet->CanModify() && !readOnly_;
}

void TCustomHLGrid::ClearSelection() {
  bookmarks_.Clear();
  selecting_ = false;
}

void TCustomHLGrid::MoveBy(int32_t distance, TShiftState shift) {
  TDataSet& dataSet = *link_.DataSet();
  bool multi = (options_ & dgMultiSelect) != 0;
  // A move without Shift ends the selection. With Shift, the first step makes the current row the
  // anchor, and later steps grow or shrink the range from there.
  if (multi && !(shift & ssShift)) ClearSelection();
  if (multi && (shift & ssShift)) {
    TBookmark current = bookmarks_.CurrentRow();
    if (!selecting_) {
      bookmarks_.SetCurrentRowSelected(true);
      selectionAnchor_ = current;
      selecting_ = true;
    } else {
      int32_t order = dataSet.CompareBookmarks(current, selectionAnchor_);
      // Moving back towards the anchor releases the row being left. With the anchor at record 5
      // and the current row at 7, a step up drops 7 and lands on 6; a step down keeps 7 and adds
      // 8. At the anchor itself the order is 0 and it stays selected.
      if ((distance > 0 && order < 0) || (distance < 0 && order > 0)) bookmarks_.SetCurrentRowSelected(false);
    }
  }
  dataSet.MoveBy(distance);
  if (multi && (shift & ssShift)) bookmarks_.SetCurrentRowSelected(true);
}

bool TCustomHLGrid::ConfirmDelete(const std::string& question) {
  return MessageDlg(question, mtConfirmation, mbOK | kHlGridMbCancel) == mrOk;
}

void TCustomHLGrid::DeleteSelected() {
  TDataSet& dataSet = *link_.DataSet();
  if (!DatasetWritable() || dataSet.IsEmpty()) return;
  std::string question = bookmarks_.Count() < 2 ? "Delete record?" : "Delete all selected records?";
  if ((options_ & dgConfirmDelete) && !ConfirmDelete(question)) return;
  // Selected rows are deleted if there are any; the current record is deleted only when none is
  // selected.
  if (bookmarks_.Count() > 0) bookmarks_.Delete();
  else dataSet.Delete();
}

void TCustomHLGrid::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // The inherited handler may use up the key by setting it to 0, and `done` tells later handlers
  // the same way.
  if (key == 0 || !link_.Active()) return;
  TDataSet& dataSet = *link_.DataSet();
  const int32_t dataCols = static_cast<int32_t>(visibleColumns_.size());
  auto done = [&key] { key = 0; };
  if (shift & ssCtrl) {
    switch (key) {
      case VK_UP:
      // Ctrl with Up or Down stays within the shown rows: with 10 buffered rows and record 4
      // active, Up moves by -4 and Down by 5.
      case VK_PRIOR: ClearSelection(); dataSet.MoveBy(-link_.ActiveRecord()); return done();
      case VK_DOWN:
      case VK_NEXT: ClearSelection(); dataSet.MoveBy(BufferedRows() - 1 - link_.ActiveRecord()); return done();
      case VK_HOME: ClearSelection(); dataSet.First(); return done();
      case VK_END: ClearSelection(); dataSet.Last(); return done();
      case VK_LEFT: SetSelectedIndex(0); return done();
      case VK_RIGHT: SetSelectedIndex(dataCols - 1); return done();
      case VK_DELETE: DeleteSelected(); return done();
      default: return;
    }
  }
  switch (key) {
    case VK_TAB: {
      if (shift & ssAlt) return;
      bool back = shift & ssShift;
      int32_t next = SelectedIndex() + (back ? -1 : 1);
      // Tabbing past an edge changes the record: with 5 columns, Tab in column 4 goes to column 0
      // of the next record, and Shift+Tab in column 0 to column 4 of the previous one.
      if (next < 0 || next >= dataCols) {
        dataSet.MoveBy(back ? -1 : 1);
        next = back ? dataCols - 1 : 0;
      }
      SetSelectedIndex(next);
      return done();
    }
    case VK_RETURN:  // the cell's text into its field; the editor closes unless it always shows
      link_.UpdateRecord();
      if (!(options_ & dgAlwaysShowEditor)) HideEditor();
      return done();
    case VK_ESCAPE:
      link_.Reset();
      ClearSelection();
      if (!(options_ & dgAlwaysShowEditor)) HideEditor();
      return done();
    case VK_PRIOR:
    case VK_NEXT:
      ClearSelection();
      dataSet.MoveBy(key == VK_PRIOR ? -VisibleRowCount() : VisibleRowCount());
      return done();
    case VK_HOME:
    case VK_END:
      if (dataCols == 1 || (options_ & dgRowSelect)) {
        ClearSelection();
        key == VK_HOME ? dataSet.First() : dataSet.Last();
      } else {
        SetSelectedIndex(key == VK_HOME ? 0 : dataCols - 1);
      }
      return done();
    case VK_LEFT:
    case VK_RIGHT: {
      int32_t step = key == VK_LEFT ? -1 : 1;
      if (options_ & dgRowSelect) MoveBy(step, shift);
      else SetSelectedIndex(std::clamp(SelectedIndex() + step, 0, dataCols - 1));
      return done();
    }
    case VK_UP:
      // Leaving an untouched new record at the end only cancels it. Cancelling already leaves the
      // dataset on an existing record, so no further step is taken.
      if (dataSet.State() == TDataSetState::dsInsert && !dataSet.Modified() && dataSet.Eof()) dataSet.Cancel();
      else MoveBy(-1, shift);
      return done();
    case VK_DOWN:
      // Down on an untouched new record drops it and passes the focus to the next control.
      // Otherwise each further press would append yet another blank record.
      if (dataSet.State() == TDataSetState::dsInsert && !dataSet.Modified()) {
        dataSet.Cancel();
        if (TWinControl* next = DialogRoot()->SelectNext(this, true)) next->SetFocus();
        return done();
      }
      MoveBy(1, shift);
      // The end is known only after the move has run into it, so the test for appending comes
      // second.
      if (dataSet.Eof() && DatasetWritable() && (options_ & dgEditing)) dataSet.Append();
      return done();
    case VK_INSERT:
      if (DatasetWritable() && (options_ & dgEditing)) {
        ClearSelection();
        dataSet.Insert();
      }
      return done();
    case VK_F2: ShowEditor(); return done();
    case VK_F3:
      ShowEditor();
      if (InplaceEditor()) static_cast<THLGridInplaceEdit*>(InplaceEditor())->ToggleSearchField();
      return done();
    default: return;
  }
}

void TCustomHLGrid::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  if (key == '\r' && !(options_ & dgAlwaysShowEditor)) {
    link_.UpdateRecord();
    key = 0;
    return;
  }
  // CanEditModify stands last because it puts the dataset into edit state; control characters and
  // grids that do not edit must not get that far.
  if (static_cast<uint8_t>(key) >= 32 && (options_ & dgEditing) && link_.Active() && CanEditModify()) {
    ShowEditor();
    if (InplaceEditor() && EditorMode()) {
      // The editor is emptied before the character is passed on, so the first typed key replaces
      // the cell's content.
      InplaceEditor()->SetText("");
      InplaceEditor()->Perform(WM_CHAR, static_cast<uint8_t>(key));
    }
    key = 0;
  }
}

void TCustomHLGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnSizingLine(x, y)) return TCustomGrid::MouseDown(button, shift, x, y);  // the line's drag sizes
  if (CanFocus() && !Focused()) SetFocus();
  if (!link_.Active()) return;
  TGridCoord cell = MouseCoord(x, y);
  // Clicks on titles and indicators move nothing here; MouseUp reports those on titles.
  if (cell.X < indicatorOffset_ || cell.Y < titleOffset_) return;
  link_.UpdateRecord();
  // Taken before SelectCell moves the current cell. The first click on a cell therefore selects
  // it, and only a click on the cell that was already current opens the editor.
  bool onCurrent = cell.X == Col() && cell.Y == Row();
  if (!onCurrent) HideEditor();
  SelectCell(cell.X, cell.Y);
  if (options_ & dgMultiSelect) {
    if (shift & ssCtrl) {
      // SelectCell has already moved the dataset to the clicked row, so the current row is the one
      // to toggle.
      bookmarks_.SetCurrentRowSelected(!bookmarks_.CurrentRowSelected());
    } else {
      ClearSelection();
      bookmarks_.SetCurrentRowSelected(true);
    }
  }
  if (button == TMouseButton::mbLeft && (onCurrent || (options_ & dgAlwaysShowEditor))) ShowEditor();
  else InvalidateEditor();
}

void TCustomHLGrid::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomGrid::MouseUp(button, shift, x, y);
  TGridCoord cell = MouseCoord(x, y);
  int32_t index = RawToDataColumn(cell.X);
  if (cell.X < 0 || index < 0 || index >= static_cast<int32_t>(visibleColumns_.size())) return;
  TColumn& column = *visibleColumns_[static_cast<size_t>(index)];
  if (cell.Y < titleOffset_) TitleClick(column);
  else CellClick(column);
}

void TCustomHLGrid::ExitGrid() {
  TDataSet* dataSet = link_.DataSet();
  if (!dataSet || !link_.Active()) return;
  try {
    // Both flags are asked, because text typed in the editor can be marked in the link before it
    // has reached the dataset.
    if ((options_ & dgCancelOnExit) && dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() &&
        !link_.Modified())
      dataSet->Cancel();
    else
      link_.UpdateRecord();
  } catch (...) {
    if (CanFocus()) {
      SetFocus();
      if (EditorMode()) ShowEditor();  // back into the editor, its refused text kept
    }
    // The exception goes on after the focus is back, so whoever caused the exit learns that the
    // value was not taken.
    throw;
  }
}

void TCustomHLGrid::WndProc(TMessage& message) {
  if (message.Msg == WM_CREATE) {
    TCustomGrid::WndProc(message);
    // Row counts and the current row depend on a window handle, and the updates made before this
    // point returned early without one.
    UpdateRowCount();
    UpdateActive();
    UpdateScrollBar();
    return;
  }
  if (message.Msg == WM_ERASEBKGND) {  // painting covers every pixel: nothing to erase first
    message.Result = 1;
    return;
  }
  // The focus leaves the grid from its editor (CM_EXIT, also sent by a
  // frame that wants the typed text) or from the grid itself, unless it
  // goes into the editor.
  if (message.Msg == CM_EXIT) ExitGrid();
  // Focus going into the grid's own editor is not an exit; treating it as one would write or
  // cancel the record as soon as editing begins.
  if (message.Msg == WM_KILLFOCUS && (!InplaceEditor() || FocusedControl() != InplaceEditor())) ExitGrid();
  if (message.Msg == kMsgDeferredLayout) {
    if (!layoutQueued_) return;  // a layout ran since it was posted
    layoutQueued_ = false;
    TDataSet* dataSet = link_.DataSet();
    // If the controls are still disabled, the message is posted anew rather than lost.
    if (dataSet && dataSet->ControlsDisabled()) return DeferLayout();
    return LayoutChangedFromDataset();
  }
  TCustomGrid::WndProc(message);
}

}  // namespace kuv
