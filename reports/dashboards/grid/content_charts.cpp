/*
 * Turns one chart item's values into pixels and colours. TValueScale maps a value to a coordinate,
 * the bar functions build a rectangle from two coordinates, and LegendColour and LegendSize find
 * the item's legend entry through EntryOf. No state is kept between calls, but the legend's values
 * must be filled beforehand, because fading and sizing read each entry's minimum and maximum.
 */
#include "reports/dashboards/grid/content_charts.h"

#include <algorithm>
#include <cmath>

#include "client/ui/draw_helpers.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/cube_grid_legend.h"
#include "reports/dashboards/grid/data_points.h"
#include "reports/dashboards/grid/gp_rect.h"

namespace kuv {

namespace {

constexpr TColor kBandOutline = RGB(183, 203, 219);
constexpr TColor kBandFill = RGB(181, 231, 255);
constexpr TColor kLabelGrey = RGB(124, 124, 124);

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The entry of the area for the item's values in the area's fields (without
// its single measure); nullptr when the area has no fields or no entry.
const TCubeGridDetailValue* EntryOf(const TCubeGridDetailArea& area, const TBlockValues& block, int item, int* index) {
  const int keyed = area.Count() - (area.SingleMeasure().empty() ? 0 : 1);
  if (keyed <= 0) return nullptr;
  std::vector<Variant> key;
  for (int i = 0; i < keyed; ++i) {
    const int field = block.FieldIndex(area.Columns(i).FieldName);
    // A field the block lacks goes in as null, so the key keeps one value per keyed column, in
    // column order.
    key.push_back(field >= 0 ? block.Values[size_t(field)][size_t(item)] : Variant::Null());
  }
  int found;
  // A miss also sets found, to the place where the key would sort, so index is written only after
  // a hit.
  if (!area.FindValue(key, found)) return nullptr;
  if (index) *index = found;
  return &area.GetValue(found);
}

double ItemValue(const TBlockValues& block, int item, const std::string& name, double fallback) {
  const int field = block.FieldIndex(name);
  if (field < 0) return fallback;
  const Variant& v = block.Values[size_t(field)][size_t(item)];
  return v.IsNull() || v.IsEmpty() ? fallback : v.ToDouble();
}

}  // namespace

int32_t PlotInset(uint8_t mode) { return mode == 3 ? kSelectedPointSize / 2 : 0; }

// Y grows downwards, so the maximum lies at the top: 0 on a scale of -50 to 150 over 100 pixels
// gives 150 / 200 * 100 = 75. Values beyond the scale are not clamped and land outside r.
int TValueScale::Y(double v, const TRect& r) const { return Round((Maximum - v) / Range() * (r.Bottom - r.Top) + r.Top); }
int TValueScale::X(double v, const TRect& r) const { return Round((v - Minimum) / Range() * (r.Right - r.Left) + r.Left); }

TRect ColumnBarRect(const TRect& slot, int y1, int y2, double size) {
  TRect bar{slot.Left + 2, std::min(y1, y2), slot.Right - 2, std::max(y1, y2)};
  // The 1 taken off keeps the edges from crossing at size 0: a bar 37 wide has w = 36 and an inset
  // of 18, where 37 / 2 would round to 19.
  const double w = bar.Width() - 1;
  const int inset = Round(w / 2 - size * w / 2);
  bar.Left += inset;
  bar.Right -= inset;
  return bar;
}

TRect HorizontalBarRect(const TRect& slot, int x1, int x2, double size) {
  TRect bar{std::min(x1, x2) + 2, slot.Top + 2, std::max(x1, x2) - 2, slot.Bottom - 2};
  const double h = bar.Height();
  const int inset = Round(h / 2 - size * h / 2);
  bar.Top += inset;
  bar.Bottom -= inset;
  return bar;
}

TColor FadedColour(TColor colour, double v, double minimum, double maximum) {
  if (maximum == minimum) return colour;
  const double fade = 1 - (v - minimum) / (maximum - minimum);
  // A value outside the range takes fade outside 0 to 1; the clamp stops the channel from wrapping
  // in its byte. Half way, 50 becomes 50 + 200 * 0.5 = 150.
  auto channel = [fade](uint8_t c) { return static_cast<uint8_t>(std::clamp(Round(c + (250 - c) * fade), 0, 255)); };
  const TColor rgb = ColorToRGB(colour);
  return RGB(channel(GetRValue(rgb)), channel(GetGValue(rgb)), channel(GetBValue(rgb)));
}

TColor NegativeBarColour(TColor colour) { return BlendColors(colour, clRed, 25); }

TColor LabelColour(TColor bar, bool fits) {
  const TColor rgb = ColorToRGB(bar);
  const bool light = (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3 >= 200;
  return light || !fits ? kLabelGrey : clWhite;
}

TColor LegendColour(const TCubeGridLegend* legend, const TBlockValues& block, int item, const std::string& measure,
                    double value) {
  if (!legend) return PaletteColor(0);
  const TCubeGridDetailArea& colours = legend->DetailArea(TCubeGridLegend::kColourArea);
  // A colour area with fields decides alone; the measure's own colour is looked up only when that
  // area is empty.
  if (colours.Count() > 0) {
    const TCubeGridDetailValue* entry = EntryOf(colours, block, item, nullptr);
    if (!entry) return PaletteColor(0);
    if (colours.SingleMeasure().empty()) return entry->Colour;
    // The item's own value stands in when the block has no number for the colour measure.
    return FadedColour(entry->Colour, ItemValue(block, item, colours.SingleMeasure(), value), entry->Minimum,
                       entry->Maximum);
  }
  const TCubeGridDetailArea& measures = legend->DetailArea(TCubeGridLegend::kMeasuresArea);
  int found;
  if (measures.FindValue({Variant(measure)}, found)) return measures.GetValue(found).Colour;
  return PaletteColor(0);
}

double LegendSize(const TCubeGridLegend* legend, const TBlockValues& block, int item, double fallback) {
  if (!legend) return fallback;
  const TCubeGridDetailArea& sizes = legend->DetailArea(TCubeGridLegend::kSizeArea);
  int index = 0;
  const TCubeGridDetailValue* entry = EntryOf(sizes, block, item, &index);
  if (!entry) return fallback;
  // Without a measure the size follows the entry's rank: the third of four gets 3 / 4, and the
  // first is still above 0.
  if (sizes.SingleMeasure().empty()) return double(index + 1) / sizes.ValueCount();
  // Equal bounds would divide by zero below.
  if (entry->Maximum == entry->Minimum) return 0;
  return (ItemValue(block, item, sizes.SingleMeasure(), 0) - entry->Minimum) / (entry->Maximum - entry->Minimum);
}

void DrawRubberBand(TDeviceContext& dc, TPoint anchor, TPoint end) {
  const TRect band{anchor.X, anchor.Y, end.X, end.Y};
  TPathBrush fill;
  fill.Color = kBandFill;
  fill.Alpha = 100;
  // Filled first, so that the opaque outline lies on top.
  dc.FillPath(RectPath(band), fill);
  dc.StrokePath(RectPath(band), kBandOutline, 255, 1);
}

void DrawSelectionMark(TDeviceContext& dc, const TRect& rect, TColor colour) {
  const TRect outline{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  dc.StrokePath(RectPath(outline), colour, 255, 2);
  TPathBrush fill;
  fill.Color = kBandFill;
  fill.Alpha = 100;
  dc.FillPath(RectPath({outline.Left + 2, outline.Top + 2, outline.Right - 2, outline.Bottom - 2}), fill);
}

}  // namespace kuv
