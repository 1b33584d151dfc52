/*
 * Keeps a 256-entry palette in which the system colours hold both ends and only the entries
 * between them are replaced, from text, a picture or another palette. Each change of the entries
 * is followed by a new handle made from them, so the two stay in step. BadEntries compares the
 * free entries with the first ten, and Draw uses its result to cross out swatches. HalftonePalette
 * builds on the same system colours.
 */
#include "client/ui/color_palette.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {

constexpr int32_t kFirstFree = 10, kLastFree = 245;

TLogPalette SystemPalette() {
  TLogPalette palette;
  palette.Entries.resize(TColorPalette::kEntries);
  const auto& system = SystemPaletteEntries();
  for (int32_t i = 0; i < 10; ++i) {
    palette.Entries[size_t(i)] = system[size_t(i)];
    // The second ten system colours go to the top: system[10] lands in entry 246, system[19] in
    // 255.
    palette.Entries[size_t(246 + i)] = system[size_t(10 + i)];
  }
  return palette;
}

// The comma-separated fields of a line, each a decimal number.
std::vector<int32_t> LineNumbers(const std::string& line) {
  std::vector<int32_t> numbers;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    // At the last field comma is npos, and the oversized length makes substr run to the end of the
    // line. An empty field still goes to StrToInt.
    numbers.push_back(StrToInt(line.substr(start, comma - start)));
    if (comma == std::string::npos) return numbers;
    start = comma + 1;
  }
}

}  // namespace

TColorPalette::TColorPalette() : palette_(SystemPalette()) {
  // The free entries start as a grey ramp, entry i having the value i in all three channels.
  for (int32_t i = kFirstFree; i <= kLastFree; ++i)
    palette_.Entries[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), EntryFlag()};
  handle_ = CreatePalette(palette_);
}

std::vector<std::string> TColorPalette::PaletteEntries() const {
  std::vector<std::string> lines;
  for (const TPaletteEntry& e : palette_.Entries)
    lines.push_back(IntToStr(e.Red) + "," + IntToStr(e.Green) + "," + IntToStr(e.Blue) + "," + IntToStr(e.Flags));
  return lines;
}

void TColorPalette::SetPaletteEntries(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  if (lines.size() != size_t(kEntries)) throw Exception("Exactly 256 entries must exist");
  // Works on a copy, so a line that fails halfway leaves both the entries and the handle
  // untouched.
  TLogPalette palette = palette_;
  for (int32_t i = kFirstFree; i <= kLastFree; ++i) {
    std::vector<int32_t> rgb = LineNumbers(lines[size_t(i)]);
    if (rgb.size() < 3) throw Exception("Exactly 256 entries must exist");
    // A fourth field must be a number too, but its value is ignored: the flag comes from the
    // current setting.
    palette.Entries[size_t(i)] = {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), EntryFlag()};
  }
  palette_ = std::move(palette);
  handle_ = CreatePalette(palette_);
}

void TColorPalette::SetImagePalette(const TLogPalette& picturePalette) {
  if (picturePalette.Entries.size() <= size_t(kLastFree)) throw Exception("Exactly 256 entries must exist");
  // These entries keep the picture's own flags; flag_ is not applied to them.
  for (int32_t i = kFirstFree; i <= kLastFree; ++i) palette_.Entries[size_t(i)] = picturePalette.Entries[size_t(i)];
  handle_ = CreatePalette(palette_);
}

std::vector<std::string> TColorPalette::BadEntries() const {
  std::vector<std::string> bad;
  auto sameColour = [](const TPaletteEntry& a, const TPaletteEntry& b) {
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
  };
  for (int32_t i = kFirstFree; i <= kLastFree; ++i)
    for (int32_t s = 0; s < kFirstFree; ++s)
      if (sameColour(palette_.Entries[size_t(i)], palette_.Entries[size_t(s)])) {
        bad.push_back(IntToStr(i));
        // One match is enough, so an entry is listed once, and the list is in ascending order.
        break;
      }
  return bad;
}

void TColorPalette::Assign(const TColorPalette& source) {
  flag_ = source.flag_;
  palette_ = source.palette_;
  handle_ = CreatePalette(palette_);
}

void TColorPalette::Draw(TDeviceContext& dc, const TRect& rect) const {
  constexpr int32_t kSide = 16;
  const std::vector<std::string> bad = BadEntries();
  dc.SaveDC();
  for (int32_t i = 0; i < kEntries; ++i) {
    const int32_t col = i % kSide, row = i / kSide;
    // Multiplying before dividing spreads leftover pixels: a width of 100 puts the columns at 0,
    // 6, 12, 18, 25. The extra pixel at right and bottom makes neighbours overlap, so they share
    // one frame line.
    const TRect swatch{rect.Left + rect.Width() * col / kSide, rect.Top + rect.Height() * row / kSide,
                       rect.Left + rect.Width() * (col + 1) / kSide + 1, rect.Top + rect.Height() * (row + 1) / kSide + 1};
    const TPaletteEntry& e = palette_.Entries[size_t(i)];
    const bool system = i < kFirstFree || i > kLastFree;
    dc.State().Brush = {RGB(e.Red, e.Green, e.Blue), false};
    dc.State().Pen = {system ? clBlack : RGB(128, 128, 128), 1, TPenStyle::psSolid};
    dc.Rectangle(swatch);
    if (std::find(bad.begin(), bad.end(), IntToStr(i)) == bad.end()) continue;
    // Brightness in whole numbers, with weights that add up to 1000: silver gives 192000 and a
    // black cross, dark red 38272 and a white one.
    const bool light = e.Red * 299 + e.Green * 587 + e.Blue * 114 >= 128 * 1000;
    dc.State().Pen.Color = light ? clBlack : clWhite;
    dc.MoveTo(swatch.Left + 2, swatch.Top + 2);
    dc.LineTo(swatch.Right - 2, swatch.Bottom - 2);
    dc.MoveTo(swatch.Right - 3, swatch.Top + 2);
    dc.LineTo(swatch.Left + 1, swatch.Bottom - 2);
  }
  dc.RestoreDC();
}

const TLogPalette& HalftonePalette() {
  static const TLogPalette palette = [] {
    TLogPalette p = SystemPalette();
    // The cube fills entries 10 to 225, a colour being at 10 + 36r + 6g + b, with steps of 51 from
    // 0 to 255.
    size_t next = 10;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p.Entries[next++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0};
    // The twenty entries left, 226 to 245, take greys from 12 to 240.
    for (int grey = 1; next < 246; ++grey) p.Entries[next++] = {uint8_t(grey * 12), uint8_t(grey * 12), uint8_t(grey * 12), 0};
    return p;
  }();
  return palette;
}

}  // namespace kuv
