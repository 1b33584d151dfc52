/*
 * Turns cell values into text boxes, pictures and lines on a preview page, one buffered row at a
 * time. StartRow flushes the row before and empties the cells, the setters fill them through
 * ResetCell, and DrawRow settles the height, fits the texts to their boxes, draws them and moves Y
 * down. Widths are measured on a shared measuring DC, heights on the page canvas. Nothing flushes
 * the last row by itself, so DrawRow must be called for it, and only then DrawFrame, which relies
 * on the extents the drawn rows left behind.
 */
#include "reports/rendering/md_doc_table.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/graphics/picture_kinds.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_measure_dc.h"
#include "reports/rendering/md_preview.h"
#include "reports/rendering/pages/gm_font.h"

namespace kuv::Reports {

namespace {

// The ordering prefix that the texts of prefixed values carry.
constexpr size_t kOrderingPrefix = 11;

// Rounds halves to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t Round(double value) { return int32_t(std::nearbyint(value)); }

bool HasPicture(const TMDDocTableColumn& cell) { return cell.Picture && !cell.Picture->Empty(); }

bool IsEmptyCell(const TMDDocTableColumn& cell) { return cell.Text.empty() && !HasPicture(cell); }

// A value rather than words: a digit and no letter ("1,090.56", "17/12/26").
bool IsValueText(const std::string& text) {
  bool digit = false;
  for (unsigned char c : text) {
    // Setting bit 0x20 folds A-Z onto a-z, so one range test covers both cases.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return false;
    if (c >= 0xC0) return false;  // the accented letters of Windows-1252
    digit = digit || (c >= '0' && c <= '9');
  }
  return digit;
}

// Calls visit(part, separator) for each part of the text (its words when
// words is set, else its lines), with the character after it ('\0' after
// the last).
template <class TVisit>
void ForEachPart(std::string_view text, bool words, TVisit&& visit) {
  // Neighbouring separators give empty parts: "a\r\nb" is visited as "a", "" and "b". An empty
  // text is still visited once, with an empty part.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n' && !(words && text[i] == ' ')) continue;
    visit(text.substr(start, i - start), text[i]);
    start = i + 1;
  }
  visit(text.substr(start), '\0');
}

// The text with each of its parts passed through map, what separates them kept.
template <class TMap>
std::string MapParts(std::string_view text, bool words, TMap&& map) {
  std::string out;
  ForEachPart(text, words, [&](std::string_view part, char separator) {
    out += map(std::string(part));
    if (separator != '\0') out += separator;
  });
  return out;
}

bool IsTrue(TMD3Bool value) { return value == vlTrue; }

}  // namespace

std::string DropOrderingPrefix(const std::string& text, bool prefixed) {
  return std::string(OrderingPrefixDropped(text, prefixed));
}

// The result points into text, so it must not outlive the string behind it. A prefixed text of 14
// characters leaves its last 3; one of 11 or fewer leaves nothing, as the min keeps substr from
// throwing.
std::string_view OrderingPrefixDropped(std::string_view text, bool prefixed) {
  return prefixed ? text.substr(std::min(text.size(), kOrderingPrefix)) : text;
}

uint8_t CellAlignment(TTextAlignment alignment) {
  switch (alignment) {
    case taCenter: return caCenter;
    case taRight: return caRight;
    default: return caLeft;
  }
}

TMDDocTableColumn::TMDDocTableColumn() : Font(ArialFont(10)) {}

std::string_view TMDDocTableColumn::RemainingText() const {
  // TextStart 0 and 1 both mean offset 0, and 5 means offset 4. A start past the end gives an
  // empty rest, which is how a fully drawn cell looks.
  size_t from = size_t(std::max(TextStart, 1) - 1);
  return from < Text.size() ? std::string_view(Text).substr(from) : std::string_view();
}

// The reference is to Text or to rest, so both must stay alive and unchanged while it is used;
// rest is not touched when Text itself is returned.
const std::string& TMDDocTableColumn::RemainingText(std::string& rest) const {
  if (TextStart <= 1) return Text;
  rest = RemainingText();
  return rest;
}

TMDDocTable::TMDDocTable(TMDPreview& preview, int32_t x, int32_t y, IMDBorderTableStyle* borderStyle,
                         int32_t columnCount)
    : Y(y), Left(x), Top(y), BottomExtent(y), RightExtent(x), BorderStyle(borderStyle), preview_(preview) {
  SetColumnCount(columnCount);
}

void TMDDocTable::SetColumnCount(int32_t count) {
  // Without this a negative count would keep popping from an empty vector.
  count = std::max(count, 0);
  while (ColumnCount() > count) columns_.pop_back();
  while (ColumnCount() < count) columns_.push_back(std::make_unique<TMDDocTableColumn>());
}

void TMDDocTable::StartRow(int32_t fixedHeight) {
  // Must come first: the pending row is drawn from the texts, FixedHeight and ForcedHeight that
  // the lines below overwrite. Widths, fonts, colours and alignments are not cleared and carry
  // over to the new row.
  DrawRow();
  for (auto& cell : columns_) {
    cell->Picture.reset();
    cell->Text.clear();
    cell->TextStart = 0;
  }
  MeasuredHeight = 0;
  ForcedHeight = -1;
  RowPending = true;
  FixedHeight = fixedHeight;
}

// Each text or picture setter starts here, so a cell holds one or the other. Span goes back to 1,
// which undoes any spreading by FitText, and the zeroed MeasuredHeight makes RowHeight measure
// again.
TMDDocTableColumn& TMDDocTable::ResetCell(int32_t index) {
  TMDDocTableColumn& cell = Column(index);
  cell.Picture.reset();
  cell.Text.clear();
  cell.DrillNumber = 0;
  cell.WordWrap = false;
  cell.Span = 1;
  MeasuredHeight = 0;
  return cell;
}

// The cell's text is written into the room it kept from the last row.
void TMDDocTable::SetCellText(int32_t index, std::string_view text) {
  // For an empty or all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, leaving
  // the cell empty. The text must not be a view of this cell's own Text, which ResetCell has
  // already cleared.
  ResetCell(index).Text.assign(text.substr(0, text.find_last_not_of(' ') + 1));
}

void TMDDocTable::SetCellPicture(int32_t index, std::shared_ptr<TGraphic> picture) {
  ResetCell(index).Picture = std::move(picture);
}

void TMDDocTable::SetItemText(int32_t index, IMDDataItem& item, const std::string& text) {
  SetCellText(index, OrderingPrefixDropped(text, item.GetExprInfo().HasOrdering));
  IntfPtr<IMDTextFormat> format = Supports<IMDTextFormat>(&item);
  // Has to follow SetCellText, whose reset turns wrapping off. An item without IMDTextFormat does
  // not wrap.
  Column(index).WordWrap = format && format->GetWordWrap();
  Column(index).Span = 1;
}

void TMDDocTable::SetCellValue(int32_t index, TMDLayoutItem& item, TDataSet& dataSet) {
  std::optional<TMDDrillRecord> drill;
  SetCellValue(index, item, dataSet, drill);
}

void TMDDocTable::SetCellValue(int32_t index, TMDLayoutItem& item, TDataSet& dataSet,
                               std::optional<TMDDrillRecord>& drill) {
  TField* field = nullptr;
  try {
    field = &dataSet.FieldByName(item.ResultFieldName);
    if (SameTextAscii(item.ExprInfo().DisplayFormat, "image")) {
      SetCellPicture(index, FieldPicture(*field, item.Position[2], item.Position[3]));
    } else {
      SetItemText(index, item, FieldText(*field, item.DisplayFormat()));
    }
  } catch (const std::exception&) {
    // Also discards whatever was set before the exception, and the reset leaves DrillNumber at 0.
    SetCellText(index, kCellErrorText);
    return;
  }
  // Looked up only once a cell of the record has succeeded, then reused. The caller must pass an
  // empty drill for each new record, or its cells would get the entries of the previous one. A
  // failure here is outside the try and reaches the caller.
  if (!drill) drill = DrillRecord(dataSet);
  AddDrillEntry(index, *field, *drill);
}

void TMDDocTable::AddDrillEntry(int32_t index, TField& field, const TMDDrillRecord& drill) {
  Column(index).DrillNumber = preview_.DrillMap().AddEntry(drill.Key, drill.Position, field.FieldNo());
}

int32_t TMDDocTable::CellLeft(int32_t index) const {
  int32_t left = Left;
  // An index at or past the column count gives the table's right edge.
  for (int32_t i = 0; i < std::min(index, ColumnCount()); ++i) left += CellWidth(i);
  return left;
}

int32_t TMDDocTable::SpanWidth(int32_t index) const {
  int32_t width = 0;
  // A span reaching past the last column is cut there: Span 3 at index 2 of 4 columns adds the
  // widths of cells 2 and 3 only.
  const int32_t end = std::min(NextCell(index), ColumnCount());
  for (int32_t j = index; j < end; ++j) width += CellWidth(j);
  return width;
}

int32_t TMDDocTable::TextMargins() const {
  return int32_t(std::ceil(2 * double(preview_.Canvas().TextBoxPadding.AsUnit(gmPixels))));
}

// Measured as the page is drawn on the screen, with the box's inner
// margins and a pixel for rounding the box's sides to whole pixels. A part
// whose quick bound fits is not measured: the exact measure costs a text
// shaping per record.
int32_t TMDDocTable::NeededWidth(int32_t index) const {
  return NeededWidth(Column(index), SpanWidth(index), TextMargins() + 1);
}

int32_t TMDDocTable::NeededWidth(const TMDDocTableColumn& cell, int32_t spanWidth, int32_t extra) const {
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font = cell.Font;
  // Starting from the span means the result is never below it, so a caller sees an overflow simply
  // as a result greater than the span. With a span of 80 and an extra of 5, a part bounded at 70
  // is skipped, since 75 cannot widen it.
  int32_t widest = spanWidth;
  ForEachPart(cell.RemainingText(), cell.WordWrap, [&](std::string_view part, char) {
    if (preview_.TextWidths.Bound(canvas, part) + extra > widest)
      widest = std::max(widest, preview_.TextWidths.Exact(canvas, part) + extra);
  });
  return widest;
}

void TMDDocTable::FitTexts() {
  for (int32_t i = 0; i < ColumnCount(); i = NextCell(i)) {
    const TMDDocTableColumn& cell = Column(i);
    // A text continued from an earlier page is left alone, because TextStart counts characters of
    // Text as it stood when the first piece was drawn.
    if (cell.TextStart <= 1 && !cell.Text.empty() && !HasPicture(cell)) FitText(i);
  }
}

// A text wider than its cell (a wrapping cell's word wider than the cell)
// is never clipped into what stands beside it: it spreads into the empty
// cells on its right; where it still does not fit, a value shows the
// overflow mark, and each line or word too wide ends with the cut mark
// where it stops fitting.
void TMDDocTable::FitText(int32_t index) {
  TMDDocTableColumn& cell = Column(index);
  const int32_t extra = TextMargins() + 1;
  int32_t span = SpanWidth(index);
  const int32_t needed = NeededWidth(cell, span, extra);
  // Needed stays fixed while the span grows. Needing 95 in a cell of 60, the text takes an empty
  // neighbour of 50 and stops at 110. A neighbour is taken with its whole span, and the widened
  // span stays even if the text must still be cut.
  while (needed > span && NextCell(index) < ColumnCount() && IsEmptyCell(Column(NextCell(index)))) {
    cell.Span += std::max(Column(NextCell(index)).Span, 1);
    span = SpanWidth(index);
  }
  if (needed <= span) return;
  const int32_t room = span - extra;
  if (IsValueText(cell.Text)) {
    cell.Text = kCellOverflowText;
    return;
  }
  TCanvas canvas(&SharedMeasureDC());
  canvas.Font = cell.Font;
  cell.Text = MapParts(cell.Text, cell.WordWrap, [&](std::string part) {
    if (canvas.TextWidth(part) <= room) return part;
    while (!part.empty() && canvas.TextWidth(part + kCutTextMark) > room) part.pop_back();
    return part + kCutTextMark;
  });
}

double TMDDocTable::RowHeight() {
  if (FixedHeight != 0) return FixedHeight;
  // Zero stands for "not measured", so a row whose cells are all empty is measured again on each
  // call.
  if (MeasuredHeight == 0) MeasuredHeight = MeasureRow();
  return MeasuredHeight;
}

// A spanned cell is measured at the width it is drawn in.
double TMDDocTable::MeasureRow() {
  TGmCanvas& canvas = preview_.Canvas();
  double height = FixedHeight;
  for (int32_t i = 0; i < ColumnCount(); i = NextCell(i)) {
    TMDDocTableColumn& cell = Column(i);
    const int32_t width = SpanWidth(i);
    if (cell.Picture && !cell.Picture->Empty()) {
      // At a fixed height pictures do not count, as DrawPicture shrinks them into the box.
      // Otherwise a 200 x 50 picture in a 100 pixel cell asks for 100 / 200 * 50 = 25.
      if (FixedHeight == 0)
        height = std::max<double>(height, Round(double(width) / cell.Picture->Width() * cell.Picture->Height()));
    } else {
      std::string rest;
      const std::string& text = cell.RemainingText(rest);
      if (text.empty()) continue;
      canvas.WordBreak = cell.WordWrap;
      canvas.SetFont(cell.Font);
      height = std::max<double>(height, double(canvas.TextBoxHeight(text, gmPixels, width, &cell.Layout)));
    }
  }
  // The extra pixel is added only to a row with content, so an empty one stays at 0 and DrawRow
  // skips it.
  return height > 0 ? height + 1 : height;
}

void TMDDocTable::DrawRow() {
  if (!RowPending) return;
  // Cleared even when the height turns out to be 0. To draw the rest of a cut row, RowPending must
  // be set again; MeasuredHeight and ForcedHeight also keep their old values until changed.
  RowPending = false;
  const int32_t d = Round(ForcedHeight >= 0 ? ForcedHeight : RowHeight());
  if (d <= 0) return;
  const bool colLines = BorderStyle && IsTrue(BorderStyle->GetBorderCols());
  // Inner lines only: the first row gets no top line and the first cell no left line, since those
  // edges belong to DrawFrame.
  const bool rowLines = BorderStyle && IsTrue(BorderStyle->GetBorderRows()) && Y != Top;
  FitTexts();
  int32_t x = Left;
  for (int32_t i = 0; i < ColumnCount(); i = NextCell(i)) {
    TMDDocTableColumn& cell = Column(i);
    const int32_t width = SpanWidth(i);
    // DrawPicture hands these flags on to DrawCellLines, so bsLeft and bsTop have to match its
    // bits 0 and 1.
    const uint8_t flags = (colLines && i > 0 ? TGmTextBoxObject::bsLeft : 0) | (rowLines ? TGmTextBoxObject::bsTop : 0);
    const TRect box{x, Y, x + width, Y + d};
    if (cell.Picture && !cell.Picture->Empty()) {
      DrawPicture(cell, box, flags);
    } else {
      DrawText(cell, box, flags);
    }
    BottomExtent = std::max(BottomExtent, box.Bottom);
    RightExtent = std::max(RightExtent, box.Right);
    x = box.Right;
  }
  Y += d;
}

void TMDDocTable::DrawPicture(TMDDocTableColumn& cell, const TRect& box, uint8_t flags) {
  TGmCanvas& canvas = preview_.Canvas();
  const double d = box.Height();
  double width = box.Width(), height = width / cell.Picture->Width() * cell.Picture->Height();
  // Too tall for the box, the picture is scaled down by height with its proportions kept: 100 x 25
  // in a box 20 high becomes 80 x 20, placed at the top left.
  if (height > d) {
    width *= d / height;
    height = d;
  }
  canvas.Draw(*cell.Picture, gmPixels, box.Left, box.Top, box.Left + width, box.Top + height);
  // Must precede DrawCellLines, whose polylines become the canvas's LastObject in turn.
  canvas.LastObject->UserData = cell.DrillNumber + 1;
  DrawCellLines(box, flags);
}

void TMDDocTable::DrawText(TMDDocTableColumn& cell, const TRect& box, uint8_t flags) {
  TGmCanvas& canvas = preview_.Canvas();
  canvas.WordBreak = cell.WordWrap;
  canvas.SetFont(cell.Font);
  canvas.Brush = {cell.Color, TBrushStyle::bsSolid};
  int32_t fitted = 0;
  std::string rest;
  canvas.TextBoxEx(cell.RemainingText(rest), cell.Alignment, fitted, gmPixels, flags, 0,
                   canvas.TextBoxPadding.AsUnit(gmPixels), box.Left, box.Top, box.Right, box.Bottom, &cell.Layout);
  canvas.LastObject->UserData = cell.DrillNumber + 1;
  // Moves past the characters drawn: from 0 with 40 fitted it becomes 41, so RemainingText goes on
  // at offset 40.
  cell.TextStart = std::max(cell.TextStart, 1) + fitted;
}

void TMDDocTable::DrawCellLines(const TRect& rect, uint8_t flags) {
  TGmCanvas& canvas = preview_.Canvas();
  // The corners in drawing order: each side runs from one to the next.
  const TGmExtPoint corners[] = {{Extended(rect.Left), Extended(rect.Bottom)}, {Extended(rect.Left), Extended(rect.Top)},
                                 {Extended(rect.Right), Extended(rect.Top)}, {Extended(rect.Right), Extended(rect.Bottom)},
                                 {Extended(rect.Left), Extended(rect.Bottom)}};
  TGmPolyPoints& line = linePoints_;
  line.clear();
  auto flush = [&] {
    if (line.size() >= 2) {
      canvas.Polyline(line, int32_t(line.size()) - 1, gmPixels);
      static_cast<TGmVisibleObject*>(canvas.LastObject)->Selectable = false;
    }
    line.clear();
  };
  // Flags 3 give one polyline of three points, up the left side and along the top. Flags 5 give
  // two, as the missing top flushes the left side first. Bottom and left never join, because the
  // walk starts at the left.
  for (int side = 0; side < 4; ++side) {
    if (!(flags & (1 << side))) {
      flush();
      continue;
    }
    if (line.empty()) line.push_back(corners[side]);
    line.push_back(corners[side + 1]);
  }
  flush();
}

int32_t TMDDocTable::DrawFrame() {
  IntfPtr<IMDBorderStyle> sides = Supports<IMDBorderStyle>(BorderStyle.get());
  // The extents start at the table's corner and grow only in DrawRow, so a table that drew nothing
  // gets no frame, and a row still pending is not enclosed.
  if (!sides || Top >= BottomExtent || Left >= RightExtent) return 0;
  const uint8_t flags = (IsTrue(sides->GetBorderLeft()) ? 1 : 0) | (IsTrue(sides->GetBorderTop()) ? 2 : 0) |
                        (IsTrue(sides->GetBorderRight()) ? 4 : 0) | (IsTrue(sides->GetBorderBottom()) ? 8 : 0);
  DrawCellLines({Left, Top, RightExtent, BottomExtent}, flags);
  return flags & 8 ? preview_.Canvas().Pen.Width + 1 : 0;
}

}  // namespace kuv::Reports
