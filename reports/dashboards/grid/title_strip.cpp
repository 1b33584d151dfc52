/*
 * Lays out a strip of coloured tiles and animates each one on its own timer. The strip owns the
 * tiles and places them through TitleTileRects whenever its bounds change. A timer tick runs
 * Animate, which draws two pictures of the tile, then steps Progress and repaints; PaintControl
 * turns Progress into an offset with TitleEase and copies the pictures there. Outside a slide
 * there are no pictures and the tile is drawn directly.
 */
#include "reports/dashboards/grid/title_strip.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/window_clock.h"
#include "platform/graphics/canvas.h"
#include "reports/dashboards/grid/chart_palette.h"
#include "reports/dashboards/grid/cube_grid_defaults.h"

namespace kuv {

namespace {

constexpr int32_t kTileWidth = 250;
constexpr int32_t kTileHeight = 120;

}  // namespace

std::vector<TRect> TitleTileRects(const TRect& client, int count) {
  std::vector<TRect> rects;
  int columns = client.Width() / kTileWidth;
  const int rows = client.Height() / kTileHeight;
  // A client of 200 x 100 gets no tiles, while 200 x 300 gets one column 200 wide. The row count
  // matters only here: tiles past the bottom still get a place.
  if (count <= 0 || (columns == 0 && rows == 0)) return rects;
  // Narrower than a tile: one column of the whole width.
  columns = std::max(std::min(columns, count), 1);
  // The columns share the whole width: 600 pixels with 5 tiles make two columns of 300, and the
  // third tile starts at 0, 120.
  const int32_t width = client.Width() / columns;
  int32_t x = client.Left, y = client.Top;
  for (int i = 0; i < count; ++i) {
    rects.push_back({x, y, x + width, y + kTileHeight});
    if ((i + 1) % columns != 0 && columns >= 2) {
      x += width;
    } else {
      x = client.Left;
      y += kTileHeight;
    }
  }
  return rects;
}

double TitleEase(double t, int32_t height) {
  // The start is a whole-number division: a height of 120 starts at 1, passes -59 at step 50 and
  // ends at -119.
  const double b = height / 100, c = -height;
  const double u = t / 50;
  if (u < 1) return b + c / 2 * u * u * u;
  return b + c / 2 * (std::pow(u - 2, 3) + 2);
}

std::mt19937& TitleRandom() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

TkuvCubeTitleItem::TkuvCubeTitleItem() : animation_timer_(std::make_unique<TTimer>()) {
  Direction = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 1)(TitleRandom()));
  animation_timer_->SetInterval(kAnimationInterval);
  animation_timer_->OnTimer = [this](TTimer*) { Animate(); };
}

TkuvCubeTitleItem::~TkuvCubeTitleItem() {
  // The timer goes first, so no tick reaches a tile being destroyed.
  animation_timer_.reset();
  Destroying();
}

void TkuvCubeTitleItem::DrawTile(TDeviceContext& dc) {
  TCanvas canvas(&dc);
  const TRect r{3, 3, Width() - 3, Height() - 3};
  canvas.Brush.Color = PaletteColor(ColourIndex);
  canvas.FillRect(r);
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Name = kCubeGridFontName;
  canvas.Font.Points = 10;
  canvas.Font.Color = clWhite;
  canvas.TextOut(r.Left + 1, r.Top + 20, Caption);
}

void TkuvCubeTitleItem::PaintControl(TDeviceContext& dc) {
  if (!front_image_) return DrawTile(dc);
  // The pictures move as a pair, one height apart: at height 120 and Direction 0 the front goes
  // from 0 to 120 while the back comes from -120 to 0.
  const int32_t offset = static_cast<int32_t>(std::lround(TitleEase(Progress, Height())));
  const TRect all{0, 0, front_image_->Width(), front_image_->Height()};
  const int32_t h = back_image_->Height();
  if (Direction == 0) {
    dc.CopyRect(*front_image_, all, {0, 1 - offset});
    dc.CopyRect(*back_image_, all, {0, 1 - offset - h});
  } else {
    dc.CopyRect(*front_image_, all, {0, offset - 1});
    dc.CopyRect(*back_image_, all, {0, h + offset - 1});
  }
}

// Does not return until the slide is over. The pictures exist just for that time, and PaintControl
// and Animating tell a running slide by front_image_.
void TkuvCubeTitleItem::Animate() {
  const int32_t w = std::max(Width(), 1), h = std::max(Height(), 1);
  back_image_ = std::make_unique<TCairoDC>(w, h);
  front_image_ = std::make_unique<TCairoDC>(w, h);
  DrawTile(*back_image_);
  DrawTile(*front_image_);
  TWindowClock& clock = WindowClock();
  const uint64_t start = clock.Now();
  for (Progress = 0; Progress < 100;) {
    // Progress follows the clock and not the number of frames, so slow painting drops frames but
    // does not lengthen the slide: 250 milliseconds give 25.
    Progress = double(clock.Now() - start) / 1000 * 100;
    if (Progress <= 100) Repaint();
    if (Progress < 100) clock.Sleep(kFrameMilliseconds);
  }
  back_image_.reset();
  front_image_.reset();
}

TkuvCubeGridContentTitle::TkuvCubeGridContentTitle(TkuvCubeGrid& grid) : grid_(&grid) {
  HorzBar().SetVisible(false);
  VertBar().SetVisible(false);
}

TkuvCubeGridContentTitle::~TkuvCubeGridContentTitle() {
  Destroying();
  items_.clear();
}

// The tile gets its bounds from PlaceTiles, so that has to run after tiles are added.
TkuvCubeTitleItem& TkuvCubeGridContentTitle::Add() {
  items_.push_back(std::make_unique<TkuvCubeTitleItem>());
  items_.back()->SetContainer(this);
  return *items_.back();
}

int TkuvCubeGridContentTitle::IndexOfName(const std::string& name) const {
  // Names may repeat; the first match wins.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name == name) return static_cast<int>(i);
  return -1;
}

void TkuvCubeGridContentTitle::Clear() { items_.clear(); }

// Scrolling moves the strip itself: position 30 puts its top at -30.
void TkuvCubeGridContentTitle::BarChanged(TGraphicScrollBar& bar) { SetTop(-bar.Position()); }

void TkuvCubeGridContentTitle::PaintControl(TDeviceContext& dc) {
  TScrollableGraphicControl::PaintControl(dc);
  dc.State().Brush = {clWhite, false};
  dc.FillRect({0, 0, Width(), Height()});
}

void TkuvCubeGridContentTitle::BoundsChanged() {
  TScrollableGraphicControl::BoundsChanged();
  PlaceTiles();
}

void TkuvCubeGridContentTitle::PlaceTiles() {
  const std::vector<TRect> rects = TitleTileRects({0, 0, ClientWidth(), ClientHeight()}, Count());
  // When the client area is too small for any tile there are no rects, and the tiles keep their
  // old bounds.
  for (size_t i = 0; i < rects.size(); ++i)
    items_[i]->SetBounds(rects[i].Left, rects[i].Top, rects[i].Width(), rects[i].Height());
}

}  // namespace kuv
