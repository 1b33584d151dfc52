/*
 * Runs a collapsible side panel that paints its own header, toggle box and upward caption and
 * holds an inner grid frame below them. The frame is made once the panel has a parent, and
 * SetExpanded then drives both the panel's height and the frame's visibility. DataField and
 * DataSource are read at that moment, so they must be set before the parent is.
 */
#include "client/grids/sub_grid.h"

#include <utility>

#include "client/grids/grid_frame.h"
#include "client/grids/text_upwards.h"
#include "client/ui/draw_helpers.h"
#include "platform/text/ansi_case.h"

namespace kuv {

TSubGrid::TSubGrid(TkuvGridFrame& owner) : owner_(owner) {}

TSubGrid::~TSubGrid() {
  frame_.reset();
  Destroying();
}

void TSubGrid::SetCaption(const std::string& text) {
  caption_ = text;
  Invalidate();
}

void TSubGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  if (frame_) frame_->Attributes().SetFixedColor(color);
  Invalidate();
}

void TSubGrid::ParentChanged() {
  TCustomControl::ParentChanged();
  // A later change of parent keeps the frame already made.
  if (frame_ || !Parent()) return;
  frame_ = std::make_unique<TkuvGridFrame>();
  frame_->SetVisible(false);
  frame_->SetAlign(TAlign::alClient);
  frame_->SetParent(this);
  frame_->Attributes().SetFixedColor(fixedColor_);
  frame_->SetDataField(DataField);
  frame_->SetDataSource(DataSource);
  // Flipping the flag first gets past the early return in SetExpanded: a stored true becomes
  // false, and SetExpanded(true) then sizes the panel and shows the frame.
  bool expanded = std::exchange(expanded_, !expanded_);
  SetExpanded(expanded);
}

void TSubGrid::AdjustClientRect(TRect& rect) {
  rect.Left += kIndent;
  rect.Top += kHeaderHeight + 2;
}

void TSubGrid::SetExpanded(bool flag) {
  if (flag == expanded_) return;
  expanded_ = flag;
  if (frame_) {
    SetBounds(Left(), Top(), Width(), flag ? owner_.MasterGrid().Height() / 2 : kHeaderHeight);
    frame_->SetVisible(flag);
  }
  Invalidate();
}

void TSubGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // Left and top edges belong to the box, right and bottom do not: 2 to 10 hits, 11 misses.
  if (x >= kToggleBox.Left && x < kToggleBox.Right && y >= kToggleBox.Top && y < kToggleBox.Bottom)
    SetExpanded(!expanded_);
}

void TSubGrid::DblClick() {
  TCustomControl::DblClick();
  SetExpanded(!expanded_);
}

const TCanvasFont& TSubGrid::CaptionFont() {
  if (!captionFont_) {
    captionFont_ = std::make_unique<TCanvasFont>(Canvas().Font);
    if (AnsiSameText(captionFont_->Name, "Default")) captionFont_->Name = "MS Sans Serif";
  }
  return *captionFont_;
}

void TSubGrid::PaintExpandedArea(TCanvas& canvas) {
  canvas.Brush = {clWindow, TBrushStyle::bsSolid};
  canvas.FillRect({0, kHeaderHeight, Width(), Height()});
  if (frame_) {
    TRect inner = frame_->BoundsRect();
    TRect box{inner.Left - 1, inner.Top - 1, inner.Right + 1, inner.Bottom + 1};
    canvas.Brush.Color = clBtnShadow;
    canvas.FrameRect(box);
  }
  // Dotted connectors: every second pixel, starting with the second.
  int32_t middle = kHeaderHeight + (Height() - kHeaderHeight) / 2;
  for (int32_t y = kHeaderHeight + 1; y <= middle; y += 2) canvas.SetPixel(5, y, clBtnShadow);
  for (int32_t x = 5 + 1; x <= kIndent - 1; x += 2) canvas.SetPixel(x, middle, clBtnShadow);
}

void TSubGrid::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush = {LightenColor(clBtnFace, 50), TBrushStyle::bsSolid};
  canvas.Pen.Color = DarkenColor(clBtnFace, 10);
  canvas.Rectangle(ClientRect());
  canvas.Font = CaptionFont();
  canvas.Brush.Style = TBrushStyle::bsClear;
  // Starting at text width + 18 keeps the caption below the header: a width of 40 fills rows 58 up
  // to 19.
  TextOutUpwards(canvas, 2, canvas.TextWidth(caption_) + 18, caption_);
  const int32_t x = (Width() - 9) / 2, y = 4;
  canvas.Brush = {clWindow, TBrushStyle::bsSolid};
  canvas.Pen.Color = clBtnShadow;
  canvas.Rectangle({x, y, x + 9, y + 9});
  canvas.Pen.Color = clBlack;
  canvas.MoveTo(x + 2, y + 4);
  canvas.LineTo(x + 7, y + 4);
  if (!expanded_) {
    canvas.MoveTo(x + 4, y + 2);
    canvas.LineTo(x + 4, y + 7);
  } else {
    PaintExpandedArea(canvas);
  }
}

}  // namespace kuv
