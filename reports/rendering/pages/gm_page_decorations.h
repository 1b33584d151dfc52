#pragma once
// What a preview draws around a page: the sheet's shadow and a grid.
#include <functional>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_value.h"

namespace kuv {

// Each setter fires OnChange only on a change.
class TGmShadow {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { Set(color_, color); }
  int Width() const { return width_; }
  void SetWidth(int width) { Set(width_, width); }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { Set(visible_, visible); }
  // Copies the three and fires OnChange.
  void Assign(const TGmShadow& source);
  std::function<void()> OnChange;

 private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void Changed() {
    if (OnChange) OnChange();
  }

  TColor color_ = clBlack;
  int width_ = 3;
  bool visible_ = true;
};

enum class TGmGridStyle { gmNoGrid, gmDots, gmLines };

class TGmPageGrid {
 public:
  TGmPageGrid();
  TGmPageGrid(const TGmPageGrid&) = delete;
  TGmPageGrid& operator=(const TGmPageGrid&) = delete;

  const TPenState& GridPen() const { return pen_; }
  void SetGridPen(const TPenState& pen);
  TGmGridStyle GridStyle() const { return style_; }
  void SetGridStyle(TGmGridStyle style);
  TGmValue Spacing;
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  TPenState pen_{clSilver, 1};
  TGmGridStyle style_ = TGmGridStyle::gmNoGrid;
};

}  // namespace kuv
