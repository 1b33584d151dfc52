/*
 * Shows the nested rows of one group as a grid, with the first axis down, the second across and
 * further ones in a header, and writes changed cells back to view_. Build loads the axes and sizes
 * the grid; Fill needs that done, then goes through view_ once and places each row by a key joined
 * from its group, axis and header values. Entering or changing a cell calls LocateCell, which
 * moves view_ to that cell's row or appends one. The flags building_, applying_ and copying_ stop
 * handlers from acting on events these steps cause themselves.
 */
#include "client/grids/cross_tab.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "client/grids/cross_tab_totals.h"
#include "client/grids/lookup_views.h"
#include "client/methodframe/method_frame.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/fill_method.h"
#include "client/methodviews/record_view.h"
#include "client/ui/grid_cell_painter.h"
#include "platform/controls/splitter.h"
#include "platform/core/flag_scope.h"
#include "platform/data/shown_field_text.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/screen.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {

constexpr const char* kTrueText = "True";
constexpr int32_t kTitlePad = 5;
constexpr int32_t kRowTitlePad = 7;
constexpr int32_t kSplitterSize = 7;

std::string Trimmed(const std::string& text) {
  // The cast matters: bytes from 128 up would be negative as signed chars and count as blank. In a
  // text of blanks alone first lands behind last, which gives an empty result.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

// A value's part of a cell key.
std::string KeyPart(const Variant& value) { return ValueText(value) + "|"; }

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ";") + name;
  return joined;
}

// Locate takes a bare value for one field name and an array, indexed from 0, for several names
// joined with semicolons.
Variant KeyValues(const std::vector<Variant>& values) {
  if (values.size() == 1) return values.front();
  Variant array = Variant::CreateArray(0, static_cast<int32_t>(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i) array.SetElement(static_cast<int32_t>(i), values[i]);
  return array;
}

bool Editing(TDataSet& dataSet) {
  return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return AnsiSameText(n, name); });
}

}  // namespace

// The one-pixel surface is never shown; it only gives TextWidth something to measure on.
TCrossTab::TCrossTab(TkuvRecordView& view, TWinControl& parent, TEditorLinks links)
    : view_(view), parent_(parent), links_(std::move(links)), measure_(std::make_unique<TCairoDC>(1, 1)) {}

TCrossTab::~TCrossTab() {
  // The frame and grid let go of the record view before the container goes.
  sideFrame_.reset();
  grid_.reset();
}

// A binding rebuilds everything; the header's items, kept over the rebuilds
// of one binding, stand for the axes of the record bound before it.
void TCrossTab::SetRoles(TCrossTabRoles roles) {
  roles_ = std::move(roles);
  // FillHeader adds items only to an empty header, so clearing it here lets the next Build take
  // the new binding's axes.
  if (header_) header_->Clear();
}

// ---- controls ------------------------------------------------------------------------------------

void TCrossTab::CreateControls() {
  container_ = std::make_unique<TWinControl>();
  // Stays hidden until the end of Build, which shows it only if there is a cell to show.
  container_->SetVisible(false);
  container_->SetParent(&parent_);
  container_->SetAlign(TAlign::alRight);
  columnTotalsBox_ = std::make_unique<TPaintBox>();
  columnTotalsBox_->SetParent(container_.get());
  columnTotalsBox_->SetBounds(0, 0, container_->Width(), kColumnTotalsHeight);
  columnTotalsBox_->SetAlign(TAlign::alBottom);
  columnTotalsBox_->OnPaint = [this](TPaintBox& box) {
    PaintColumnTotals(box.Canvas(), *grid_, columnTotals_, kTotalsPen, box.Height());
  };
  grid_ = std::make_unique<TPalGrid>();
  grid_->SetVisible(false);
  grid_->SetBorderStyle(TBorderStyle::bsNone);
  grid_->SetFixedColor(clBtnShadow);
  grid_->FixedRowAlignment = 0;  // left
  grid_->SetOptions(grid_->Options() | dgeColSizing | dgeEditing | dgeArrowKeyActive);
  grid_->OnCellChanged = [this](TPalGrid&, int32_t col, int32_t row) { CellChanged(col, row); };
  grid_->OnCellEnter = [this](TPalGrid&, int32_t col, int32_t row) { CellEnter(col, row); };
  grid_->OnExit = [this](TControl*) {
    // The pending row is posted before the owner hears of the exit, so Exited finds it stored.
    PostView();
    if (links_.Exited) links_.Exited();
  };
  grid_->OnCanEditCell = [this](TPalGrid&, int32_t col, int32_t, bool& allowed) { allowed = CanEditCell(col); };
  // The totals lie in boxes beside the grid and do not scroll with it, so they are painted again
  // at each new position.
  grid_->OnTopLeftChanged = [this](TControl*) {
    columnTotalsBox_->Invalidate();
    rowTotalsBox_->Invalidate();
  };
  grid_->OnGetEditStyle = [this](TPalGrid&, int32_t, int32_t, bool&, TEditStyle& style) {
    if (IsBooleanCell()) style = TEditStyle::esCheck;
  };
  grid_->SetParent(container_.get());
  grid_->SetAlign(TAlign::alClient);
  sideFrame_ = std::make_unique<TkuvMethodFrame>();
  sideFrame_->SetParent(container_.get());
  sideFrame_->SetAlign(TAlign::alBottom);
  sideFrame_->MaxImageSize = MaxImageSize;
  sideFrame_->OnGetVisible = [this](TCustomMethodFrame&, const std::string& name, bool& visible) {
    // This can only hide a field: one the frame already hides stays hidden.
    visible = visible && SideFrameVisible(name);
  };
  sideFrame_->SetViewType(TViewType::vtFields);
  sideFrame_->AutoSize = true;
  sideFrame_->SetCompact(true);
  sideSplitter_ = std::make_unique<TSplitter>();
  sideSplitter_->SetParent(container_.get());
  sideSplitter_->SetBounds(0, sideFrame_->Top() - kSplitterSize, container_->Width(), kSplitterSize);
  sideSplitter_->SetAlign(TAlign::alBottom);
  header_ = std::make_unique<TCtHeader>();
  header_->SetParent(container_.get());
  header_->SetAlign(TAlign::alTop);
  header_->OnChange = [this] { HeaderChanged(); };
  rowTotalsBox_ = std::make_unique<TPaintBox>();
  rowTotalsBox_->SetParent(container_.get());
  rowTotalsBox_->SetBounds(0, 0, rowTotalsWidth_, container_->Height());
  rowTotalsBox_->SetAlign(TAlign::alRight);
  rowTotalsBox_->OnPaint = [this](TPaintBox& box) {
    // Painting may change the width through the reference. The new width is kept for ShownWidth,
    // and the box is resized only on a difference, so a repaint at the same width does not set off
    // another.
    int32_t width = rowTotalsWidth_;
    PaintRowTotals(box.Canvas(), *grid_, rowTotals_, kTotalsPen, width, box.Height());
    if (width != rowTotalsWidth_) {
      rowTotalsWidth_ = width;
      box.SetBounds(box.Left(), box.Top(), width, box.Height());
    }
  };
  splitter_ = std::make_unique<TSplitter>();
  splitter_->SetColor(clBtnFace);
  splitter_->SetVisible(false);
  splitter_->SetParent(&parent_);
  splitter_->SetBounds(0, 0, kSplitterSize, parent_.Height());
  splitter_->SetAlign(TAlign::alRight);
  if (links_.ShowFillItems) links_.ShowFillItems();
}

int32_t TCrossTab::TextWidth(const std::string& text) {
  TCanvas canvas(measure_.get());
  canvas.Font = grid_->Font();
  return canvas.TextWidth(text);
}

// A title column holds its title with the pad of the width rule, or with the
// room the cell painter keeps on either side of a text when that is more:
// otherwise the painter cuts the title short.
int32_t TCrossTab::TitleWidth(const std::string& title) {
  return TextWidth(title) + std::max(kTitlePad, 2 * kCellTextInset);
}

// ---- building --------------------------------------------------------------------------------------

void TCrossTab::Build() {
  if (!HasAxes()) return;
  // FocusCell below can raise OnCellEnter; with the flag set CellEnter returns at once, so
  // building neither moves view_ nor appends a row.
  TFlagScope building(building_);
  axes_.clear();
  if (!grid_) CreateControls();
  // Runs parallel to roles_.Axes. The views of the first two axes are dropped when Build ends, as
  // their keys and texts are copied by then; those from the third on can move into the header.
  std::vector<std::unique_ptr<TkuvCustomMethodView>> views;
  for (const std::string& name : roles_.Axes) {
    views.emplace_back();
    axes_.push_back(LoadAxis(name, views.back()));
  }
  TField* cell = view_.FindField(roles_.CellField);
  // With a group and a single axis, a second axis with one key is added, so that the grid gets one
  // cell column titled with the cell field's label. Its empty FieldName marks it: SizeGrid, Fill
  // and LocateCell test for that and leave it out of keys and lookups.
  if (!roles_.GroupFields.empty() && axes_.size() == 1 && cell) {
    TCTGridAxis added;
    added.Caption = cell->DisplayLabel();
    added.Keys = {Variant::Empty()};
    added.Texts = {Variant(std::string())};
    axes_.push_back(std::move(added));
  }
  SizeGrid();
  grid_->SetVisible(true);
  if (grid_->RowCount() > 1 && grid_->ColCount() > 1) grid_->FocusCell(1, 1, true);
  if (!container_->Visible() && links_.Resize) links_.Resize();
  // Bound once the container has its width: a frame laid out at no width
  // places no field, and an auto-sized one keeps that layout.
  sideFrame_->SetMethodView(&view_);
  FillHeader(views);
  // An axis without keys leaves only a title row or column, and then both the container and its
  // splitter are hidden.
  const bool shown = grid_->ColCount() >= 2 && grid_->RowCount() > 1;
  container_->SetVisible(shown);
  splitter_->SetVisible(shown);
}

std::unique_ptr<TkuvCustomMethodView> TCrossTab::ListView(const std::string& items) {
  std::unique_ptr<TkuvCustomMethodView> view = NewLookupView(view_, kSimpleListTransaction);
  OpenFields(*view);
  if (!items.empty()) {
    LoadSimpleList(*view, items);
  } else {
    view->Append();  // one row with an empty KEY and VALUE
    view->Post();
  }
  view->First();
  return view;
}

// The keys come from one of three places: a transaction that is run, a list written in
// LookupSource itself, or, with neither, the nested rows. A view is made in each case, which keeps
// the caller's views in step with the axes.
TCTGridAxis TCrossTab::LoadAxis(const std::string& fieldName, std::unique_ptr<TkuvCustomMethodView>& view) {
  TkuvRecordset& rows = *view_.GetResultRecordset();
  const TKUVSymbolDef& def = rows.FieldDef(rows.FieldIndex(fieldName));
  TCTGridAxis axis;
  axis.FieldName = def.Name();
  axis.Caption = def.GetCaption();
  const std::optional<std::string_view> items = SimpleListItems(def.LookupSource);
  const bool transaction = !def.LookupSource.empty() && !items;
  if (transaction) {
    view = NewLookupView(view_, links_.QualifiedTransaction(def.LookupSource));
    OpenFields(*view);
  } else {
    view = ListView(items ? std::string(*items) : std::string());
  }
  // The defaults go in first and the edited row's link values after them. Both are posted before
  // the checksum is taken and the transaction runs, so those two see the same parameters.
  ApplyParamDefaults(*view);
  TDataSet* edited = links_.Edited();
  if (edited) SetLinkParamsFromRow(*view, *edited, links_.Master());
  TFillMethod::PostParams(*view);
  if (TkuvRecordset* params = view->GetParamsRecordset()) axis.Stamp = static_cast<int32_t>(params->DataChecksum());
  if (transaction) {
    RunView(*view);
    axis.Transaction = view->GetTransaction();
    axis.KeyField = def.LookupKey;
    axis.CodeField = def.LookupCode;
    axis.DescriptionField = def.LookupDisplay;
  } else if (items) {
    axis.Transaction = kSimpleListTransaction;
    axis.KeyField = "KEY";
    axis.DescriptionField = "VALUE";
  } else {
    DistinctValues(axis);
    return axis;
  }
  TField* key = view->FindField(axis.KeyField);
  TField* code = axis.CodeField.empty() ? nullptr : view->FindField(axis.CodeField);
  TField* description = axis.DescriptionField.empty() ? nullptr : view->FindField(axis.DescriptionField);
  // Without its key field the axis keeps no keys, and the grid gets no rows or columns for it.
  if (!key) return axis;
  for (view->First(); !view->Eof(); view->Next()) {
    axis.Keys.push_back(key->AsVariant());
    // Code "10" and description "Norte" give "10 - Norte"; with only one of the two fields, the
    // title is that field's text alone.
    std::string title = code ? code->AsString() : std::string();
    if (description) title = code ? title + " - " + description->AsString() : description->AsString();
    axis.Texts.push_back(Variant(title));
  }
  view->First();
  return axis;
}

// The axis field's values among the group's nested rows, first seen first.
void TCrossTab::DistinctValues(TCTGridAxis& axis) {
  axis.KeyField = axis.DescriptionField = axis.FieldName;
  TkuvRecordset& rows = *view_.GetResultRecordset();
  const int32_t field = rows.FieldIndex(axis.FieldName);
  std::vector<int32_t> groupFields;
  for (const std::string& name : roles_.GroupFields) groupFields.push_back(rows.FieldIndex(name));
  const std::vector<Variant> group = GroupValues();
  std::vector<std::string> seen;
  // The loop moves the recordset's own position, so it is put back at the end if it was on a
  // record.
  const int32_t saved = rows.Current();
  for (int32_t r = 0; r < rows.RecordCount(); ++r) {
    rows.GoTo(r);
    bool inGroup = true;
    // Group values compare as texts. A group field the recordset lacks has position -1 and rules
    // out every row.
    for (size_t g = 0; g < groupFields.size() && inGroup; ++g)
      inGroup = groupFields[g] >= 0 && ValueText(rows.GetValueByIndex(groupFields[g])) == ValueText(group[g]);
    if (!inGroup) continue;
    const Variant value = rows.GetValueByIndex(field);
    const std::string text = ValueText(value);
    // Values with the same text count as one, and the first one's Variant becomes the key.
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    axis.Keys.push_back(value);
    axis.Texts.push_back(Variant(text));
  }
  if (saved >= 0 && saved < rows.RecordCount()) rows.GoTo(saved);
}

// One value per group field, in the order of roles_.GroupFields: Fill and LocateCell pair values
// and names by position. A field that cannot be read gives null, so the list never gets shorter
// than the names.
std::vector<Variant> TCrossTab::GroupValues() {
  std::vector<Variant> values;
  TDataSet* edited = links_.Edited();
  for (const std::string& name : roles_.GroupFields) {
    TField* field = edited && edited->Active() ? edited->FindField(name) : nullptr;
    values.push_back(field ? field->AsVariant() : Variant::Null());
  }
  return values;
}

int32_t TCrossTab::AxisColumns() const {
  return axes_.size() > 1 ? static_cast<int32_t>(axes_[1].Keys.size()) : 0;
}

// With three keys on the second axis and two value fields, columns 1 to 3 are cells and 4 and 5
// are value columns; column 0 holds the row titles.
bool TCrossTab::IsValueColumn(int32_t col) const { return col > AxisColumns(); }

int32_t TCrossTab::ShownWidth() const {
  // Uses the totals width of the last paint, so the answer can change once the row totals have
  // been drawn.
  int32_t width = kSplitterSize + grid_->Left() + Screen().ScrollBarWidth + 4 + rowTotalsWidth_;
  for (int32_t c = 0; c < grid_->ColCount(); ++c) width += grid_->ColWidths(c);
  return width;
}

void TCrossTab::SizeGrid() {
  const TCTGridAxis& rows = axes_[0];
  const int32_t rowCount = static_cast<int32_t>(rows.Keys.size()) + 1;
  int32_t colCount = AxisColumns() + 1;
  // Value columns appear only beside cell columns. Four row keys, three column keys and two value
  // fields give 5 rows and 1 + 3 + 2 = 6 columns, titles included.
  if (colCount > 1) colCount += static_cast<int32_t>(roles_.ValueFields.size());
  grid_->SetColCount(colCount);
  grid_->SetRowCount(rowCount);
  grid_->SetFixedCols(colCount > 1 ? 1 : 0);
  grid_->SetFixedRows(rowCount > 1 ? 1 : 0);
  if (rowCount > 1) grid_->SetCells(0, 0, rows.Caption);
  int32_t widest = TextWidth(rows.Caption);
  for (int32_t r = 1; r < rowCount; ++r) {
    const std::string title = Trimmed(ValueText(rows.Texts[static_cast<size_t>(r - 1)]));
    grid_->SetCells(0, r, title);
    widest = std::max(widest, TextWidth(title));
  }
  grid_->SetColWidths(0, widest + kRowTitlePad);
  if (axes_.size() < 2) return;
  const TCTGridAxis& columns = axes_[1];
  if (columns.FieldName.empty()) {
    grid_->SetCells(1, 0, columns.Caption);
    grid_->SetColWidths(1, TitleWidth(columns.Caption));
  } else {
    TField* cell = view_.FindField(roles_.CellField);
    // A column is at least as wide as the field's display width in letters "A": 10 characters at 8
    // pixels give 80, and a title needing 60 leaves it at 80.
    const int32_t cellWidth = cell ? cell->DisplayWidth() * TextWidth("A") : 0;
    for (int32_t c = 1; c <= AxisColumns(); ++c) {
      const std::string title = ValueText(columns.Texts[static_cast<size_t>(c - 1)]);
      grid_->SetCells(c, 0, title);
      grid_->SetColWidths(c, std::max(cellWidth, TitleWidth(title)));
    }
  }
  for (size_t v = 0; v < roles_.ValueFields.size(); ++v) {
    TField* field = view_.FindField(roles_.ValueFields[v]);
    // A value field the view lacks still gets its column, titled with its name, so that column
    // numbers keep matching positions in ValueFields.
    const std::string title = field ? field->DisplayLabel() : roles_.ValueFields[v];
    const int32_t col = AxisColumns() + 1 + static_cast<int32_t>(v);
    grid_->SetCells(col, 0, title);
    grid_->SetColWidths(col, TitleWidth(title));
  }
}

void TCrossTab::FillHeader(std::vector<std::unique_ptr<TkuvCustomMethodView>>& views) {
  // A rebuild within one binding finds the header filled and keeps its items with their views; the
  // newly loaded ones are then let go.
  if (header_->Count() == 0)
    for (size_t i = 2; i < axes_.size() && i < views.size(); ++i)
      header_->Add(axes_[i].Caption, std::move(views[i]), axes_[i].KeyField, axes_[i].DescriptionField);
  TDataSet* edited = links_.Edited();
  for (int32_t i = 0; i < header_->Count(); ++i) {
    TkuvCustomMethodView& view = header_->Item(i).View();
    TkuvRecordset* params = view.GetParamsRecordset();
    // Comparing checksums shows whether the edited row changed the link parameters, and only then
    // does the view run again. An item just added had the same values set in LoadAxis, so it is
    // normally not run twice.
    const uint32_t before = params ? params->DataChecksum() : 0;
    if (edited) SetLinkParamsFromRow(view, *edited, links_.Master());
    TFillMethod::PostParams(view);
    if (params && params->DataChecksum() != before) RunView(view);
    header_->Item(i).LoadValues();
  }
  header_->SetVisible(axes_.size() > 2);
  // The frame shows the nested row's fields that no role takes.
  bool fields = false;
  for (int32_t i = 0; i < sideFrame_->FieldInfoCount() && !fields; ++i) fields = sideFrame_->FieldInfoAt(i).Visible;
  sideFrame_->SetVisible(fields);
  sideSplitter_->SetVisible(fields);
}

// ---- filling -------------------------------------------------------------------------------------

bool TCrossTab::IsBooleanCell() {
  TField* cell = view_.FindField(roles_.CellField);
  return cell && cell->DataType() == TFieldType::ftBoolean;
}

bool TCrossTab::CellEdited() const {
  // A negative X means that no cell has been entered, so there is no earlier text to compare with.
  if (!grid_ || grid_->EnteredCell().X < 0) return false;
  return grid_->Cells(grid_->EnteredCell().X, grid_->EnteredCell().Y) != grid_->EnteredText();
}

void TCrossTab::CommitCell() {
  if (grid_) grid_->ChangeCheck();
}

void TCrossTab::PostView() {
  // LocateCell puts each row it finds into edit mode, so an edit without a change is common; it is
  // left open rather than posted.
  if (view_.Active() && Editing(view_) && view_.Modified()) view_.Post();
}

void TCrossTab::Fill() {
  if (roles_.GroupFields.empty() || !grid_ || axes_.size() < 2) return;
  // Posted first so that the pending row takes part in the pass below; the Cancel further down
  // then ends an edit that had no change to post.
  PostView();
  std::string groupKey, headerKey;
  // Both sides must build the key in one order: group fields, row axis, column axis, header axes,
  // each text followed by "|". Group 7, row A, column X and header value 1 give "7|A|X|1|". Rows
  // of another group or header value find no cell and are skipped.
  for (const Variant& value : GroupValues()) groupKey += KeyPart(value);
  for (int32_t i = 0; i < header_->Count(); ++i) headerKey += KeyPart(header_->Item(i).Value());
  // Keyed by text alone: a hash map finds a row's cell with one hash where
  // a sorted map compares key texts about ten times a row.
  const TCTGridAxis &rows = axes_[0], &columns = axes_[1];
  std::unordered_map<std::string, TCellRef> cells;
  cells.reserve(rows.Keys.size() * columns.Keys.size());
  for (size_t n = 0; n < rows.Keys.size(); ++n) {
    const std::string rowKey = groupKey + KeyPart(rows.Keys[n]);
    for (size_t m = 0; m < columns.Keys.size(); ++m)
      cells[rowKey + (columns.FieldName.empty() ? std::string() : KeyPart(columns.Keys[m])) + headerKey] =
          TCellRef{static_cast<int32_t>(m) + 1, static_cast<int32_t>(n) + 1};
  }
  groupBookmarks_.clear();
  view_.Cancel();
  std::vector<TField*> keyFields;
  for (const std::string& name : roles_.GroupFields) keyFields.push_back(&view_.FieldByName(name));
  for (const TCTGridAxis& axis : axes_)
    if (!axis.FieldName.empty()) keyFields.push_back(&view_.FieldByName(axis.FieldName));
  std::vector<TField*> values;
  for (const std::string& name : roles_.ValueFields) values.push_back(&view_.FieldByName(name));
  TField& cell = view_.FieldByName(roles_.CellField);
  const bool boolean = cell.DataType() == TFieldType::ftBoolean;
  const int32_t firstValueCol = AxisColumns() + 1, colCount = grid_->ColCount();
  // The texts gather here, a cell's last row winning as in the grid, and go
  // into the grid once each.
  std::vector<std::string> texts(static_cast<size_t>(colCount * grid_->RowCount()));
  // The texts lie row by row: with 6 columns, column 2 of row 3 is at 3 * 6 + 2 = 20.
  auto text = [&](int32_t col, int32_t row) -> std::string& { return texts[static_cast<size_t>(row * colCount + col)]; };
  view_.DisableControls();
  try {
    std::string key;
    for (view_.First(); !view_.Eof(); view_.Next()) {
      key.clear();
      for (TField* field : keyFields) key += field->AsString() + "|";
      auto found = cells.find(key);
      if (found == cells.end()) continue;
      const auto [col, row] = found->second;
      std::string shown = EditedFieldText(cell);
      // Whatever text the field gives, the grid holds "1" or "0", an empty one becoming "0";
      // CellChanged tests for "1" when it writes the value back.
      if (boolean)
        shown = shown == kTrueText || (!shown.empty() && (shown[0] == '1' || shown[0] == 'T' || shown[0] == 't')) ? "1"
                                                                                                              : "0";
      text(col, row) = std::move(shown);
      for (size_t v = 0; v < values.size(); ++v) {
        std::string& value = text(firstValueCol + static_cast<int32_t>(v), row);
        if (value.empty()) value = EditedFieldText(*values[v]);  // the first row wins
      }
      // Only rows that landed in a cell are kept, so CopyToGroup later reaches just the rows shown
      // here.
      groupBookmarks_.push_back(view_.GetBookmark());
    }
  } catch (...) {
    view_.EnableControls();
    throw;
  }
  // Cells without a nested row are written too, as empty texts, which clears what an earlier
  // header value left there.
  for (int32_t r = grid_->FixedRows(); r < grid_->RowCount(); ++r)
    for (int32_t c = grid_->FixedCols(); c < colCount; ++c) grid_->SetCells(c, r, text(c, r));
  grid_->SaveCurrentCell();
  view_.First();
  view_.EnableControls();
  UpdateTotals();
}

void TCrossTab::UpdateTotals() {
  // The totals are computed from the grid's own cells, so the cell texts must be in place before
  // this runs.
  columnTotals_ = ColumnTotals(*grid_);
  rowTotals_ = RowTotals(*grid_);
  columnTotalsBox_->Invalidate();
  rowTotalsBox_->Invalidate();
}

// ---- cells -----------------------------------------------------------------------------------------

void TCrossTab::LocateCell(int32_t col, int32_t row) {
  TFlagScope applying(applying_);
  std::vector<std::string> names = roles_.GroupFields;
  std::vector<Variant> values = GroupValues();
  for (size_t i = 0; i < axes_.size(); ++i) {
    const TCTGridAxis& axis = axes_[i];
    if (axis.FieldName.empty()) continue;
    // Row 1 stands for key 0 of the first axis and column 1 for key 0 of the second, since the
    // titles take row and column 0. Later axes have no grid index; their values come from header
    // item i - 2.
    const int32_t index = i == 0 ? row - 1 : i == 1 ? col - 1 : -1;
    Variant value;
    if (i >= 2)
      value = static_cast<int32_t>(i) - 2 < header_->Count() ? header_->Item(static_cast<int32_t>(i) - 2).Value()
                                                                : Variant::Empty();
    else if (index >= 0 && index < static_cast<int32_t>(axis.Keys.size()))
      value = axis.Keys[static_cast<size_t>(index)];
    else
      return;  // outside the axis: no nested row stands for it
    names.push_back(axis.FieldName);
    values.push_back(value);
  }
  // Set only for a cell within the axes; HeaderChanged uses it to find the same cell again.
  currentRow_ = row;
  currentCol_ = col;
  if (view_.Locate(Joined(names), KeyValues(values), 0)) {
    view_.Edit();
    return;
  }
  view_.Append();
  // The appended row takes its keys at once, so that it belongs to this cell when posted. Empty
  // values are left out, while null ones are written.
  for (size_t k = 0; k < names.size(); ++k)
    if (!values[k].IsEmpty()) view_.FieldByName(names[k]).SetAsVariant(values[k]);
}

void TCrossTab::CellEnter(int32_t col, int32_t row) {
  if (col <= 0 || row <= 0 || building_) return;
  PostView();
  // A value column has no nested row of its own, so entering it goes to the row of the first cell
  // column.
  LocateCell(IsValueColumn(col) ? 1 : col, row);
}

void TCrossTab::SetCellText(int32_t col, int32_t row, const std::string& text) {
  grid_->SetCells(col, row, text);
  CellChanged(col, row);
  // Posts at once, since a fill goes on to another cell and so to another nested row.
  PostView();
}

void TCrossTab::CellChanged(int32_t col, int32_t row) {
  // The grid is written again while a change is being applied; the flag keeps that from being
  // taken for a further change.
  if (col == 0 || row == 0 || applying_) return;
  TFlagScope applying(applying_);
  const std::string text = grid_->Cells(col, row);
  if (!IsValueColumn(col)) {
    // The row is not posted here: it stays open until another cell is entered, the grid is left or
    // SetCellText posts it.
    LocateCell(col, row);
    TField& cell = view_.FieldByName(roles_.CellField);
    if (cell.DataType() == TFieldType::ftBoolean)
      cell.SetAsBoolean(text == "1");
    else
      WriteCell(cell, col, row, text);
  } else {
    // With three cell columns, column 5 is value field 5 - 3 - 1 = 1, counted from 0.
    const std::string& name = roles_.ValueFields.at(static_cast<size_t>(col - AxisColumns() - 1));
    // A value column belongs to the whole grid row, so its text goes to the nested row of every
    // cell column. LocateCell appends those that do not exist, and each is posted before the next
    // one is located.
    for (int32_t c = 1; c <= AxisColumns(); ++c) {
      LocateCell(c, row);
      WriteCell(view_.FieldByName(name), col, row, text);
      PostView();
    }
  }
  UpdateTotals();
}

void TCrossTab::WriteCell(TField& field, int32_t col, int32_t row, const std::string& text) {
  field.SetText(text);
  // Only a stored float field with a value is rounded; for the rest the grid keeps the text as
  // typed.
  if (field.DataType() != TFieldType::ftFloat || field.FieldKind() != TFieldKind::fkData || field.IsNull()) return;
  // The field stores its own decimals (N 15.2: two); the cell shows what it stores.
  const double scale = std::pow(10.0, view_.ResultSymbolDef(field.FieldNo() - 1).Decimals());
  field.SetAsFloat(std::round(field.AsFloat() * scale) / scale);
  // The column is passed in because a value column writes to several nested rows but shows in one
  // grid cell, which is not the one last located.
  grid_->SetCells(col, row, EditedFieldText(field));
}

bool TCrossTab::CanEditCell(int32_t col) {
  if (IsValueColumn(col)) {
    const size_t v = static_cast<size_t>(col - AxisColumns() - 1);
    TField* field = v < roles_.ValueFields.size() ? view_.FindField(roles_.ValueFields[v]) : nullptr;
    return field && !field->ReadOnly;
  }
  TkuvRecordset& rows = *view_.GetResultRecordset();
  const int32_t index = rows.FieldIndex(roles_.CellField);
  // An enabling expression, when it can be evaluated, decides alone; the field's ReadOnly counts
  // only without one.
  if (index >= 0 && !rows.FieldDef(index).EnabledExpression.empty() && links_.Evaluate)
    return links_.Evaluate(rows.FieldDef(index).EnabledExpression);
  TField* cell = view_.FindField(roles_.CellField);
  return cell && !cell->ReadOnly;
}

bool TCrossTab::SideFrameVisible(const std::string& fieldName) {
  if (AnsiSameText(fieldName, roles_.CellField)) return false;
  return !Contains(roles_.GroupFields, fieldName) && !Contains(roles_.Axes, fieldName) &&
         !Contains(roles_.ValueFields, fieldName);
}

void TCrossTab::HeaderChanged() {
  // Fill leaves view_ on its first row, so the cell last located is looked up again, now under the
  // new header value. The size checks matter because the grid may have shrunk since.
  Fill();
  if (currentCol_ > 0 && currentRow_ > 0 && currentCol_ < grid_->ColCount() && currentRow_ < grid_->RowCount())
    LocateCell(currentCol_, currentRow_);
}

// ---- fill items and the group's rows -------------------------------------------------------------

void TCrossTab::FillColumn() {
  if (!grid_) return;
  const int32_t col = grid_->Col();
  // Read once before the loop, because writing a cell can change its text, for example by
  // rounding.
  const std::string text = grid_->Cells(col, grid_->Row());
  for (int32_t r = grid_->FixedRows(); r < grid_->RowCount(); ++r) SetCellText(col, r, text);
}

void TCrossTab::FillRow() {
  if (!grid_) return;
  const int32_t row = grid_->Row();
  const std::string text = grid_->Cells(grid_->Col(), row);
  for (int32_t c = grid_->FixedCols(); c < grid_->ColCount(); ++c) SetCellText(c, row, text);
}

void TCrossTab::FillAll() {
  if (!grid_) return;
  const std::string text = grid_->Cells(grid_->Col(), grid_->Row());
  for (int32_t r = grid_->FixedRows(); r < grid_->RowCount(); ++r)
    for (int32_t c = grid_->FixedCols(); c < grid_->ColCount(); ++c) SetCellText(c, r, text);
}

void TCrossTab::CopyToGroup(TField& field) {
  if (copying_ || !view_.Active() || !view_.FindField(field.FieldName())) return;
  // Post can lead to RecordPosted, which would add to groupBookmarks_ while this loop runs over
  // it; with the flag set it returns first. Afterwards view_ stays on the last row copied to.
  TFlagScope copying(copying_);
  const Variant value = field.AsVariant();
  for (const TBookmark& bookmark : groupBookmarks_) {
    view_.GotoBookmark(bookmark);
    view_.Edit();
    view_.FieldByName(field.FieldName()).SetAsVariant(value);
    view_.Post();
  }
}

void TCrossTab::RecordPosted() {
  if (copying_ || roles_.GroupFields.empty()) return;
  const TBookmark bookmark = view_.GetBookmark();
  // A row appended after the last Fill is not in the list yet; adding it here lets CopyToGroup
  // reach it, and the search keeps a row posted twice from being listed twice.
  if (std::find(groupBookmarks_.begin(), groupBookmarks_.end(), bookmark) == groupBookmarks_.end())
    groupBookmarks_.push_back(bookmark);
}

}  // namespace kuv
