#pragma once
// The measures a method frame's layout is computed from: the frame font's
// text metrics and the window metrics of the control layer.
#include <cmath>
#include <functional>
#include <string>

namespace kuv {

struct TFrameMetrics {
  std::function<int(const std::string& text)> TextWidth;
  int TextHeight = 0;      // h: the font's text height
  int BorderHeight = 0;    // what a window border adds to a control's height
  int ThumbWidth = 17;     // a scroll bar's thumb
  int ScrollBarWidth = 17; // the vertical scroll bar of the frame

  int CharWidth() const { return TextWidth("A"); }  // c
  int RowHeight() const { return TextHeight + BorderHeight + 4; }
  int RowGap() const { return static_cast<int>(std::lround(TextHeight * 0.3)); }
  int DividerHeight() const { return static_cast<int>(std::lround(TextHeight * 1.1)) + 2; }
};

// The left margin of a nested single-row frame: the layout moves such a
// frame left by it, so that its fields line up with the parent's.
constexpr int kSingleRowsetLeftMargin = 2;

struct TFrameMargins {
  int Left = 10;
  int Right = 5;
  int Top = 10;
  int Bottom = 25;  // extra room under AutoSize with a maximum height
};

}  // namespace kuv
