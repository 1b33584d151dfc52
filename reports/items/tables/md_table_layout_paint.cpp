// The designer's picture of a table: each cell in its merged style with
// the caption or sample text of its item, the band border lines, and the
// current cell marked.
#include "platform/core/exception.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_images.h"

namespace kuv::Reports {

namespace {

constexpr int32_t kTextInset = 2;

uint32_t AlignmentFormat(TTextAlignment alignment) {
  return alignment == taCenter ? DT_CENTER : alignment == taRight ? DT_RIGHT : DT_LEFT;
}

bool IsSparkline(const TMDTableLayout& table, const TMDCellInfo& info) {
  return info.Area == acDataCols && info.Kind == 1 &&
         dynamic_cast<TMDTableLayoutSparklineItem*>(table.CellItem(info)) != nullptr;
}

}  // namespace

void TMDTableLayout::Paint() {
  if (IsEmpty()) return PaintEmpty();
  TCustomGrid::Paint();
}

void TMDTableLayout::PaintEmpty() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush = {clWhite, TBrushStyle::bsSolid};
  canvas.Pen.Color = clBtnFace;
  canvas.Pen.Style = TPenStyle::psDot;
  canvas.Rectangle(client);
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect text = client;
  canvas.DrawText("Arraste e solte aqui para criar uma tabela", text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TMDTableLayout::DrawCell(int32_t col, int32_t row, const TRect& rect, TGridDrawState) {
  try {
    TCanvas& canvas = Canvas();
    const TMDCellInfo info = GetCellInfo(col, row, 0);
    const int32_t t = shape_.Title ? 1 : 0;
    const bool hatched = !headerVisible_ && row >= t && row < t + shape_.HeaderRows;
    GetCellStyle(nullptr, info.Area, row % 2 == 1, info.Index, info.Part, info.Kind).ApplyToCanvas(canvas);
    if (hatched) {
      const auto hatch = MakeHatch(rect.Width(), rect.Height(), clSilver, canvas.Brush.Color);
      canvas.Handle()->CopyRect(*hatch, {0, 0, rect.Width(), rect.Height()}, {rect.Left, rect.Top});
      canvas.Font.Color = clGray;
    } else {
      canvas.FillRect(rect);
    }
    TMDPageLayout* page = GetPage();
    const bool current = col == Col() && row == Row() && page &&
                         page->GetSelectedItem().get() == static_cast<IMDPageItem*>(this);
    const bool sparkline = IsSparkline(*this, info);
    if (current && !sparkline) {
      canvas.Brush.Color = clHighlight;
      canvas.FillRect(rect);
      canvas.Font.Color = clHighlightText;
    }
    canvas.Brush.Style = TBrushStyle::bsClear;
    PaintCellText(col, row, rect, info);
    if (info.Area != acNone && !sparkline) PaintCellBorders(col, row, rect, info);
    if (current && !sparkline) {
      canvas.Brush.Color = clBlack;
      canvas.FrameRect(rect);
    }
    PaintDropMark(col, row, rect);
  } catch (Exception& e) {
    e.PrefixMessage("(" + std::to_string(col) + "," + std::to_string(row) + ") ");
    throw;
  }
}

void TMDTableLayout::PaintCellText(int32_t col, int32_t row, const TRect& rect, const TMDCellInfo& info) {
  TRect area{rect.Left + kTextInset, rect.Top + kTextInset, rect.Right - kTextInset, rect.Bottom - kTextInset};
  TTextAlignment alignment = taLeft;
  std::string text;
  if (HasTitle() && row == 0) {
    // Drawn once across all columns, with the last cell of the row.
    if (col != ColCount() - 1) return;
    area.Left = kTextInset;
    text = title_->Text();
    alignment = title_->GetAlignment();
  } else {
    text = CellDisplayText(col, row, info);
    if (TMDTableLayoutItem* item = CellItem(info)) alignment = GetDataItemAlignment(*item);
  }
  if (!text.empty())
    Canvas().DrawText(text, area, DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX | AlignmentFormat(alignment));
}

std::string TMDTableLayout::CellDisplayText(int32_t col, int32_t row, const TMDCellInfo& info) const {
  TMDTableLayoutItem* item = CellItem(info);
  if (!item) return {};
  TMDTableLayoutListEx& area = GetAreaList(info.Area);
  const TGridRect& caption = area.Region(trCaption);
  const TGridRect& cells = area.Region(trCells);
  const bool cross = IsCrossTable(), plain = info.Area == acCols || info.Area == acDataCols;
  const int32_t rows = GetAreaList(acRows).Count();
  switch (info.Part) {
    case 1:
      if (cross && plain && rows > 0 && (row - caption.Top) % rows != 0) return {};
      return item->GetCaption();
    case 2:
      if (info.Area == acDataCols && IsSparkline(*this, info)) return "Sparkline";
      if (info.Area == acDataCols && !ShowsDataColsCell(col, row, cells)) return {};
      if (info.Area == acCols && cross && !ShowsDataColsCell(col, row, cells)) return {};
      return GetCellText(info.Index, info.Area);
    case 3:
      if (info.Area == acCols) return TotalRowText(col, row);
      if (info.Area == acRows) return row == area.Region(trTotals).Top ? "Total" : "";
      if (info.Area == acDataCols && !ShowsDataColsCell(col, row, area.Region(trTotals))) return {};
      return GetCellText(info.Index, info.Area);
    case 6:
      return row == area.Region(trCorner).Top ? "Total" : "";
    default:
      return GetCellText(info.Index, info.Area);
  }
}

// The rule of the cols and datacols cells: the datacols cells need a data
// item; in a cross table the cells show on every D-th row (measures down)
// or every D-th column from the region's right edge (measures across), and
// not at all without data items.
bool TMDTableLayout::ShowsDataColsCell(int32_t col, int32_t row, const TGridRect& region) const {
  const int32_t data = GetAreaList(acData).Count();
  if (data == 0) return false;
  if (!IsCrossTable()) return true;
  return measuresAxe_ == maRows ? (row - region.Top) % data == 0 : (region.Right - 1 - col) % data == 0;
}

// A total row carries the total of one cols item: the first row the last
// such item's, each further row the one before. It shows "Total" in that
// item's column and sample text in the columns before it. In a cross table
// only every (DC + D)-th row carries one.
std::string TMDTableLayout::TotalRowText(int32_t col, int32_t row) const {
  const TGridRect& region = GetAreaList(acCols).Region(trTotals);
  int32_t offset = row - region.Top;
  if (IsCrossTable()) {
    const int32_t step = std::max(1, GetAreaList(acDataCols).Count() + GetAreaList(acData).Count());
    if (offset % step != 0) return {};
    offset /= step;
  }
  const int32_t slot = static_cast<int32_t>(totalIndexes_.size()) - 1 - offset;
  if (slot < 0) return {};
  const int32_t carrier = totalIndexes_[static_cast<size_t>(slot)], index = col - region.Left;
  if (index == carrier) return "Total";
  return index < carrier ? GetCellText(index, acCols) : "";
}

// The band's border style: verticals on the left of column 0, on the
// right of the last column and between columns, dotted silver where there
// is none; horizontals at the band's top and bottom and between its rows.
// The header band lies on rows t to t + c - 1, the data band from row
// t + c + b (after the breaks) to the row before the totals.
void TMDTableLayout::PaintCellBorders(int32_t col, int32_t row, const TRect& rect, const TMDCellInfo& info) {
  TCanvas& canvas = Canvas();
  TMDBorderTableStyle& style = *borderStyles_[std::clamp(info.Kind, 0, 2)];
  const auto line = [&canvas](int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool solid) {
    canvas.Pen.Color = solid ? clBlack : clSilver;
    canvas.Pen.Style = solid ? TPenStyle::psSolid : TPenStyle::psDot;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  if (col == 0 && style.GetBorderLeft() == vlTrue) line(rect.Left, rect.Top, rect.Left, rect.Bottom, true);
  const bool last = col == ColCount() - 1;
  line(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom,
       (last ? style.GetBorderRight() : style.GetBorderCols()) == vlTrue);
  const int32_t t = shape_.Title ? 1 : 0, c = shape_.HeaderRows, T = shape_.TotalRows;
  int32_t first, lastRow;
  switch (info.Kind) {
    case 0:
      first = t, lastRow = t + c - 1;
      break;
    case 1:
      first = t + c + shape_.Breaks, lastRow = RowCount() - T - 1;
      break;
    default:
      first = RowCount() - T, lastRow = RowCount() - 1;
      break;
  }
  if (row == first && style.GetBorderTop() == vlTrue) line(rect.Left, rect.Top, rect.Right, rect.Top, true);
  const bool bottom = row == lastRow ? style.GetBorderBottom() == vlTrue : style.GetBorderRows() == vlTrue;
  if (bottom) line(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1, true);
}

}  // namespace kuv::Reports
