// The legend: a pie lists its slices, other charts their series (an
// untitled one has no entry); entries run in rows above or below the plot
// and in columns beside it. Entries that find no room are not left out
// unsaid: the last place shown tells how many there are.
#include <algorithm>

#include "platform/charts/chart_painting.h"

namespace kuv::Charts {

namespace {

// Pixels between two entries of a row, and between the frame and the entries.
constexpr int kEntryGap = 12;
constexpr int kFramePadding = 2;

// An entry's text on one line: its line breaks read as blanks.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::erase(text, '\n');
  return text;
}

std::vector<TLegendEntry> LegendEntries(const TChartData& data) {
  std::vector<TLegendEntry> entries;
  if (data.Pie) {
    const TPlottedSeries& pie = data.Series.front();
    for (size_t k = 0; k < data.Categories.size(); ++k)
      if (IsChartValue(pie.Values[k])) entries.push_back({OneLine(data.Categories[k]), pie.Colors[k]});
    return entries;
  }
  for (const TPlottedSeries& plotted : data.Series)
    if (!plotted.Series->Title.empty()) entries.push_back({OneLine(plotted.Series->Title), plotted.Color});
  return entries;
}

// The last place shown tells how many entries found no room.
void TellLeftOut(TLegendPlacement& placed) {
  const size_t shown = placed.Items.size();
  if (shown == 0 || shown >= placed.Entries.size()) return;
  const size_t left = placed.Entries.size() - shown + 1;
  placed.Entries.resize(shown);
  placed.Entries.back() = {"e mais " + std::to_string(left), clNone};
}

bool InRows(TLegendAlignment alignment) {
  return alignment == TLegendAlignment::laTop || alignment == TLegendAlignment::laBottom;
}

TRect Union(const std::vector<TRect>& items) {
  TRect all = items.front();
  for (const TRect& item : items) {
    all.Left = std::min(all.Left, item.Left);
    all.Top = std::min(all.Top, item.Top);
    all.Right = std::max(all.Right, item.Right);
    all.Bottom = std::max(all.Bottom, item.Bottom);
  }
  return all;
}

// Rows filled from the left as far as the width goes, each centred; as
// many rows as half the room's height holds.
void PlaceInRows(const TChartLegend& legend, const std::vector<int>& widths, int lineHeight, TLegendPlacement& placed,
                 TRect& inner) {
  const int step = lineHeight + legend.VertSpacing;
  const int maxRows = std::max(1, (inner.Height() / 2 + legend.VertSpacing) / std::max(1, step));
  std::vector<std::vector<int>> rows(1);
  int rowWidth = 0;
  for (int width : widths) {
    width = std::min(width, inner.Width());
    if (!rows.back().empty() && rowWidth + kEntryGap + width > inner.Width()) {
      if (static_cast<int>(rows.size()) == maxRows) break;
      rows.emplace_back();
      rowWidth = 0;
    }
    rowWidth += (rows.back().empty() ? 0 : kEntryGap) + width;
    rows.back().push_back(width);
  }
  const int height = static_cast<int>(rows.size()) * step - legend.VertSpacing;
  const bool bottom = legend.Alignment == TLegendAlignment::laBottom;
  int top = bottom ? inner.Bottom - height : inner.Top;
  for (const std::vector<int>& row : rows) {
    int total = kEntryGap * (static_cast<int>(row.size()) - 1);
    for (int width : row) total += width;
    int left = inner.Left + (inner.Width() - total) / 2;
    for (int width : row) {
      placed.Items.push_back({left, top, left + width, top + lineHeight});
      left += width + kEntryGap;
    }
    top += step;
  }
  if (bottom) inner.Bottom = std::max(inner.Top, inner.Bottom - height - kChartGap);
  else inner.Top = std::min(inner.Bottom, inner.Top + height + kChartGap);
}

// Columns side by side, a third of the room wide at most together, as
// many as the entries need and that room holds, centred on the room's
// height; each column filled from the top.
void PlaceInColumns(const TChartLegend& legend, const std::vector<int>& widths, int lineHeight,
                    TLegendPlacement& placed, TRect& inner) {
  const int step = lineHeight + legend.VertSpacing;
  const int fits = (inner.Height() + legend.VertSpacing) / std::max(1, step);
  if (fits <= 0 || widths.empty()) return;
  const int entries = static_cast<int>(widths.size());
  const int room = inner.Width() / 3;
  const int width = std::max(1, std::min(*std::max_element(widths.begin(), widths.end()), room));
  const int columns = std::clamp((entries + fits - 1) / fits, 1, std::max(1, (room + kEntryGap) / (width + kEntryGap)));
  const int perColumn = std::min(fits, (entries + columns - 1) / columns);
  const int count = std::min(entries, perColumn * columns);
  const int height = perColumn * step - legend.VertSpacing;
  const int total = columns * width + (columns - 1) * kEntryGap;
  const bool left = legend.Alignment == TLegendAlignment::laLeft;
  const int x = left ? inner.Left : inner.Right - total;
  const int top = inner.Top + (inner.Height() - height) / 2;
  for (int i = 0; i < count; ++i) {
    const int at = x + (i / perColumn) * (width + kEntryGap), y = top + (i % perColumn) * step;
    placed.Items.push_back({at, y, at + width, y + lineHeight});
  }
  if (left) inner.Left = std::min(inner.Right, x + total + kChartGap);
  else inner.Right = std::max(inner.Left, x - kChartGap);
}

}  // namespace

void PlaceChartLegend(const TChart& chart, TCanvas& canvas, TChartFrame& frame, TRect& inner) {
  const TChartLegend& legend = chart.Legend;
  if (!legend.Visible) return;
  TLegendPlacement& placed = frame.Legend;
  placed.Entries = LegendEntries(frame.Data);
  if (placed.Entries.empty()) return;
  const int lineHeight = ChartLineHeight(canvas, legend.Font);
  placed.SymbolHeight = std::max(4, lineHeight - 4);
  placed.SymbolWidth = legend.SymbolSquared ? placed.SymbolHeight : 2 * placed.SymbolHeight;
  std::vector<int> widths;
  for (const TLegendEntry& entry : placed.Entries)
    widths.push_back(placed.SymbolWidth + kChartGap + ChartTextWidth(canvas, legend.Font, entry.Text));
  if (InRows(legend.Alignment)) PlaceInRows(legend, widths, lineHeight, placed, inner);
  else PlaceInColumns(legend, widths, lineHeight, placed, inner);
  TellLeftOut(placed);
  if (!placed.Items.empty()) frame.Layout.Legend = Union(placed.Items);
}

void PaintChartLegend(const TChart& chart, TCanvas& canvas, const TChartFrame& frame) {
  const TLegendPlacement& placed = frame.Legend;
  if (placed.Items.empty()) return;
  const TChartLegend& legend = chart.Legend;
  const TRect box = InsetChartRect(frame.Layout.Legend, -kFramePadding);
  if (legend.Shadow.HorizSize || legend.Shadow.VertSize) {
    canvas.Brush = {legend.Shadow.Color, TBrushStyle::bsSolid};
    canvas.FillRect(box.Offset(legend.Shadow.HorizSize, legend.Shadow.VertSize));
  }
  if (legend.Color != clNone) {
    canvas.Brush = {legend.Color, TBrushStyle::bsSolid};
    canvas.FillRect(box);
  }
  if (legend.Frame.Visible) {
    SelectChartPen(canvas, legend.Frame, legend.Frame.Color);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(box);
  }
  for (size_t i = 0; i < placed.Items.size(); ++i) {
    const TRect& item = placed.Items[i];
    const TLegendEntry& entry = placed.Entries[i];
    const bool notice = entry.Color == clNone;
    const int symbolTop = item.Top + (item.Height() - placed.SymbolHeight) / 2;
    if (!notice) {
      canvas.Brush = {entry.Color, TBrushStyle::bsSolid};
      canvas.FillRect({item.Left, symbolTop, std::min(item.Right, item.Left + placed.SymbolWidth),
                       symbolTop + placed.SymbolHeight});
    }
    const TColor color = legend.FontSeriesColor && !notice ? entry.Color : legend.Font.Color;
    const TPoint at{item.Left + placed.SymbolWidth + kChartGap, item.Top};
    DrawChartText(canvas, legend.Font, color, 0, at, item, entry.Text);
  }
}

}  // namespace kuv::Charts
