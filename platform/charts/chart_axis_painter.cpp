// The left and bottom axes: the value axis (left when values run upwards)
// labelled on its scale, the category axis with a label per category; each
// with its line, grid, ticks and title. Labels at an angle of 90 read
// upwards and end at the axis; multi-line labels break at carriage returns.
#include <algorithm>
#include <cmath>

#include "platform/charts/chart_painting.h"

namespace kuv::Charts {

namespace {

constexpr int kTickLength = 4;
// The most of the room a labels' band takes.
constexpr int kBandShare = 40;

// Angles such as 45 leave another remainder, so measuring and painting both treat them as level.
bool Turned(const TChartAxis& axis) { return axis.LabelsAngle % 180 == 90; }

std::vector<std::string> LabelLines(const TChartAxis& axis, const std::string& text) {
  // Starting with one line makes an empty text still count one line high. Dropping "\n" lets
  // "A\r\nB" break once: two lines with LabelsMultiLine, the single line "A B" without it.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') continue;
    if (c != '\r') lines.back() += c;
    else if (axis.LabelsMultiLine) lines.emplace_back();
    else lines.back() += ' ';
  }
  return lines;
}

struct TLabelSize {
  int Width = 0;   // the widest line
  int Height = 0;  // all lines
};

// Splits the text with the same LabelLines as PaintLabel, so the room reserved matches the lines
// drawn later.
TLabelSize MeasureLabel(TCanvas& canvas, const TChartAxis& axis, const std::string& text) {
  const std::vector<std::string> lines = LabelLines(axis, text);
  TLabelSize size{0, static_cast<int>(lines.size()) * ChartLineHeight(canvas, axis.LabelsFont)};
  for (const std::string& line : lines) size.Width = std::max(size.Width, ChartTextWidth(canvas, axis.LabelsFont, line));
  return size;
}

// How deep the labels' band is, away from the axis: the labels' own depth,
// at least the axis' LabelsSize, at most a share of the room.
int BandDepth(TCanvas& canvas, const TChartAxis& axis, bool bottom, const std::vector<std::string>& labels, int room) {
  int depth = axis.LabelsSize;
  for (const std::string& label : labels) {
    const TLabelSize size = MeasureLabel(canvas, axis, label);
    // The comparison picks the extent across the axis: the width of a turned bottom label or a
    // level left one, else the height. LabelDistance takes the opposite choice to get the extent
    // along the axis.
    depth = std::max(depth, bottom == Turned(axis) ? size.Width : size.Height);
  }
  // In a room of 200 pixels the band stops at 80, even where LabelsSize asks for more; PaintLabel
  // clips what does not fit.
  return std::clamp(depth, 0, room * kBandShare / 100);
}

// The least distance between two value labels: a label's length along the
// axis and the axis' separation (percent of it) kept free.
int LabelDistance(TCanvas& canvas, const TChartAxis& axis, bool bottom, const TChartData& data) {
  int length = 0;
  // The ticks are not known yet, because the scale is chosen from this distance, so the two ends
  // of the data range are measured in their place.
  for (double value : {data.Low, data.High}) {
    const TLabelSize size = MeasureLabel(canvas, axis, ChartValueText(value));
    length = std::max(length, bottom == Turned(axis) ? size.Height : size.Width);
  }
  // A length of 40 with a separation of 10 gives 44. A negative separation counts as 0 and cannot
  // bring labels closer than their own length.
  return length * (100 + std::max(0, axis.LabelsSeparation)) / 100;
}

// Takes the same ticks and ChartValueText as ForEachLabel, so the band is measured on the texts
// that get painted.
std::vector<std::string> ValueTexts(const TChartScale& scale) {
  std::vector<std::string> texts;
  for (double tick : scale.Ticks()) texts.push_back(ChartValueText(tick));
  return texts;
}

// TakeBottom and TakeLeft stop at the opposite edge, so an ordered rectangle shrinks to nothing
// instead of inverting. BandDepth relies on this: std::clamp is undefined when its upper bound
// falls below the lower one.
void TakeBottom(TRect& inner, int size) { inner.Bottom = std::max(inner.Top, inner.Bottom - size); }
void TakeLeft(TRect& inner, int size) { inner.Left = std::min(inner.Right, inner.Left + size); }

void PlaceBottomBand(TCanvas& canvas, const TChartAxis& axis, const std::vector<std::string>& labels,
                     TChartFrame& frame, TRect& inner) {
  // A hidden axis takes neither band nor gap from the plot.
  if (!axis.Visible) return;
  frame.BottomBand = BandDepth(canvas, axis, true, labels, inner.Height());
  TakeBottom(inner, frame.BottomBand + kChartGap);
}

void PlaceLeftBand(TCanvas& canvas, const TChartAxis& axis, const std::vector<std::string>& labels,
                   TChartFrame& frame, TRect& inner) {
  if (!axis.Visible) return;
  frame.LeftBand = BandDepth(canvas, axis, false, labels, inner.Width());
  TakeLeft(inner, frame.LeftBand + kChartGap);
}

struct TAxisPlace {
  const TChartAxis& Axis;
  bool Bottom;
  TRect Band;  // the labels' band; along the axis the plot's extent
};

TAxisPlace LeftPlace(const TChart& chart, const TChartFrame& frame) {
  const TRect& plot = frame.Layout.Plot;
  // Counts outwards from the plot: one pixel for the axis line, the gap, then the band. These are
  // the amounts PlaceChartAxes takes off inner, so a change to one side needs the same change in
  // the other.
  const int right = plot.Left - 1 - kChartGap;
  return {chart.LeftAxis, false, {right - frame.LeftBand, plot.Top, right, plot.Bottom}};
}

TAxisPlace BottomPlace(const TChart& chart, const TChartFrame& frame) {
  const TRect& plot = frame.Layout.Plot;
  const int top = plot.Bottom + 1 + kChartGap;
  return {chart.BottomAxis, true, {plot.Left, top, plot.Right, top + frame.BottomBand}};
}

// One label centred at centre along the axis, clipped to its slot there and
// to the band across it.
void PaintLabel(TCanvas& canvas, const TChartFrame& frame, const TAxisPlace& place, const std::string& text,
                double centre, TChartSpan slot) {
  const TChartAxis& axis = place.Axis;
  const TRect& band = place.Band;
  const std::vector<std::string> lines = LabelLines(axis, text);
  const int lineHeight = ChartLineHeight(canvas, axis.LabelsFont);
  const int block = static_cast<int>(lines.size()) * lineHeight;
  const int mid = static_cast<int>(std::lround(centre));
  const TRect& chart = frame.Bounds;
  // Rounding outwards keeps a slot with fractional ends from cutting off a label's edge pixels.
  const int low = static_cast<int>(std::floor(slot.Low)), high = static_cast<int>(std::ceil(slot.High));
  const TRect clip = place.Bottom ? TRect{std::max(low, chart.Left), band.Top, std::min(high, chart.Right), band.Bottom}
                                  : TRect{band.Left, std::max(low, chart.Top), band.Right, std::min(high, chart.Bottom)};
  const int degrees = Turned(axis) ? 90 : 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int width = ChartTextWidth(canvas, axis.LabelsFont, lines[i]);
    const int line = static_cast<int>(i) * lineHeight;
    TPoint at;
    if (place.Bottom) {
      // Turned text runs upwards from its start point, so it starts its own width below the band's
      // top to end at the axis. With a band from 200 to 240 and a width of 60 it starts at 240:
      // the beginning stays readable and the last 20 pixels are clipped.
      at = Turned(axis) ? TPoint{mid - block / 2 + line, std::min(band.Top + width, band.Bottom)}
                        : TPoint{mid - width / 2, band.Top + line};
    } else {
      // Lines of a left label are set against the band's right edge, next to the axis. Turned, the
      // whole block ends there and each line starts half its width below the centre; level, each
      // line is aligned by its own width.
      at = Turned(axis) ? TPoint{band.Right - block + line, mid + width / 2}
                        : TPoint{band.Right - width, mid - block / 2 + line};
    }
    DrawChartText(canvas, axis.LabelsFont, axis.LabelsFont.Color, degrees, at, clip, lines[i]);
  }
}

// Calls paint(centre, slot, text) for each label of the axis.
template <class TPaint>
void ForEachLabel(const TChartFrame& frame, bool valueAxis, TPaint paint) {
  if (valueAxis) {
    // The distance is taken in pixels between two neighbouring scale values; fabs is needed
    // because pixels may run against the values. With ticks 50 pixels apart, the one at 120 gets
    // the slot 95 to 145, so neighbouring slots meet without overlapping.
    const double step = std::fabs(ValuePixel(frame, frame.Scale.Min + frame.Scale.Step) - ValuePixel(frame, frame.Scale.Min));
    for (double tick : frame.Scale.Ticks()) {
      const double at = ValuePixel(frame, tick);
      paint(at, TChartSpan{at - step / 2, at + step / 2}, ChartValueText(tick));
    }
    return;
  }
  for (size_t k = 0; k < frame.Data.Categories.size(); ++k) {
    const TChartSpan slot = CategorySlot(frame, static_cast<int>(k));
    // Labels, ticks and grid lines of a category axis all sit at the middle of the slot: 120 for a
    // slot from 100 to 140.
    paint((slot.Low + slot.High) / 2, slot, frame.Data.Categories[k]);
  }
}

// With vertical values the left axis is the value axis (false != true); with horizontal ones the
// bottom axis is (true != false).
bool IsValueAxis(const TChartFrame& frame, const TAxisPlace& place) { return place.Bottom != frame.Data.Vertical; }

void PaintLine(TCanvas& canvas, TPoint from, TPoint to) {
  canvas.MoveTo(from.X, from.Y);
  canvas.LineTo(to.X, to.Y);
}

void PaintAxisLineAndTicks(TCanvas& canvas, const TChartFrame& frame, const TAxisPlace& place) {
  const TChartAxis& axis = place.Axis;
  const TRect& plot = frame.Layout.Plot;
  // The axis lines run just outside the plot, in the column before its left edge and the row at
  // its bottom, for which PlaceChartAxes keeps a pixel each.
  const int x = plot.Left - 1, y = plot.Bottom;
  if (axis.Axis.Visible) {
    SelectChartPen(canvas, axis.Axis, axis.Axis.Color);
    if (place.Bottom) PaintLine(canvas, {x, y}, {plot.Right, y});
    else PaintLine(canvas, {x, plot.Top}, {x, y + 1});
  }
  for (const TChartPen* pen : {&axis.Ticks, &axis.TicksInner}) {
    if (!pen->Visible) continue;
    // Telling the pens apart by address gives the inner ticks a negative reach, so from the same
    // start they cross the axis line into the plot.
    const int reach = pen == &axis.Ticks ? kTickLength : -kTickLength;
    SelectChartPen(canvas, *pen, pen->Color);
    ForEachLabel(frame, IsValueAxis(frame, place), [&](double centre, TChartSpan, const std::string&) {
      const int at = static_cast<int>(std::lround(centre));
      if (place.Bottom) PaintLine(canvas, {at, y + 1}, {at, y + 1 + reach});
      else PaintLine(canvas, {x - 1, at}, {x - 1 - reach, at});
    });
  }
}

void PaintAxisTitle(TCanvas& canvas, const TChartFrame& frame, const TAxisPlace& place) {
  const TChartAxisTitle& title = place.Axis.Title;
  if (title.Caption.empty()) return;
  const TRect& plot = frame.Layout.Plot;
  const int width = ChartTextWidth(canvas, title.Font, title.Caption);
  const int height = ChartLineHeight(canvas, title.Font);
  if (place.Bottom) {
    // This position is set by PlaceChartAxes only for a visible axis with a caption. PaintAxis and
    // the test above demand the same, so an unset position is not used.
    const int top = frame.BottomTitleTop;
    const TPoint at{std::max(plot.Left, (plot.Left + plot.Right - width) / 2), top};
    DrawChartText(canvas, title.Font, title.Font.Color, 0, at, {plot.Left, top, plot.Right, top + height},
                  title.Caption);
  } else {
    const int left = frame.LeftTitleLeft;
    // The title reads upwards, so it starts half its width below the middle: for a plot from 20 to
    // 220 and a width of 60 it runs from 150 up to 90. A title longer than the plot starts at the
    // bottom and loses its end to the clip.
    const TPoint at{left, std::min(plot.Bottom, (plot.Top + plot.Bottom + width) / 2)};
    DrawChartText(canvas, title.Font, title.Font.Color, 90, at, {left, plot.Top, left + height, plot.Bottom},
                  title.Caption);
  }
}

void PaintAxis(TCanvas& canvas, const TChartFrame& frame, const TAxisPlace& place) {
  if (!place.Axis.Visible) return;
  PaintAxisLineAndTicks(canvas, frame, place);
  ForEachLabel(frame, IsValueAxis(frame, place), [&](double centre, TChartSpan slot, const std::string& text) {
    PaintLabel(canvas, frame, place, text, centre, slot);
  });
  PaintAxisTitle(canvas, frame, place);
}

void PaintGrid(TCanvas& canvas, const TChartFrame& frame, const TAxisPlace& place) {
  const TChartPen& grid = place.Axis.Grid;
  if (!place.Axis.Visible || !grid.Visible) return;
  const TRect& plot = frame.Layout.Plot;
  SelectChartPen(canvas, grid, grid.Color);
  ForEachLabel(frame, IsValueAxis(frame, place), [&](double centre, TChartSpan, const std::string&) {
    const int at = static_cast<int>(std::lround(centre));
    // A grid line that falls on the plot's left or bottom edge is skipped, because the other axis'
    // line has its place there.
    if (place.Bottom && at > plot.Left) PaintLine(canvas, {at, plot.Top}, {at, plot.Bottom});
    if (!place.Bottom && at < plot.Bottom) PaintLine(canvas, {plot.Left, at}, {plot.Right, at});
  });
}

}  // namespace

// Shrinks inner from the outside in: titles, then the category axis' band and line, then the value
// axis' band and line. The order matters: the scale needs the final length along the value axis,
// which the category axis' band shortens, and the value labels' band can be measured only once the
// scale has its ticks. It reads frame.Data, which must be filled before the call.
void PlaceChartAxes(const TChart& chart, TCanvas& canvas, TChartFrame& frame, TRect& inner) {
  const TChartAxis& left = chart.LeftAxis;
  const TChartAxis& bottom = chart.BottomAxis;
  if (bottom.Visible && !bottom.Title.Caption.empty()) {
    const int height = ChartLineHeight(canvas, bottom.Title.Font);
    frame.BottomTitleTop = inner.Bottom - height;
    TakeBottom(inner, height + kChartGap);
  }
  if (left.Visible && !left.Title.Caption.empty()) {
    frame.LeftTitleLeft = inner.Left;
    TakeLeft(inner, ChartLineHeight(canvas, left.Title.Font) + kChartGap);
  }
  const TChartData& data = frame.Data;
  if (data.Vertical) {
    // The top value's label stands half above the plot.
    if (left.Visible) inner.Top = std::min(inner.Bottom, inner.Top + ChartLineHeight(canvas, left.LabelsFont) / 2);
    PlaceBottomBand(canvas, bottom, data.Categories, frame, inner);
    TakeBottom(inner, 1);  // the axis line
    // The height is final here, with the title, the bottom band and the axis line already taken
    // off; taking more height afterwards would leave the scale fitted to a longer axis.
    frame.Scale = NiceChartScale(data.Low, data.High, inner.Height(), LabelDistance(canvas, left, false, data));
    PlaceLeftBand(canvas, left, ValueTexts(frame.Scale), frame, inner);
  } else {
    PlaceLeftBand(canvas, left, data.Categories, frame, inner);
    TakeLeft(inner, 1);
    frame.Scale = NiceChartScale(data.Low, data.High, inner.Width(), LabelDistance(canvas, bottom, true, data));
    PlaceBottomBand(canvas, bottom, ValueTexts(frame.Scale), frame, inner);
  }
  // The value axis' own line takes its pixel across that axis, so the scale chosen above still
  // holds.
  if (data.Vertical) TakeLeft(inner, 1);
  else TakeBottom(inner, 1);
}

void PaintChartGrids(const TChart& chart, TCanvas& canvas, const TChartFrame& frame) {
  if (frame.Data.Pie) return;
  PaintGrid(canvas, frame, LeftPlace(chart, frame));
  PaintGrid(canvas, frame, BottomPlace(chart, frame));
}

void PaintChartAxes(const TChart& chart, TCanvas& canvas, const TChartFrame& frame) {
  if (frame.Data.Pie) return;
  PaintAxis(canvas, frame, LeftPlace(chart, frame));
  PaintAxis(canvas, frame, BottomPlace(chart, frame));
}

}  // namespace kuv::Charts
