#pragma once
// The title strip the cube grid shows in its tile mode: a white area with
// one coloured tile per row field, laid out in cells of 250 x 120 pixels.
// Every five seconds a tile slides its picture out and back in over one
// second (a cubic ease), on the window clock.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/timer.h"
#include "platform/graphics/cairo_dc.h"
#include "reports/dashboards/grid/scrollable_graphic_control.h"

namespace kuv {

class TkuvCubeGrid;

// Where the tiles of a strip go: columns of 250 pixels (at most one per
// tile; one column of the whole width when narrower), rows of 120.
std::vector<TRect> TitleTileRects(const TRect& client, int count);
// Cubic ease in and out over 100 steps, from height div 100 down by height.
double TitleEase(double t, int32_t height);
// The generator tiles draw their slide direction from (seedable for tests).
std::mt19937& TitleRandom();

class TkuvCubeTitleItem : public TContainerGraphicControl {
 public:
  static constexpr uint32_t kAnimationInterval = 5000;
  static constexpr uint32_t kFrameMilliseconds = 16;
  TkuvCubeTitleItem();
  ~TkuvCubeTitleItem() override;

  // The tile in its palette colour with the caption in white.
  void DrawTile(TDeviceContext& dc);
  // The one-second slide, frame by frame on the window clock.
  void Animate();

  int32_t ColourIndex = 0;
  std::string Caption;
  std::string Name;
  uint8_t Direction = 0;  // 0 slides down, 1 up
  double Progress = 0;
  TTimer& AnimationTimer() const { return *animation_timer_; }
  bool Animating() const { return front_image_ != nullptr; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvCubeTitleItem");
    TContainerGraphicControl::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override;

 private:
  std::unique_ptr<TTimer> animation_timer_;
  std::unique_ptr<TCairoDC> back_image_;
  std::unique_ptr<TCairoDC> front_image_;
};

class TkuvCubeGridContentTitle : public TScrollableGraphicControl {
 public:
  explicit TkuvCubeGridContentTitle(TkuvCubeGrid& grid);
  ~TkuvCubeGridContentTitle() override;

  // A new tile at the end; the strip places it.
  TkuvCubeTitleItem& Add();
  int Count() const { return static_cast<int>(items_.size()); }
  TkuvCubeTitleItem& Items(int i) const { return *items_.at(static_cast<size_t>(i)); }
  // Case-sensitive; -1 when none.
  int IndexOfName(const std::string& name) const;
  void Clear();
  void BarChanged(TGraphicScrollBar& bar) override;
  // Places the tiles in the client area.
  void PlaceTiles();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvCubeGridContentTitle");
    TScrollableGraphicControl::AddClassNames(names);
  }
  void PaintControl(TDeviceContext& dc) override;
  void BoundsChanged() override;

 private:
  TkuvCubeGrid* grid_;
  std::vector<std::unique_ptr<TkuvCubeTitleItem>> items_;
};

}  // namespace kuv
