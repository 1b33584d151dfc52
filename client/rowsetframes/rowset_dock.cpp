/*
 * Builds and paints the upright strip of buttons beside a rowset. The constructor makes the
 * buttons from a small table whose index becomes the tag, and forwards their clicks to
 * OnButtonClick. The strip knows nothing of data: its owner decides what a tag does and sets the
 * position text.
 */
#include "client/rowsetframes/rowset_dock.h"

#include "platform/text/cp1252.h"

namespace kuv {

namespace {
// Buttons stand one under the other, 1 pixel in from the strip's edges.
constexpr int kDockButtonHeight = 22;
constexpr int kDockButtonWidth = TRowsetDock::kWidth - 2;
constexpr int kPositionHeight = 15;
constexpr TColor kDockColor = RGB(236, 233, 216);
}  // namespace

void TRowsetDockButton::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  const bool down = (ControlState() & csLButtonDown) != 0;
  if (down) {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = clBtnShadow;
    canvas.FrameRect(client);
  }
  const int shift = down ? 1 : 0;
  // A 23 x 22 button puts its 10 x 10 image at (6, 6), and at (7, 7) while pressed.
  const int left = (client.Width() - kImageSize) / 2 + shift, top = (client.Height() - kImageSize) / 2 + shift;
  image_.Get()->Draw(canvas.Handle(), {left, top, left + kImageSize, top + kImageSize});
}

void TRowsetPositionItem::SetCaption(const std::string& caption) {
  // Row events often leave the text as it was; equal text causes no repaint.
  if (caption == caption_) return;
  caption_ = caption;
  Invalidate();
}

void TRowsetPositionItem::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font();
  // A clear brush keeps the strip's own colour behind the text.
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect rect = ClientRect();
  canvas.DrawText(caption_, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

TRowsetDock::TRowsetDock() {
  SetColor(kDockColor);
  SetBounds(0, 0, kWidth, 100);
  const struct {
    TFrameImage Image;
    std::string_view Hint;
  } kinds[kButtonCount] = {{TFrameImage::Button1, "Anterior"_w},
                           {TFrameImage::Button2, "Próximo"_w},
                           {TFrameImage::Button3, "Inserir"_w},
                           {TFrameImage::Button4, "Apagar"_w}};
  for (int tag = 0; tag < kButtonCount; ++tag) {
    auto button = std::make_unique<TRowsetDockButton>(kinds[tag].Image, tag, std::string(kinds[tag].Hint));
    button->SetParent(this);
    // Tags 0 to 3 start at 1, 23, 45 and 67; the last button ends at 89 and the position item
    // starts at 90.
    button->SetBounds(1, 1 + tag * kDockButtonHeight, kDockButtonWidth, kDockButtonHeight);
    // The handler is looked up at click time, so the owner can set it after construction or leave
    // it empty.
    button->OnClick = [this, tag](TControl*) {
      if (OnButtonClick) OnButtonClick(tag);
    };
    // Moving the pointer does not move the button, so its link to the parent stays valid.
    buttons_.push_back(std::move(button));
  }
  position_.SetParent(this);
  position_.SetBounds(0, 2 + kButtonCount * kDockButtonHeight, kWidth, kPositionHeight);
}

TRowsetDock::~TRowsetDock() { Destroying(); }

void TRowsetDock::Paint() {
  Canvas().Brush.Color = Color();
  Canvas().FillRect(ClientRect());
}

}  // namespace kuv
