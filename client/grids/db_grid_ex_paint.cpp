// The data grid's painting: each cell's state goes to the control's painter
// through IGridCellData; the painter draws the part into the thread's cell
// buffer, where the grid adds HTML-subset content and pictures, and the
// buffer is copied onto the grid. Group rows are one wide cell; rows are
// sized to their HTML-subset content, measuring only the rows that show.
#include <algorithm>
#include <utility>

#include "client/grids/column_ex.h"
#include "client/grids/db_grid_ex.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/back_buffer.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/font_data.h"
#include "client/ui/grid_cell_data.h"
#include "client/ui/html/draw_html_text.h"
#include "client/ui/paint_manager.h"
#include "platform/controls/message_queue.h"
#include "platform/text/ansi_case.h"
#include "server/common/objects/com_string.h"

namespace kuv {

namespace {

// Used by both DrawCellContent and ContentHeight: text must wrap at the same width when measured
// and when drawn, or rows get the wrong height.
constexpr int32_t kContentInset = 3;
constexpr int32_t kDropButtonWidth = 15;

// The painted cell as the painter reads it.
class TDBGridExCellData : public TInterfacedObject, public IGridCellData {
 public:
  // Holds no cell of its own: each getter reads the grid's paint_ at the moment of the call, so
  // one object serves all cells and its answers hold just while that cell is painted.
  explicit TDBGridExCellData(TDBGridEx& grid) : grid_(grid) {}
  KUV_INTERFACED(TDBGridExCellData, IGridCellData)
  // Cells of one font share its data, which painters only read.
  void GetFont(IntfPtr<IFontData>& font) override {
    TCanvasFont painted = grid_.PaintedFont();
    // A changed font gets a new object instead of altering the old one, so a painter that kept the
    // earlier data still sees the earlier font.
    if (!font_ || !(painted == fontOf_)) {
      font_ = IntfPtr<IFontData>(new TFontData(painted));
      fontOf_ = std::move(painted);
    }
    font = font_;
  }
  bool GetHideSelection() override { return false; }
  int32_t GetCellKind() override { return grid_.PaintedCellKind(); }
  int32_t GetAlignment() override { return grid_.PaintedAlignment(); }
  int32_t GetState() override { return grid_.CellPaint().State; }
  int32_t GetCol() override { return grid_.CellPaint().Col; }
  int32_t GetRow() override { return -1; }
  void GetRect(TRect& rect) override { rect = grid_.CellPaint().Rect; }
  // One text object serves cell after cell while no painter keeps it.
  void GetText(IntfPtr<IString>& text) override {
    // A count above 1 means somebody besides this object holds the text; overwriting it would
    // change what they hold, so a new one is made.
    if (!text_ || text_->RefCount() > 1) text_ = IntfPtr<TString>(new TString);
    text_->SetText(grid_.PaintedText().c_str());
    text = text_;
  }
  TColor GetBackgroundOverride() override { return grid_.CellPaint().BackColor; }
  TColor GetFontOverride() override { return grid_.CellPaint().ForeColor; }
  int32_t GetGroupLevel() override { return grid_.CellPaint().GroupLevel; }
  bool CustomDraw() override { return grid_.CustomDrawCell(); }

 private:
  TDBGridEx& grid_;
  IntfPtr<IFontData> font_;
  TCanvasFont fontOf_;
  IntfPtr<TString> text_;
};

// "${NAME}" words of HTML-subset content take the grid's field values.
class TGridVariables : public IHTMLVariables {
 public:
  explicit TGridVariables(TDBGridEx& grid) : grid_(grid) {}
  // Goes through GetFieldValue, which picks the right source for painting or for measuring.
  void GetValue(const std::string& name, Variant& value) override { value = grid_.GetFieldValue(name); }

 private:
  TDBGridEx& grid_;
};

// Codes for the painter: 0 left, 1 right, 2 centre.
int32_t AlignmentCode(TAlignment alignment) {
  return alignment == TAlignment::taRightJustify ? 1 : alignment == TAlignment::taCenter ? 2 : 0;
}

TColumnEx* AsColumnEx(TColumn* column) { return dynamic_cast<TColumnEx*>(column); }

// The column draws HTML-subset text of its own: a content format, or its field's text with AutoHeight.
bool DrawsHtml(TColumn* column) {
  TColumnEx* ex = AsColumnEx(column);
  return ex && (!ex->ContentFormat().empty() || (ex->AutoHeight() && column->Field()));
}

}  // namespace

TRect TDBGridEx::DropButtonRect(const TRect& title) {
  // A title from x 20 to 84 and y 0 to 23 gives a button from 69 to 83 and 0 to 22, leaving the
  // title's last pixel column and row free.
  return {title.Right - kDropButtonWidth, title.Top, title.Right - 1, title.Bottom - 1};
}

std::unique_ptr<THLGridColumns> TDBGridEx::CreateColumns() { return std::make_unique<TColumnsEx>(this); }

// ---- what the painter reads ----------------------------------------------------------------------

TColumn* TDBGridEx::PaintedColumn() {
  const auto& columns = VisibleColumns();
  // Null is a normal answer: the indicator has index -1, and the blank title strip passes an index
  // one past the last column. Callers must handle it.
  if (paint_.Col < 0 || paint_.Col >= static_cast<int32_t>(columns.size())) return nullptr;
  return columns[static_cast<size_t>(paint_.Col)];
}

TCanvasFont TDBGridEx::PaintedFont() {
  TColumn* column = PaintedColumn();
  if (!column) return Font();
  return (paint_.State & kCellFixed) ? column->Title().Font() : column->Font();
}

int32_t TDBGridEx::PaintedCellKind() {
  // A cell below the last row has no record: no check box or picture of its own.
  if (paint_.Outside) return 0;
  TColumn* column = PaintedColumn();
  TField* field = column ? column->Field() : nullptr;
  if (!field) return 0;
  // The order decides: a lookup field counts as 3 whatever its data type, and memo is tested
  // before IsBlob() so that it keeps its own code.
  if (field->FieldKind() == TFieldKind::fkLookup) return 3;
  if (field->DataType() == TFieldType::ftBoolean) return 2;
  if (field->DataType() == TFieldType::ftMemo) return 6;
  return field->IsBlob() ? 5 : 0;
}

int32_t TDBGridEx::PaintedAlignment() {
  TColumn* column = PaintedColumn();
  if (!column) return 0;
  // Data cells carry Row -1, so a fixed cell takes its title's alignment just in the title rows
  // and is left aligned elsewhere.
  if (paint_.State & kCellFixed) return paint_.Row >= 0 && paint_.Row < TitleOffset() ? AlignmentCode(column->Title().Alignment()) : 0;
  return column->Field() ? AlignmentCode(column->Alignment()) : 0;
}

std::string TDBGridEx::PaintedText() {
  // The order of these tests matters. Outside comes first so that the blank title strip and the
  // cells below the last row stay empty; titles and group rows follow, because neither shows the
  // current record's field text.
  if (paint_.Outside) return {};
  TColumn* column = PaintedColumn();
  if (paint_.State & (kCellFixed | kCellIndicator)) return column ? column->Title().Caption() : paint_.PanelText;
  if (paint_.GroupLevel >= 0) {
    if (paint_.GroupLevel >= static_cast<int32_t>(GroupFields.size())) return {};
    TField* group = DataLink().DataSet()->FindField(GroupFields[static_cast<size_t>(paint_.GroupLevel)]);
    return group ? group->DisplayText() : std::string();
  }
  TField* field = column ? column->Field() : nullptr;
  // HTML cells answer empty because DrawCellContent draws their text after the painter; returning
  // it here too would draw it twice.
  if (!field || field->IsNull() || DrawsHtml(column)) return {};
  if (field->DataType() == TFieldType::ftBoolean) return field->AsBoolean() ? "1" : "0";
  return LookupText(*field);
}

bool TDBGridEx::CustomDrawCell() {
  TColumn* column = PaintedColumn();
  // buffer_ is set while PaintPart runs, so a painter's question outside that time is answered
  // with false.
  if (paint_.Outside || !OnCustomDrawCell || !column || !buffer_) return false;
  bool doDefault = true;
  WithCanvasOn(*buffer_, [&] {
    OnCustomDrawCell(*this, paint_.Rect, paint_.Col, *column, (paint_.State & kCellFixed) ? gdFixed : 0, doDefault);
  });
  // True means the handler has drawn the cell itself, which it tells by clearing doDefault.
  return !doDefault;
}

Variant TDBGridEx::GetFieldValue(const std::string& name) {
  // UpdateRowHeights moves the recordset's own position while measuring, so values come straight
  // from there; while painting, the dataset stands on the row being drawn.
  if (measuring_) return View()->GetRecordset()->GetValue(name);
  return DataLink().DataSet()->FieldByName(name).AsVariant();
}

// ---- cells -----------------------------------------------------------------------------------------

void TDBGridEx::ResetColors() {
  // clNone means no override. This must run before each OnChangeDrawing call, or one cell's
  // colours would carry over to the next.
  paint_.Highlighted = false;
  paint_.ForeColor = paint_.BackColor = clNone;
}

void TDBGridEx::PaintPart(TDeviceContext& buffer, const char* part, const TRect& rect) {
  // painter_ is set for the length of Paint(); parts painted at other times ask the paint manager.
  IntfPtr<IPainter> painter = painter_ ? painter_ : PaintManager().GetControlPainter(this);
  if (!painter) return;
  if (!cellData_) cellData_ = IntfPtr<IInterface>(static_cast<IGridCellData*>(new TDBGridExCellData(*this)));
  // The earlier buffer is put back on both ways out, so a painter that throws leaves no pointer to
  // a buffer no longer in use.
  TDeviceContext* saved = std::exchange(buffer_, &buffer);
  try {
    painter->Paint(adapter_.get(), &buffer, cellData_.get(), rect, part);
  } catch (...) {
    buffer_ = saved;
    throw;
  }
  buffer_ = saved;
}

bool TDBGridEx::ShowsSelection() { return Focused() || !(Options() & Opt(TDBGridExOption::dgeHideSelection)); }

void TDBGridEx::DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState state) {
  if (col < IndicatorOffset() || row < TitleOffset()) DrawFixedCell(col, row, rect);
  else DrawDataCell(col, row, rect, state);
  // While batching, a row is copied once, at its last column or when the next column has no
  // visible rectangle; without batching, each cell is copied at once.
  if (!batchingRows_ || col + 1 >= ColCount() || IsRectEmpty(CellRect(col + 1, row))) CopyBufferedRow();
  Canvas().Brush.Style = TBrushStyle::bsClear;
}

TRect TDBGridEx::BufferCell(const TRect& rect, int32_t width, int32_t height) {
  // A cell joins the held strip if it starts where the strip ends and has the same top and height.
  // With {20, 23, 84, 47} held, a cell at x 84, y 23 and height 24 extends it; any other cell
  // first sends the strip to the grid.
  const bool continues = !IsRectEmpty(bufferedRow_) && rect.Left == bufferedRow_.Right &&
                         rect.Top == bufferedRow_.Top && rect.Top + height == bufferedRow_.Bottom;
  if (!continues) {
    CopyBufferedRow();
    bufferedRow_ = {rect.Left, rect.Top, rect.Left, rect.Top + height};
  }
  // Uses the width passed in, which can differ from the rectangle's: fixed cells are clipped and
  // group cells widened.
  bufferedRow_.Right = rect.Left + width;
  // The painter still sees the cell at (0, 0): the buffer's origin moves it to its x.
  GrowBackBuffer(bufferedRow_.Right, height).State().Origin = {rect.Left, 0};
  return {0, 0, width, height};
}

void TDBGridEx::CopyBufferedRow() {
  TCairoDC& buffer = GrowBackBuffer(1, 1);
  // The origin left by the last cell must go before the copy, since the held strip is given in the
  // buffer's own coordinates: the same x as on the grid, but y from 0.
  buffer.State().Origin = {};
  if (IsRectEmpty(bufferedRow_)) return;
  const TRect held{bufferedRow_.Left, 0, bufferedRow_.Right, bufferedRow_.Height()};
  Canvas().Handle()->CopyRect(buffer, held, {bufferedRow_.Left, bufferedRow_.Top});
  // Emptied so that a further call copies nothing and the next cell starts a new strip.
  bufferedRow_ = {};
}

void TDBGridEx::DrawFixedCell(int32_t col, int32_t row, const TRect& rect) {
  // Clipped at the client's right edge, so a partly visible title has its drop button placed
  // within the part that shows.
  const int32_t width = std::min(rect.Width(), GridClientRect().Right - rect.Left);
  if (width <= 0 || rect.Height() <= 0) return;
  const TRect r = BufferCell(rect, width, rect.Height());
  paint_.Col = RawToDataColumn(col);
  paint_.Row = row;
  paint_.Rect = r;
  paint_.GroupLevel = -1;
  const bool title = row < TitleOffset(), dataTitle = title && col >= IndicatorOffset();
  // The indicator's run below the last row starts without the fixed state and so paints as a plain
  // empty cell.
  int32_t state = paint_.Outside && col < IndicatorOffset() ? 0 : kCellFixed;
  const bool dragging = drag_.Dragging();
  if (col == Col()) state |= kCellSelected;
  if (dataTitle && col == mouseDownColumn_ && !dragging && !dropButtonHit_) state |= kCellPressed;
  if (dataTitle && col == dropTarget_) state |= dropRight_ ? kCellDropRight : kCellDropLeft;
  TColumn* column = PaintedColumn();
  if (dataTitle && column && !paint_.Outside) {
    auto has = [this](const std::string& entry) {
      return std::any_of(SortFields.begin(), SortFields.end(), [&](const std::string& e) { return AnsiSameText(e, entry); });
    };
    // Entries are a field name, with " desc" for descending. Ascending is tested first, so with
    // both "PRODUTO" and "PRODUTO desc" in the list the title is marked ascending.
    if (has(column->FieldName())) state |= kCellSortAscending;
    else if (has(column->FieldName() + " desc")) state |= kCellSortDescending;
    if (col == hotColumn_) state |= kCellHot;
  }
  TDataSet* dataSet = DataLink().DataSet();
  if (col < IndicatorOffset() && DataLink().Active() && !paint_.Outside) {
    // Replaces the fixed state for record rows; the title row gets it back below and so carries
    // both.
    state = (state & ~kCellFixed) | kCellIndicator;
    if (title) {
      state |= kCellFixed;
      const int32_t records = dataSet->RecordCount();
      // The title is checked when every record is selected; the test for more than 0 keeps an
      // empty dataset, where 0 equals 0, unchecked.
      if (records > 0 && records == SelectedRows().Count()) state |= kCellChecked;
    } else if (row - TitleOffset() < dataSet->BufferedRecords()) {
      // CurrentRowSelected() answers for the current record, so it is asked with the dataset on
      // this row. With one title row, grid row 3 is buffer row 2.
      AtBufferRow(row - TitleOffset(), [&] {
        if (SelectedRows().CurrentRowSelected()) state |= kCellChecked;
      });
    }
  }
  paint_.State = state;
  ResetColors();
  if (OnChangeDrawing) OnChangeDrawing(*this, paint_.Col, row, state, paint_.Highlighted, paint_.ForeColor, paint_.BackColor);
  TCairoDC& buffer = GrowBackBuffer(r.Right, r.Bottom);
  PaintPart(buffer, "cell", r);
  if (!(Options() & Opt(TDBGridExOption::dgeEditing)) && dataTitle && column && !paint_.Outside && !dragging &&
      !(state & kCellPressed)) {
    // The painter reads rectangle and state from paint_, so both are switched to the button's
    // before the second part is painted over the title.
    paint_.Rect = DropButtonRect(r);
    paint_.State = state | DropButtonState(*column);
    PaintPart(buffer, "dropbutton", paint_.Rect);
  }
  ResetColors();
}

void TDBGridEx::DrawDataCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState gridState) {
  const int32_t dataRow = row - TitleOffset();
  int32_t state = 0;
  if ((gridState & gdFocused) && (Options() & Opt(TDBGridExOption::dgeShowFocus))) state |= kCellFocused;
  if (row == Row() && ShowsSelection()) state |= kCellSelected;
  if (row == TopRow()) state |= kCellFirstVisibleRow;
  // When scrolled, the first data column showing is LeftCol(); the maximum keeps the indicator
  // from counting as it.
  if (col == std::max(LeftCol(), IndicatorOffset())) state |= kCellFirstColumn;
  if (col == ColCount() - 1) state |= kCellLastColumn;
  paint_.Col = RawToDataColumn(col);
  paint_.Row = -1;
  paint_.State = state;
  paint_.GroupLevel = -1;
  paint_.Rect = {0, 0, rect.Width(), rect.Height()};
  TColumn* column = PaintedColumn();
  TDataSet* dataSet = DataLink().DataSet();
  // Held as a function so that it can run with the dataset placed on the row, or with Outside set
  // when there is no record.
  auto paint = [&] {
    ResetColors();
    if (OnChangeDrawing && !paint_.Outside)
      OnChangeDrawing(*this, paint_.Col, -1, state, paint_.Highlighted, paint_.ForeColor, paint_.BackColor);
    if (!paint_.Outside && IsGroupRow()) return DrawGroupCell(col, rect);
    // Set after the handler has run, which therefore gets the state without it, and before
    // ApplyCellLook, which reads it.
    if (!paint_.Outside && HighlightCell(paint_.Col, dataRow, gridState, {})) paint_.State |= kCellChecked;
    const bool raised = !paint_.Outside && column && ApplyCellLook(*column, dataRow);
    paint_.Rect = BufferCell(rect, rect.Width(), rect.Height());
    TCairoDC& buffer = GrowBackBuffer(paint_.Rect.Right, paint_.Rect.Bottom);
    PaintPart(buffer, "cell", paint_.Rect);
    if (raised) {
      TCanvas edges(&buffer);
      HlGridRaisedEdges(edges, HlGridRaisedFill(paint_.Rect));
    }
    if (!paint_.Outside && column) {
      // PaintPart has already put the old buffer_ back, so it is set again for DrawCellContent,
      // which draws over the painter's background.
      buffer_ = &buffer;
      try {
        DrawCellContent(*column);
      } catch (...) {  // the cell keeps what was painted before
      }
      buffer_ = nullptr;
    }
    ResetColors();
  };
  // Both limits count: the dataset may hold fewer records than there are rows, and the link's
  // buffer may be shorter than the dataset's. Rows past either are painted as empty cells.
  if (column && DataLink().Active() && dataRow < std::min(dataSet->BufferedRecords(), DataLink().BufferCount())) {
    AtBufferRow(dataRow, paint);
  } else {
    const bool outside = std::exchange(paint_.Outside, true);
    paint();
    paint_.Outside = outside;
  }
}

bool TDBGridEx::ApplyCellLook(TColumn& column, int32_t dataRow) {
  TCellLook look{column.Has(cvColor) ? column.Color() : clNone, clNone};
  DataCellLook(column, dataRow, paint_.State & kCellChecked, look);
  // A colour set by OnChangeDrawing wins; then comes what DataCellLook leaves in look, which
  // starts from the column's own colour.
  if (paint_.BackColor == clNone) paint_.BackColor = look.Back;
  if (paint_.ForeColor == clNone) paint_.ForeColor = look.Fore;
  return look.Raised;
}

// A group row is painted once, in the first column that shows, as wide as the shown columns.
void TDBGridEx::DrawGroupCell(int32_t col, const TRect& rect) {
  // The row's other columns paint nothing, as the wide cell from the first one already covers
  // them.
  if (col != std::max(LeftCol(), IndicatorOffset())) return;
  const int32_t clientRight = GridClientRect().Right + 1;
  // With the first column at x 20 and the last one ending at 272, the cell is 252 wide. Without a
  // known right edge it runs to the client's.
  const int32_t right = lastVisibleRight_ >= 0 ? std::min(lastVisibleRight_, clientRight) : clientRight;
  if (right <= rect.Left) return;
  paint_.Rect = BufferCell(rect, right - rect.Left, rect.Height());
  // Set before painting because PaintedText picks the group field by it, and reset afterwards so
  // that later cells are not taken for group cells.
  paint_.GroupLevel = DataLink().DataSet()->FieldByName("_level").AsInteger();
  PaintPart(GrowBackBuffer(paint_.Rect.Right, paint_.Rect.Bottom), "group", paint_.Rect);
  paint_.GroupLevel = -1;
  ResetColors();
}

void TDBGridEx::DrawCellContent(TColumn& column) {
  const TRect& r = paint_.Rect;
  TRect box{r.Left + kContentInset, r.Top + kContentInset, r.Right - kContentInset, r.Bottom - kContentInset};
  TField* field = column.Field();
  TColumnEx* ex = AsColumnEx(&column);
  TCanvas canvas(buffer_);
  canvas.Brush.Style = TBrushStyle::bsClear;
  TGridVariables variables(*this);
  // A content format goes before the field's own text, and pictures come last, so a blob column
  // with a format shows the format.
  if (ex && !ex->ContentFormat().empty()) {
    DrawHtmlTextEx(canvas, ex->ContentFormat(), column.Font(), false, box, &variables);
  } else if (ex && ex->AutoHeight() && field) {
    TCanvasFont font = column.Font();
    // Text drawn here bypasses the painter, so the cell's font colour has to be applied by hand.
    if (paint_.ForeColor != clNone) font.Color = paint_.ForeColor;
    DrawHtmlTextEx(canvas, field->AsString(), font, false, box, &variables);
  } else if (field && field->IsBlob() && IsImageField(*field)) {
    DrawImage(*field);
  }
}

// ---- the whole grid --------------------------------------------------------------------------------

void TDBGridEx::Paint() {
  if (redrawLock_ > 0) return;  // the last EndRedraw repaints the whole window
  lastVisibleRight_ = -1;
  // Searches from the right for the last column with a visible width. It measures in the top data
  // row, so without one the value stays -1.
  for (int32_t c = ColCount() - 1; c >= IndicatorOffset() && TitleOffset() < RowCount(); --c) {
    const TRect cell = CellRect(c, TopRow());
    if (cell.Right > cell.Left) {
      lastVisibleRight_ = cell.Right;
      break;
    }
  }
  // Cleared before the cells are drawn; if either is set once painting ends, the progress timer is
  // started below.
  imagesPending_ = namesPending_ = false;
  // One painter for every cell of this paint: asking the paint manager per cell costs a lock and the class names.
  painter_ = PaintManager().GetControlPainter(this);
  const bool outside = paint_.Outside;
  try {
    // Each row's last cell copies the row (DrawCell), so the footer still
    // paints over the cells.
    batchingRows_ = true;
    TCustomHLGrid::Paint();
    // Must be set before the next call, so that the cells painted there take no text, check marks
    // or handler colours from a record.
    paint_.Outside = true;
    PaintBeyondCells();
    // PaintBeyondCells does not go through DrawCell, so its last strip would otherwise stay in the
    // buffer.
    CopyBufferedRow();
    batchingRows_ = false;
  } catch (...) {
    // The held strip is dropped, not copied, and the origin reset, so the next paint does not
    // begin with leftovers of the failed one.
    bufferedRow_ = {};
    GrowBackBuffer(1, 1).State().Origin = {};
    batchingRows_ = false;
    paint_.Outside = outside;
    painter_ = nullptr;
    throw;
  }
  paint_.Outside = outside;
  painter_ = nullptr;
  // progressRunning_ keeps further paints from starting the timer again while it runs.
  if ((imagesPending_ || namesPending_) && !progressRunning_ && HandleAllocated()) {
    progressRunning_ = true;
    SetTimer(Handle(), kProgressTimer, kProgressMs);
  }
}

// The columns run on below the last row, as one empty cell each, down to a
// row's height above the bottom; the title strip right of the last column
// is a blank title.
void TDBGridEx::PaintBeyondCells() {
  const TRect client = GridClientRect();
  // The last row's bottom, read in a column that shows: column 0 scrolls away without fixed columns.
  const int32_t shownCol = FixedCols() > 0 ? 0 : LeftCol();
  int32_t bottom = 0;
  // Rows that do not show have a bottom of 0, so this walks up to the lowest one that does.
  for (int32_t row = RowCount() - 1; row >= 0 && bottom == 0; --row) bottom = CellRect(shownCol, row).Bottom;
  // With the last row ending at 71, a client height of 200 and rows of 24, 129 pixels are left;
  // the run ends at 175 and is 104 high.
  if (client.Bottom - bottom > DefaultRowHeight()) {
    const int32_t areaBottom = client.Bottom - DefaultRowHeight() - 1;
    for (int32_t col = 0; col < ColCount(); ++col) {
      const TRect cell = CellRect(col, TopRow());
      if (cell.Right <= cell.Left) continue;
      const TRect below{cell.Left, bottom, cell.Right, areaBottom};
      // RowCount() is one past the last row, so this cannot be mistaken for a row with a title or
      // a record.
      if (col < IndicatorOffset()) DrawFixedCell(col, RowCount(), below);
      else DrawDataCell(col, RowCount(), below, 0);
    }
  }
  const int32_t titleBottom = TitleOffset() > 0 ? CellRect(0, TitleOffset() - 1).Bottom : 0;
  // ColCount() leads to no column, which makes the title blank. With columns ending at 272 in a
  // client 400 wide, the strip is 128 wide.
  if (lastVisibleRight_ >= 0 && lastVisibleRight_ < client.Right && titleBottom > client.Top)
    DrawFixedCell(ColCount(), 0, {lastVisibleRight_, client.Top, client.Right, titleBottom});
}

void TDBGridEx::DrawFooterCell(const TRect& rect, TColumn* column) {
  TCanvas& canvas = Canvas();
  canvas.Brush = {IsLowColorDisplay() ? clInfoBk : FooterColor(), TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  if (!column || column->FooterText().empty()) return;
  canvas.Font = Font();
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect r{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  TField* field = column->Field();
  // Follows the field's type, not the column's alignment; a column without a field is left
  // aligned.
  const uint32_t align = field && field->IsNumeric() ? DT_RIGHT : DT_LEFT;
  canvas.DrawText(column->FooterText(), r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TDBGridEx::PaintBorder() {
  if (borderStyle_ != TBorderStyle::bsSingle) return;
  // Starts from a blank state, so the border's painter does not read the last painted cell.
  paint_ = TCellPaint{};
  paint_.Rect = {0, 0, Width(), Height()};
  // Goes straight to the canvas, not through the row buffer, as the rectangle covers the whole
  // control.
  PaintPart(*Canvas().Handle(), "border", paint_.Rect);
}

// ---- row heights -----------------------------------------------------------------------------------

bool TDBGridEx::NeedsRowHeights() {
  return std::any_of(VisibleColumns().begin(), VisibleColumns().end(), [](TColumn* column) {
    TField* field = column->Field();
    return DrawsHtml(column) || (field && field->IsBlob());
  });
}

int32_t TDBGridEx::ContentHeight(TColumnEx& column, int32_t width) {
  // Calculated and lookup columns have no value in the recordset: their one line of text counts as empty.
  TkuvRecordset& rs = *View()->GetRecordset();
  const std::string text = !column.ContentFormat().empty()         ? column.ContentFormat()
                           : rs.FieldIndex(column.FieldName()) < 0 ? std::string()
                                                                   : rs.GetValue(column.FieldName()).ToString();
  TCanvas canvas(&MeasureContext());
  TGridVariables variables(*this);
  // The height starts at 0 and is filled in by measuring, which the true argument below asks for.
  // A column 100 wide leaves 94 for text.
  TRect box{0, 0, width - 2 * kContentInset, 0};
  DrawHtmlTextEx(canvas, text, column.Font(), true, box, &variables);
  // Three lines of 13 give 39, and with the margin a row of 47.
  return box.Bottom + 8;
}

void TDBGridEx::UpdateRowHeights() {
  TkuvCustomMethodView* view = View();
  TkuvRecordset* rs = view ? view->GetRecordset() : nullptr;
  // rowsFrozen_ also guards against re-entry: a call made while heights are being set returns at
  // once.
  if (!DataLink().Active() || !rs || rowsFrozen_ || RowCount() <= TitleOffset()) return;
  rowsFrozen_ = true;
  if (!NeedsRowHeights()) {
    // Puts rows back to normal after a column has lost its HTML content.
    for (int32_t row = TitleOffset(); row < RowCount(); ++row) SetRowHeights(row, DefaultRowHeight());
    rowsFrozen_ = false;
    return;
  }
  const int32_t saved = rs->Current();
  int32_t first = 0;
  // Finds the record in the first buffer row; RecNo() counts from 1 and GoTo() from 0, so record 5
  // becomes 4.
  AtBufferRow(0, [&] { first = view->RecNo() - 1; });
  measuring_ = true;
  try {
    const int32_t client = GridClientRect().Height();
    const int32_t level = rs->FieldIndex("_level");
    int32_t used = 0, row = TitleOffset(), last = DefaultRowHeight();
    // Stops once the heights exceed the client, so the partly visible last row is still measured
    // but the rows beyond it are not.
    for (rs->GoTo(first); row < RowCount() && used <= client && !rs->Eof(); ++row, rs->Next()) {
      last = DefaultRowHeight();
      // Rows with a value in "_level" are group rows and keep the default height.
      if (level < 0 || rs->IsNull(level)) {
        for (TColumn* column : VisibleColumns())
          if (DrawsHtml(column)) last = std::max(last, ContentHeight(*AsColumnEx(column), column->Width()));
      }
      SetRowHeights(row, last);
      used += last;
    }
    // When records run out, the next row takes the space left, up to the last row's height: with
    // 10 pixels left and rows of 24, it becomes 10 high.
    if (rs->Eof() && row < RowCount() && client > used) SetRowHeights(row, std::min(last, client - used));
  } catch (...) {
    measuring_ = false;
    rowsFrozen_ = false;
    // Measuring moved the recordset, so its position is restored on failure as well as on success.
    rs->GoTo(saved);
    throw;
  }
  measuring_ = false;
  rowsFrozen_ = false;
  rs->GoTo(saved);
}

}  // namespace kuv
