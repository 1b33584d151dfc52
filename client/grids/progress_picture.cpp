#include "client/grids/progress_picture.h"

#include <array>

namespace kuv {

namespace {

// Dot centres clockwise from the top, on a ring of radius 5 around (8, 8).
constexpr std::array<TPoint, 8> kDots = {
    TPoint{8, 3}, TPoint{12, 4}, TPoint{13, 8}, TPoint{12, 12}, TPoint{8, 13}, TPoint{4, 12}, TPoint{3, 8}, TPoint{4, 4}};

}  // namespace

std::string ProgressPictureName(int counter) { return "prog" + std::to_string(counter % 4 + 1); }

void DrawProgressPicture(TDeviceContext& dc, int left, int top, int n) {
  const int lead = ((n - 1) % 4) * 2;  // each picture turns the ring a quarter
  for (int i = 0; i < 8; ++i) {
    const int behind = (lead - i + 8) % 8;  // 0 the lead dot, 7 the faintest
    const int grey = behind < 2 ? 64 : 128 + behind * 14;
    const TColor color = RGB(grey, grey, grey);
    dc.State().Pen = {color, 1, TPenStyle::psSolid};
    dc.State().Brush = {color, false};
    const TPoint at{left + kDots[static_cast<size_t>(i)].X, top + kDots[static_cast<size_t>(i)].Y};
    dc.Ellipse({at.X - 1, at.Y - 1, at.X + 2, at.Y + 2});
  }
}

}  // namespace kuv
