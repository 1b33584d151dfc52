/*
 * Draws the body of the cube grid for one repaint. Paint clears the background, then steps through
 * the rows and column blocks in sight; PaintBlock fetches a block's values and passes each
 * measure's rectangle either to PaintMeasures (table text, bars, lines, shapes) or to
 * PaintGraphColumn (bullets, sparklines). The painter itself holds little: the value cache and the
 * list of drawn points belong to the content control and outlast it. Paint must load the row and
 * column field names before any block is read, since the value tables and item keys are built from
 * them. Selection marks go on last, above the charts.
 */
#include "reports/dashboards/grid/content_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/values/display_locale.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/view.h"
#include "reports/dashboards/grid/cell_cache.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/content_charts.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_content.h"
#include "reports/dashboards/grid/cube_grid_legend.h"
#include "reports/dashboards/grid/gp_rect.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/grid/graph_drawing.h"
#include "reports/dashboards/grid/header_cell.h"
#include "reports/dashboards/grid/kpi_shapes.h"
#include "reports/dashboards/grid/scale_strip.h"

namespace kuv {

namespace {

// A column bar narrower than this many pixels gets its label turned upright; see PaintLabel.
constexpr int32_t kNarrowBar = 65;
// Side of the square registered for a line chart's point, and the diameter of its dot while the
// selection band does not touch it.
constexpr int32_t kPointSize = 6;
// Text colour of a label standing beside a horizontal bar, where the bar's own colour is not
// behind it.
constexpr TColor kOutsideLabel = RGB(124, 124, 124);

// Null and empty both count as no value, so charts skip them instead of drawing a zero.
bool IsBlankValue(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// Digits, commas and points only: a number the table sums.
bool IsPlainNumber(const std::string& text) {
  // The test is on characters, not on grammar: "1,250.5" passes, "12 kg" does not, and an empty
  // text is refused so that a blank cell never starts a sum.
  return !text.empty() && text.find_first_not_of("0123456789,.") == std::string::npos;
}

// Returns one value per level of the member's section. An index outside the axis gives an empty
// list rather than an error, which is what an axis without members needs.
std::vector<Variant> KeyValues(TkuvAxis& axis, int32_t member) {
  std::vector<Variant> keys;
  if (member < 0 || member >= axis.MemberCount()) return keys;
  TkuvSection& section = axis.Section(member);
  for (int32_t f = 0; f < section.LevelCount(); ++f) keys.push_back(section.Value(f));
  return keys;
}

// Names and Values grow together, so an index found in one is valid in the other. The column
// starts as nulls, and whatever is not filled in later reads as blank.
void AddField(TBlockValues& block, const std::string& name, size_t items) {
  block.Names.push_back(name);
  block.Values.emplace_back(items, Variant::Null());
}

}  // namespace

// When both axes hold measures, the column axis's are the ones painted in bands. rows_ and
// columns_ can be null here; Paint checks them before use. labels_ is declared ahead of
// multiple_points_ and so is initialized first, which is why its real value is worked out in the
// body.
TContentPainter::TContentPainter(TkuvCubeGridContent& content, TDeviceContext& dc)
    : content_(content),
      grid_(content.Grid()),
      dc_(dc),
      canvas_(&dc),
      mode_(content.EffectiveDisplayMode()),
      column_width_(content.ColumnWidth()),
      row_height_(content.RowHeight()),
      rows_(grid_.RowAxis().GetViewAxis()),
      columns_(grid_.ColumnAxis().GetViewAxis()),
      measures_(grid_.ColumnAxis().MeasuresArea().Count() > 0 ? &grid_.ColumnAxis().MeasuresArea()
                                                               : &grid_.RowAxis().MeasuresArea()),
      labels_(false),
      multiple_points_(grid_.HasMultiplePoints()) {
  // The hover timer runs from a mouse move until the cursor is found outside the grid, so its
  // state doubles as "the mouse is inside".
  const bool mouseInside = grid_.HoverTimer().Enabled();
  // Labels belong to the two bar modes with one point per cell. LabelMode 2 shows them at all
  // times, 1 while the mouse is inside.
  labels_ = (mode_ == 1 || mode_ == 2) && !multiple_points_ &&
            (content_.LabelMode == 2 || (content_.LabelMode == 1 && mouseInside));
}

void TContentPainter::Paint() {
  const TRect client{0, 0, content_.Width(), content_.Height()};
  canvas_.Brush.Color = clWhite;
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  // Without an active grid or bound axes there is nothing to index, so the area is left plain
  // white.
  if (!grid_.Active() || !rows_ || !columns_) {
    canvas_.FillRect(client);
    return;
  }
  canvas_.Brush.Color = content_.Color();
  canvas_.FillRect(client);
  canvas_.Brush.Style = TBrushStyle::bsClear;
  canvas_.Font = grid_.Font();
  content_.DataPoints.SetCube(grid_.Cube());
  // Set before the blocks are painted: PaintChartItem and Register compare each point with this
  // rectangle as they draw.
  if (content_.Selecting)
    content_.DataPoints.SelectionRect = {content_.BandAnchor.X, content_.BandAnchor.Y, content_.BandEnd.X,
                                         content_.BandEnd.Y};
  row_fields_ = rows_->FieldNames();
  column_fields_ = columns_->FieldNames();
  // Grid columns per column member. Measures on the column axis take one each; a matrix list
  // spreads them over rows instead, leaving one.
  const int32_t cm = grid_.IsMatrixList() ? 1 : std::max(grid_.ColumnAxis().MeasuresArea().Count(), 1);
  const int32_t clientHeight = content_.ClientHeight(), clientWidth = content_.ClientWidth();
  const int32_t v = content_.VertBar().Position(), h = content_.HorzBar().Position();
  // Pixel to grid column to member. Scrolled by 250 with columns of 100 and two measures: 250 /
  // 100 = 2, 2 / 2 = member 1, which starts at 200 and is partly cut off on the left.
  const int32_t firstColumnMember = (h / column_width_) / cm;
  // Starts at the row lying across the top edge, so its y may be negative, and stops at the last
  // row or the first one wholly below the client area.
  for (int32_t row = v / row_height_; row <= content_.LastRow() && row * row_height_ - v < clientHeight; ++row) {
    for (TBlock block = BlockAt(firstColumnMember);
         block.First < columns_->MemberCount() && block.First * cm * column_width_ - h < clientWidth;
         block = BlockAt(block.First + block.Members))
      PaintBlock(row, block);
  }
  // After the blocks, since a block painted later would cover the marks.
  PaintSelection();
  // The strip lies below the client height. Moving the origin there lets it be painted from y = 0,
  // and the restore puts the origin back.
  if (grid_.ScaleStripHeight() > 0) {
    dc_.SaveDC();
    dc_.State().Origin.Y += clientHeight;
    PaintScaleStrip(grid_, content_, canvas_, {0, 0, content_.Width(), grid_.ScaleStripHeight()});
    dc_.RestoreDC();
  }
}

// Finds the block that holds a column member. Outside a series chart a block is the member itself;
// in a series the members of the hidden inner field are gathered under their visible outer member.
TContentPainter::TBlock TContentPainter::BlockAt(int32_t member) const {
  const int32_t visible = grid_.ColumnAxis().VisibleLevelCount();
  const bool series = grid_.IsColumnSeries() && columns_->AxisFieldCount() > visible;
  const int32_t count = columns_->MemberCount();
  // The end test has to come before the case of no visible level. Paint asks for the member after
  // the last block; answering {0, count} there would start the row again and never end.
  if (!series || member >= count) return {member, 1};
  if (visible == 0) return {0, count};
  TkuvSection& section = columns_->Section(member);
  const int32_t first = member + section.Span(visible - 1, true) + 1;
  // The length is measured from the block's first member, not from the one asked for. At least 1,
  // or Paint's loop would not advance.
  return {first, std::max(columns_->Section(first).Span(visible - 1, false), 1)};
}

// Looks the block up in the content's cache and fills it on a miss. The key holds the row's
// values, the first column member's values and the member count, but no field names, so the cache
// must be emptied when fields change; the grid's Rebind and Rebuild do that.
const TBlockValues& TContentPainter::Values(int32_t rowMember, const TBlock& block) {
  std::string key = TCellCache::Key(KeyValues(*rows_, rowMember), KeyValues(*columns_, block.First),
                                    {std::to_string(block.Members)});
  auto found = content_.blocks_.find(key);
  if (found != content_.blocks_.end()) return found->second;
  TBlockValues values;
  try {
    values = multiple_points_ ? DetailValues(rowMember, block) : CellValues(rowMember, block);
  } catch (const std::exception&) {
    values = {};  // a cell whose query fails draws empty
  }
  // An empty result after a failure is stored as well, so the failing query is not repeated at
  // each repaint until the cache is cleared.
  return content_.blocks_.emplace(std::move(key), std::move(values)).first->second;
}

// Builds the table from the main view's cells: one item per member of the block, with the column
// fields first, then the row fields, then the facts. The fixed order is what lets the loop below
// write by offset.
TBlockValues TContentPainter::CellValues(int32_t rowMember, const TBlock& block) {
  TBlockValues values;
  const size_t items = size_t(block.Members);
  for (const std::string& name : column_fields_) AddField(values, name, items);
  for (const std::string& name : row_fields_) AddField(values, name, items);
  const std::vector<std::string>& facts = grid_.Cube()->FactNames();
  for (const std::string& name : facts) AddField(values, name, items);
  TkuvView& view = columns_->View();
  // The rows of the view that holds the columns: the same members, or none.
  if (view.RowAxis().MemberCount() != rows_->MemberCount()) return {};
  const std::vector<Variant> rowKeys = KeyValues(*rows_, rowMember);
  for (size_t i = 0; i < items; ++i) {
    const int32_t member = block.First + static_cast<int32_t>(i);
    const std::vector<Variant> columnKeys = KeyValues(*columns_, member);
    // A member with fewer levels than the axis has fields leaves the remaining ones null.
    for (size_t f = 0; f < columnKeys.size(); ++f) values.Values[f][i] = columnKeys[f];
    // Row fields follow the column fields: with two column fields, the first row key goes to index
    // 2.
    for (size_t f = 0; f < rowKeys.size(); ++f) values.Values[column_fields_.size() + f][i] = rowKeys[f];
    const TkuvCell& cell = view.Cell(member, rowMember);
    // No cell for this pair: the item keeps its keys, so it still takes its place in the chart,
    // and its facts stay null.
    if (!cell.Found) continue;
    const size_t base = column_fields_.size() + row_fields_.size();
    // The cell's values are taken in the order of the cube's facts; a shorter list leaves the rest
    // null.
    for (size_t f = 0; f < facts.size() && f < cell.Values.size(); ++f) values.Values[base + f][i] = cell.Values[f];
  }
  return values;
}

// Builds the table from detail records, so a cell can hold several items. It scans the whole level
// and keeps the records that match the row's and the outer column's values, compared as text. That
// scan runs for each block, which makes the cache in Values matter.
TBlockValues TContentPainter::DetailValues(int32_t rowMember, const TBlock& block) {
  TkuvView& detail = *grid_.DetailView();
  std::vector<std::string> fields = detail.ColumnAxis().FieldNames();
  const std::vector<std::string>& third = detail.Axis(2).FieldNames();
  fields.insert(fields.end(), third.begin(), third.end());
  fields.insert(fields.end(), detail.RowAxis().FieldNames().begin(), detail.RowAxis().FieldNames().end());
  // The records below the row member and the block's outer column member.
  std::vector<std::pair<std::string, std::string>> fixed;
  const std::vector<Variant> rowKeys = KeyValues(*rows_, rowMember);
  for (size_t f = 0; f < rowKeys.size(); ++f) fixed.emplace_back(row_fields_[f], rowKeys[f].ToString());
  std::vector<Variant> columnKeys = KeyValues(*columns_, block.First);
  // Only the visible column levels are fixed. With Year and Month on the axis and one visible
  // level, Year must match and the records of its months come through together.
  columnKeys.resize(std::min(columnKeys.size(), size_t(grid_.ColumnAxis().VisibleLevelCount())));
  for (size_t f = 0; f < columnKeys.size(); ++f) fixed.emplace_back(column_fields_[f], columnKeys[f].ToString());
  TBlockValues values;
  values.Names = fields;
  const std::vector<std::string>& facts = grid_.Cube()->FactNames();
  values.Names.insert(values.Names.end(), facts.begin(), facts.end());
  values.Values.resize(values.Names.size());
  // The level is opened over column, third-axis and row fields, so legend fields on the third axis
  // also separate the items.
  TkuvLevel* level = detail.Slice().Level(fields, true);
  for (level->First(); !level->Eof(); level->Next()) {
    bool inside = true;
    // With nothing fixed, as on axes without fields, each record passes.
    for (const auto& [name, text] : fixed) inside = inside && level->GetValue(name).ToString() == text;
    if (!inside) continue;
    for (size_t f = 0; f < values.Names.size(); ++f) values.Values[f].push_back(level->GetValue(values.Names[f]));
  }
  return values;
}

// Splits a cell's height among the measures when they stand on the row axis; otherwise the cell is
// returned whole. Both edges are rounded from the exact position, so strips meet: 50 pixels from
// 100 for three measures give 100-117, 117-133 and 133-150.
TRect TContentPainter::BandRect(const TRect& cell, int32_t measureColumn, int32_t measureColumns) const {
  if (measures_ == &grid_.ColumnAxis().MeasuresArea() || grid_.IsMatrixList()) return cell;
  const double strip = double(cell.Height()) / std::max(measureColumns, 1);
  return {cell.Left, cell.Top + static_cast<int32_t>(std::lround(measureColumn * strip)), cell.Right,
          cell.Top + static_cast<int32_t>(std::lround((measureColumn + 1) * strip))};
}

void TContentPainter::PaintBlock(int32_t row, const TBlock& block) {
  // In a matrix list each measure has a grid row of its own. With three measures, row 7 is member
  // 7 / 3 = 2 and measure 7 % 3 = 1.
  const int32_t rm = grid_.IsMatrixList() ? std::max(measures_->Count(), 1) : 1;
  const int32_t rowMember = row / rm;
  const TBlockValues& values = Values(rowMember, block);
  const bool onColumns = measures_ == &grid_.ColumnAxis().MeasuresArea() && !grid_.IsMatrixList();
  const int32_t cm = onColumns ? std::max(measures_->Count(), 1) : 1;
  const int32_t top = row * row_height_ - content_.VertBar().Position();
  const int32_t left = block.First * cm * column_width_ - content_.HorzBar().Position();
  const TRect blockRect{left, top, left + block.Members * cm * column_width_, top + row_height_};
  for (int32_t k = 0; k < measures_->Count(); ++k) {
    if (grid_.IsMatrixList() && k != row % rm) continue;
    // A skipped column still uses up its index k, so the bands after it keep their places.
    if (!measures_->IsMeasure(k)) continue;
    TBand band;
    band.Row = row;
    band.MeasureColumn = k;
    band.LastMember = block.First + block.Members >= columns_->MemberCount();
    // Measures on the column axis rule out a series (see IsColumnSeries), so the block has one
    // member here and a measure gets exactly one column width.
    band.Rect = onColumns ? TRect{left + k * column_width_, top, left + (k + 1) * column_width_, blockRect.Bottom}
                          : BandRect(blockRect, k, measures_->Count());
    const TCubeGridAxisFactColumn& column = measures_->MeasureColumns(k);
    if (column.Graph) PaintGraphColumn(column, band, values, rowMember, block);
    else PaintMeasures(column, band, values);
  }
}

// Text that tells items apart: the values of the fields that are not facts. PaintMeasures compares
// it between neighbours. In mode 3 just the row fields count, so points that differ in a column
// field stay on one line.
std::string TContentPainter::ItemKey(const TBlockValues& values, int item) const {
  std::string key;
  const TkuvCube& cube = *grid_.Cube();
  for (size_t f = 0; f < values.Names.size(); ++f) {
    const std::string& name = values.Names[f];
    if (cube.IsFact(name)) continue;
    if (mode_ == 3 && std::find(row_fields_.begin(), row_fields_.end(), name) == row_fields_.end()) continue;
    key += values.Values[f][size_t(item)].ToString() + "|";
  }
  return key;
}

// Cuts a band into slots, and each slot into parts for measures side by side; mode 2 cuts
// downwards, the others across. A band of 100 from 0 with 4 slots and 2 parts: slot 1, part 1
// starts at 25 + 12.5, rounded to 38, and ends at 50.
TRect TContentPainter::SlotRect(const TRect& band, int slot, int slots, int part, int parts) const {
  const bool down = mode_ == 2;
  const double length = double(down ? band.Height() : band.Width()) / std::max(slots, 1);
  const double start = (down ? band.Top : band.Left) + slot * length;
  const double piece = length / std::max(parts, 1);
  const int32_t from = static_cast<int32_t>(std::lround(start + part * piece));
  const int32_t to = static_cast<int32_t>(std::lround(start + (part + 1) * piece));
  return down ? TRect{band.Left, from, band.Right, to} : TRect{from, band.Top, to, band.Bottom};
}

// Takes the measure's range from the last level of the axis that holds the measures. A range that
// has not been computed gives a default scale instead of reading past the list.
TValueScale TContentPainter::ScaleOf(int32_t measureColumn) const {
  const TCubeGridAxis& axis = measures_ == &grid_.ColumnAxis().MeasuresArea() ? grid_.ColumnAxis() : grid_.RowAxis();
  if (axis.LevelRanges.empty() || size_t(measureColumn) >= axis.LevelRanges.back().size()) return {};
  return TValueScale(axis.LevelRanges.back()[size_t(measureColumn)]);
}

// Places the items in slots, then draws measure by measure. Items sharing a slot are stacked as
// bars or summed as table numbers, so the order of the items decides what falls together.
void TContentPainter::PaintMeasures(const TCubeGridAxisFactColumn& column, const TBand& band,
                                    const TBlockValues& values) {
  const int items = values.ItemCount();
  if (items == 0) return;
  // Slots by key runs: a new key takes the next slot (mode 3: every item does, a new key restarts at 0).
  std::vector<int> slotOf(size_t(items), 0);
  std::vector<bool> newLine(size_t(items), false);
  int slots = 1;
  // For keys A, A, B the slots are 0, 0, 1, and the two A items share one. In mode 3 they are 0,
  // 1, 0, and the third item begins a new line.
  for (int i = 1; i < items; ++i) {
    const bool changed = ItemKey(values, i) != ItemKey(values, i - 1);
    if (mode_ == 3) {
      slotOf[size_t(i)] = changed ? 0 : slotOf[size_t(i - 1)] + 1;
      newLine[size_t(i)] = changed;
    } else {
      slotOf[size_t(i)] = slotOf[size_t(i - 1)] + (changed ? 1 : 0);
    }
    slots = std::max(slots, slotOf[size_t(i)] + 1);
  }
  const std::vector<const TCubeGridAxisColumn*> measures = column.ShownMeasures();
  // A shape takes its position from up to two measures at once, so it is drawn for the first
  // measure column alone; the others would repeat it.
  if (mode_ == 4) {
    if (band.MeasureColumn == 0)
      for (int i = 0; i < items; ++i) PaintShape(values, i, SlotRect(band.Rect, slotOf[size_t(i)], slots, 0, 1));
    return;
  }
  const TValueScale scale = ScaleOf(band.MeasureColumn);
  for (size_t m = 0; m < measures.size(); ++m) {
    const int field = values.FieldIndex(measures[m]->FieldName);
    if (field < 0) continue;
    // The pixel where the next bar of each slot begins; INT32_MIN means nothing is stacked yet.
    // Made anew per measure, since measures stand next to each other.
    std::vector<int32_t> stacks(size_t(slots), INT32_MIN);
    TPoint previous{INT32_MIN, 0};
    double sum = 0;
    bool summing = false;
    for (int i = 0; i < items; ++i) {
      const TRect slot = SlotRect(band.Rect, slotOf[size_t(i)], slots, int(m), int(measures.size()));
      const Variant& value = values.Values[size_t(field)][size_t(i)];
      if (mode_ == TkuvCubeGrid::kTableMode) {
        const std::string text = value.ToString();
        const bool lastOfRun = i + 1 == items || slotOf[size_t(i + 1)] != slotOf[size_t(i)];
        if (IsPlainNumber(text)) {
          // Numbers of one run are held back and shown once, at the run's last item: 10, 20 and 5
          // in one slot give a single 35.
          sum = (summing ? sum : 0) + value.ToDouble();
          summing = true;
          if (!lastOfRun) continue;
        }
        PaintTableItem(*measures[m], band, slot, summing ? ShownNumber(measures[m]->DisplayFormat(), sum) : text,
                       grid_.FactIndex(measures[m]->FieldName), summing || value.IsNumeric());
        summing = false;
        continue;
      }
      // Forgetting the last point keeps a segment from joining the end of one line to the start of
      // the next.
      if (mode_ == 3 && newLine[size_t(i)]) previous = {INT32_MIN, 0};
      // A blank leaves the stack and the previous point as they were, so a line runs straight on
      // from the last point that had a value.
      if (IsBlankValue(value)) continue;
      PaintChartItem(*measures[m], scale, values, i, slot, stacks[size_t(slotOf[size_t(i)])], previous);
    }
  }
}

// Draws one table cell as a flat header button, working out its selected and hot state from the
// content's current cell and the mouse.
void TContentPainter::PaintTableItem(const TCubeGridAxisColumn&, const TBand& band, const TRect& cell,
                                     const std::string& text, int32_t fieldIndex, bool number) {
  const TRect current = content_.CurrentCellInfo().Rect;
  // Only the vertical extent is compared, so the whole row of the current cell appears selected.
  const bool selected = cell.Top >= current.Top && cell.Bottom <= current.Bottom;
  TAxisCellsInf info;
  const bool inCell = content_.CellInfoAt({cell.Left, cell.Top}, info);
  const TPoint mouse = content_.MousePos;
  // Over the cells the cell under the mouse is hot; over a header, the row or column of its member.
  const bool overCells = mouse.X >= 0 && mouse.Y >= 0;
  // A total is hot wherever the mouse is. info is read only after CellInfoAt has succeeded.
  const bool hot = (inCell && info.IsTotal) ||
                   (overCells ? PointInRect(cell, mouse.X, mouse.Y)
                              : inCell && (info.RowMember == grid_.RowAxis().HotIndex() ||
                                           info.ColMember == grid_.ColumnAxis().HotIndex()));
  DrawHeaderButton(content_.Adapter(), canvas_, cell, number ? kGridCellNumber : 0, 0, selected, hot, band.LastMember, cell.Left == 0, band.Row,
                   fieldIndex, 1, text);
}

// Draws one value as a column (mode 1), a horizontal bar (mode 2) or a point joined to the one
// before, and moves stack or previous on for the next call. The caller must have made sure that
// the field exists and the value is not blank.
void TContentPainter::PaintChartItem(const TCubeGridAxisColumn& measure, const TValueScale& scale,
                                     const TBlockValues& values, int item, const TRect& slot, int32_t& stack,
                                     TPoint& previous) {
  const int field = values.FieldIndex(measure.FieldName);
  const double v = values.Values[size_t(field)][size_t(item)].ToDouble();
  const TCubeGridLegend* legend = &grid_.Legend();
  TColor colour = LegendColour(legend, values, item, measure.FieldName, v);
  const double size = LegendSize(legend, values, item, 1);
  TRect drawn;
  if (mode_ == 1) {
    const int32_t base = stack == INT32_MIN ? scale.Y(0, slot) : stack;
    // Adds the value's distance from zero to the stack. With zero at y 200, a 30 reaching 170 and
    // then a 20 that alone would reach 180: 170 + 180 - 200 = 150, so the second bar fills
    // 150-170.
    const int32_t top = base + scale.Y(v, slot) - scale.Y(0, slot);
    drawn = ColumnBarRect(slot, top, base, size);
    stack = top;
  } else if (mode_ == 2) {
    const int32_t base = stack == INT32_MIN ? scale.X(0, slot) : stack;
    const int32_t end = base + scale.X(v, slot) - scale.X(0, slot);
    drawn = HorizontalBarRect(slot, base, end, size);
    stack = end;
    // Changed before the bar is filled, so the registered point and the label use the same colour.
    if (v < 0) colour = NegativeBarColour(colour);
  } else {
    const int32_t inset = PlotInset(mode_);
    // The scale is drawn in from the top and bottom by the inset, and the point sits in the middle
    // of its slot.
    const TPoint point{(slot.Left + slot.Right) / 2, scale.Y(v, {slot.Left, slot.Top + inset, slot.Right, slot.Bottom - inset})};
    drawn = {point.X - kPointSize / 2, point.Y - kPointSize / 2, point.X + kPointSize / 2, point.Y + kPointSize / 2};
    const TRect& band = content_.DataPoints.SelectionRect;
    // The dot grows while the selection band touches it; the registered rectangle keeps its size,
    // so the hit test does not change with it.
    const int32_t d = RectsIntersect(drawn, band) ? kSelectedPointSize : kPointSize;
    // The segment goes first so that this point's dot covers its end.
    if (previous.X != INT32_MIN) {
      TPath line;
      line.MoveTo(previous.X, previous.Y).LineTo(point.X, point.Y);
      dc_.StrokePath(line, ColorToRGB(colour), 255, 2);
    }
    TPath dot;
    dot.Circle(point.X, point.Y, d / 2.0);
    TPathBrush brush;
    brush.Color = ColorToRGB(colour);
    dc_.FillPath(dot, brush);
    previous = point;
    Register(drawn, values, item, measure, v, colour);
    return;
  }
  FillGPRect(dc_, colour, drawn);
  Register(drawn, values, item, measure, v, colour);
  if (labels_) PaintLabel(drawn, colour, ShownNumber(measure.DisplayFormat(), v));
}

// Records a drawn item with its colour, value and format; PaintSelection later draws its marks
// from these records.
void TContentPainter::Register(const TRect& rect, const TBlockValues& values, int item,
                               const TCubeGridAxisColumn& measure, double value, TColor colour) {
  TDataPoints& points = content_.DataPoints;
  // The list outlives a repaint, so the same rectangle can come again. The recorded point, with
  // its selected state, is kept.
  if (points.Contains(rect)) return;
  TDataPointItem& point = points.Add(rect, values.Names, item, values);
  point.Colour = colour;
  point.Value = value;
  point.Caption = measure.Caption();
  point.Format = measure.DisplayFormat();
  if (mode_ == 1 && content_.Selecting && RectsIntersect(rect, points.SelectionRect)) {
    point.Selected = true;
    DrawSelectionMark(dc_, rect, colour);
  }
}

// Puts a value on its bar if there is room and beside it if not; the text colour follows from
// which it is.
void TContentPainter::PaintLabel(const TRect& bar, TColor colour, const std::string& text) {
  canvas_.Brush.Style = TBrushStyle::bsClear;
  if (mode_ == 2) {
    canvas_.Font = grid_.Font();
    const TPoint extent = canvas_.TextExtent(text);
    // Five pixels are kept free before the text: a text 40 wide needs a bar of 45, otherwise it
    // starts 2 pixels past the bar's right end.
    const bool fits = bar.Width() >= extent.X + 5;
    canvas_.Font.Color = fits ? LabelColour(colour, true) : kOutsideLabel;
    const int32_t y = (bar.Top + bar.Bottom - extent.Y) / 2;
    canvas_.TextOut(fits ? bar.Left + 5 : bar.Right + 2, y, text);
    return;
  }
  if (bar.Width() < kNarrowBar) {
    canvas_.Font = grid_.VerticalFont();
    const TPoint extent = canvas_.TextExtent(text);
    // For turned text the measured width is its height on screen: a text 50 long needs a bar 70
    // high.
    const bool fits = bar.Height() >= extent.X + 20;
    canvas_.Font.Color = LabelColour(colour, fits);
    // Turned text runs upwards from its start: at the bar's bottom, or ending 10 pixels above a short bar.
    const int32_t start = fits ? bar.Bottom : bar.Top - 10;
    canvas_.TextOut((bar.Left + bar.Right - extent.Y) / 2, start, text);
    canvas_.Font = grid_.Font();
    return;
  }
  canvas_.Font = grid_.Font();
  // The type size follows the column width: 120 pixels give 8 points, 60 give 4. Below 15 the
  // division yields 0, hence the lower bound of 1.
  canvas_.Font.Points = std::max(1, column_width_ * 8 / 120);
  const TPoint extent = canvas_.TextExtent(text);
  const bool fits = bar.Height() >= extent.Y;
  canvas_.Font.Color = LabelColour(colour, fits);
  canvas_.TextOut((bar.Left + bar.Right - extent.X) / 2, fits ? (bar.Top + bar.Bottom - extent.Y) / 2 : bar.Top - extent.Y,
                  text);
  canvas_.Font = grid_.Font();
}

// Places one shape by two measures, and takes its colour, size and form from the legend.
void TContentPainter::PaintShape(const TBlockValues& values, int item, const TRect& cell) {
  const TRect r{cell.Left + 4, cell.Top + 4, cell.Right - 4, cell.Bottom - 4};
  // The centre of the cell, kept for a direction whose value is blank or whose range is missing or
  // flat.
  double x = (r.Left + r.Right) / 2.0, y = (r.Top + r.Bottom) / 2.0;
  // Down by the row axis's first measure, across by the column axis's; with
  // measures on one axis only, by its first two.
  struct TPlaced {
    std::string Name;
    const TAxisRange* Range = nullptr;
  };
  auto placed = [](const TCubeGridAxis& axis, int index) {
    const TCubeGridAxisArea& area = axis.MeasuresArea();
    TPlaced p;
    if (area.Count() == 0 || !area.IsMeasure(0)) return p;
    const std::vector<const TCubeGridAxisColumn*> measures = area.MeasureColumns(0).ShownMeasures();
    if (size_t(index) >= measures.size()) return p;
    p.Name = measures[size_t(index)]->FieldName;
    // The pointer refers into the axis's own list, so it is good only while that list stays
    // unchanged, as it does during this call.
    if (!axis.LevelRanges.empty() && !axis.LevelRanges.back().empty()) p.Range = &axis.LevelRanges.back()[0];
    return p;
  };
  const bool both = grid_.RowAxis().MeasuresArea().Count() > 0 && grid_.ColumnAxis().MeasuresArea().Count() > 0;
  const TCubeGridAxis& single = grid_.ColumnAxis().MeasuresArea().Count() > 0 ? grid_.ColumnAxis() : grid_.RowAxis();
  const TPlaced down = both ? placed(grid_.RowAxis(), 0) : placed(single, 0);
  const TPlaced across = both ? placed(grid_.ColumnAxis(), 0) : placed(single, 1);
  auto valueOf = [&](const TPlaced& p, double& v) {
    const int field = values.FieldIndex(p.Name);
    if (p.Name.empty() || field < 0 || IsBlankValue(values.Values[size_t(field)][size_t(item)])) return false;
    v = values.Values[size_t(field)][size_t(item)].ToDouble();
    return true;
  };
  double v1 = 0, v2 = 0;
  // Larger values stand higher. For a range of 0-200, a value of 50 and an area 100 high from y
  // 10: 10 + 150 / 200 * 100 = 85. The test for equal ends prevents a division by zero.
  if (valueOf(down, v1) && down.Range && down.Range->Max != down.Range->Min)
    y = r.Top + (down.Range->Max - v1) / (down.Range->Max - down.Range->Min) * r.Height();
  if (valueOf(across, v2) && across.Range && across.Range->Max != across.Range->Min)
    x = r.Left + (v2 - across.Range->Min) / (across.Range->Max - across.Range->Min) * r.Width();
  const TColor colour = LegendColour(&grid_.Legend(), values, item, down.Name, v1);
  const double scale = LegendSize(&grid_.Legend(), values, item, 0.5);
  int shape = 0;
  const TCubeGridDetailArea& shapes = grid_.Legend().DetailArea(TCubeGridLegend::kShapeArea);
  if (shapes.Count() > 0) {
    // The key follows the order of the legend's shape fields, with null for a field the table
    // lacks. A combination that is not listed falls back to shape 0.
    std::vector<Variant> key;
    for (int i = 0; i < shapes.Count(); ++i) {
      const int field = values.FieldIndex(shapes.Columns(i).FieldName);
      key.push_back(field >= 0 ? values.Values[size_t(field)][size_t(item)] : Variant::Null());
    }
    if (!shapes.FindValue(key, shape)) shape = 0;
  }
  DrawKpiShape(shape, canvas_, static_cast<int>(std::lround(x - 10 * scale)), scale,
               static_cast<int>(std::lround(y - 10 * scale)), colour);
}

// Draws a bullet from the values already fetched, or a sparkline from the column's own cube. Other
// column kinds are left undrawn.
void TContentPainter::PaintGraphColumn(const TCubeGridAxisFactColumn& column, const TBand& band,
                                       const TBlockValues& values, int32_t rowMember, const TBlock& block) {
  const auto* graph = dynamic_cast<const TCubeGridAxisGraphColumn*>(&column);
  if (!graph) return;
  const TGraphArea area = GraphArea(band.Rect, graph->Indicator != 0, row_height_);
  if (const auto* bullet = dynamic_cast<const TCubeGridAxisBulletColumn*>(&column)) {
    const int target = values.FieldIndex(bullet->TargetField), actual = values.FieldIndex(bullet->ValueField);
    // A bullet shows one state, that of the block's last item; a blank target or value counts as
    // 0.
    const int last = values.ItemCount() - 1;
    if (last < 0) return;
    auto valueAt = [&](int field) {
      return field < 0 || IsBlankValue(values.Values[size_t(field)][size_t(last)]) ? 0.0
                                                                                    : values.Values[size_t(field)][size_t(last)].ToDouble();
    };
    const double t = valueAt(target), a = valueAt(actual);
    const TValueScale range = ScaleOf(band.MeasureColumn);
    // With column ranges the cells of the measure share one scale and can be compared; without
    // them each bullet is scaled by its own two values.
    const TBulletScale scale = content_.UseColumnRanges
                                   ? BulletScale(area.Chart, t, a, &range.Minimum, &range.Maximum)
                                   : BulletScale(area.Chart, t, a, nullptr, nullptr);
    DrawBullet(dc_, area.Chart, area.Indicator, t, a, scale);
    return;
  }
  auto* sparkline = dynamic_cast<const TCubeGridAxisSparklineColumn*>(&column);
  if (!sparkline || !sparkline->Cube()) return;
  TSeries series;
  try {
    auto& owner = const_cast<TCubeGridAxisSparklineColumn&>(*sparkline);
    const std::vector<std::string> rowFields = row_fields_, columnFields = column_fields_;
    TkuvView& view = owner.View(rowFields, columnFields);
    const std::vector<std::string>& facts = owner.Cube()->FactNames();
    if (facts.empty()) return;
    // The sparkline's records are narrowed to this row and to the block's first column member; the
    // first fact is the one plotted.
    const TExportedData data = view.ExportData({&view.RowAxis(), &view.ColumnAxis(), &view.Axis(2)},
                                               {KeyValues(*rows_, rowMember), KeyValues(*columns_, block.First), {}},
                                               {facts.front()}, false);
    // The exported fact is the last column. A blank becomes an empty entry rather than being
    // dropped, so the later points keep their positions.
    if (!data.Columns.empty())
      for (const Variant& v : data.Columns.back()) series.push_back(IsBlankValue(v) ? std::nullopt : std::optional(v.ToDouble()));
    DrawSparkline(dc_, area.Chart, series, graph->GraphType);
    if (graph->Indicator != 0 && series.size() >= 2) DrawTrendArrow(dc_, area.Indicator, series);
  } catch (const std::exception&) {
    // A failing query or trend leaves the cell's background only.
  }
}

// While a band is being dragged only the band is drawn; otherwise the selected points are marked,
// in modes 1 and 3.
void TContentPainter::PaintSelection() {
  TDataPoints& points = content_.DataPoints;
  if (content_.Selecting) {
    DrawRubberBand(dc_, content_.BandAnchor, content_.BandEnd);
    return;
  }
  for (int32_t i = 0; i < points.Count(); ++i) {
    const TDataPointItem& point = points.Items(i);
    if (!point.Selected) continue;
    if (mode_ == 1) DrawSelectionMark(dc_, point.Rect, point.Colour);
    if (mode_ != 3) continue;
    const double cx = (point.Rect.Left + point.Rect.Right) / 2.0, cy = (point.Rect.Top + point.Rect.Bottom) / 2.0;
    TPath dot;
    // A white core of radius 2.5 inside the dot of radius 3 leaves a thin coloured ring.
    dot.Circle(cx, cy, 2.5);
    TPathBrush brush;
    brush.Color = clWhite;
    dc_.FillPath(dot, brush);
  }
}

}  // namespace kuv
