/*
 * Paints a caption band and turns clicks on it into expand or collapse notices. SetExpanded goes
 * through Click, so a change made in code flips the state, repaints and fires OnToggle just as a
 * mouse click does.
 */
#include "client/methodframe/group_divider.h"

namespace kuv {

namespace {
constexpr TColor kDividerColor = 0xDEDEDE;
constexpr int kDividerMarkWidth = 12;
}  // namespace

TGroupDivider::TGroupDivider() { SetColor(kDividerColor); }

void TGroupDivider::SetCaption(const std::string& caption) {
  caption_ = caption;
  Invalidate();
}

void TGroupDivider::SetExpandable(bool expandable) {
  expandable_ = expandable;
  Invalidate();
}

void TGroupDivider::SetExpanded(bool expanded) {
  if (expanded != expanded_ && expandable_) Click();
}

void TGroupDivider::Click() {
  if (expandable_) {
    expanded_ = !expanded_;
    Invalidate();
    if (OnToggle) OnToggle(this);
  }
  TGraphicControl::Click();
}

void TGroupDivider::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Bold = true;
  const int textTop = (Height() - canvas.TextHeight(caption_)) / 2;
  int left = 0;
  // The mark is drawn at x 2 and moves the caption right to 12; without a mark the caption starts
  // at 0.
  if (expandable_) {
    canvas.TextOut(2, textTop, expanded_ ? "-" : "+");
    left = kDividerMarkWidth;
  }
  canvas.TextOut(left, textTop, caption_);
}

}  // namespace kuv
