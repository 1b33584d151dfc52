#include "client/ui/panel_painter.h"

#include <cstring>

#include "client/ui/dm_panel.h"
#include "client/ui/draw_helpers.h"
#include "client/ui/nav_buttons.h"
#include "client/ui/parent_background.h"

namespace kuv {

namespace {

constexpr TColor kHeaderColor = RGB(214, 231, 255);
constexpr TColor kFooterColor = RGB(251, 250, 217);
// Dark blue on the header's light blue; the text starts where the page
// buttons' arrows of a header item start.
constexpr TColor kHeaderTextColor = RGB(31, 58, 96);
constexpr int kCaptionInset = 6;

// The brush stays selected, as a canvas over the context leaves it.
void FillPanelBand(TDeviceContext& dc, TColor color, const TRect& band) {
  dc.State().Brush = {color, false};
  dc.FillRect(band);
}

// A vertical gradient, or one plain colour on a low-colour screen.
void PanelGradient(TDeviceContext& dc, TColor from, TColor to, TColor lowColor, const TRect& band) {
  if (IsLowColorDisplay())
    FillPanelBand(dc, lowColor, band);
  else
    GradientFillRect(dc, from, to, false, band);
}

// The text a panel gives its painter: its caption while it shows one.
std::string PanelText(IControl* control) {
  const IntfPtr<ITextControl> text = Supports<ITextControl>(control);
  if (!text) return {};
  IntfPtr<IString> caption;
  text->GetText(caption);
  return caption ? IStringToStr(caption.get()) : std::string();
}

// The caption on one line in the caption band at the top, cut with an
// ellipsis where the band ends; the context's state is given back.
void PaintCaptionBand(TDeviceContext& dc, const std::string& caption, const TRect& r) {
  if (caption.empty()) return;
  dc.SaveDC();
  dc.State().Font = {.Name = "Segoe UI", .Points = 9, .Bold = true};
  dc.State().TextColor = kHeaderTextColor;
  dc.State().BkMode = TBkMode::bmTransparent;
  TRect band{r.Left + kCaptionInset, r.Top, r.Right - kCaptionInset, r.Top + TdmCustomPanel::kCaptionHeight};
  dc.DrawText(caption, band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  dc.RestoreDC();
}

// Bottom band, top band, then the middle, which covers the bottom band's
// first row; the caption over them.
void PaintPanelHeader(TDeviceContext& dc, const TRect& r, const std::string& caption) {
  PanelGradient(dc, kHeaderColor, DarkenColor(kHeaderColor, 15), clBtnFace, {r.Left, r.Bottom - 5, r.Right, r.Bottom});
  PanelGradient(dc, LightenColor(kHeaderColor, 40), kHeaderColor, clBtnFace, {r.Left, r.Top, r.Right, r.Top + 6});
  FillPanelBand(dc, IsLowColorDisplay() ? clBtnFace : kHeaderColor, {r.Left, r.Top + 6, r.Right, r.Bottom - 4});
  PaintCaptionBand(dc, caption, r);
}

void PaintPanelFooter(TDeviceContext& dc, const TRect& r) {
  const int split = r.Top + (r.Bottom - r.Top) / 3;
  FillPanelBand(dc, IsLowColorDisplay() ? clInfoBk : kFooterColor, {r.Left, r.Top, r.Right, split});
  PanelGradient(dc, kFooterColor, DarkenColor(kFooterColor, 10), clInfoBk, {r.Left, split, r.Right, r.Bottom});
}

// A triangle pointing left (prior) or right (next) in the middle of the
// button, coloured by its state; nothing for an empty rectangle.
void PaintNavArrow(TDeviceContext& dc, const TRect& button, int32_t state, bool next) {
  if (button.Width() <= 0 || button.Height() <= 0) return;
  static constexpr TColor kArrowColors[] = {RGB(0, 84, 153), RGB(51, 153, 255), RGB(200, 200, 200), RGB(120, 120, 120)};
  const TColor color = kArrowColors[state >= nbsPressed && state <= nbsNormal ? state : nbsNormal];
  const int x = next ? button.Right - 14 : button.Left + 6;
  const int y = button.Top + button.Height() / 2;
  const int tip = next ? x + 8 : x;
  const int base = next ? x : x + 8;
  dc.State().Brush = {color, false};
  dc.State().Pen.Color = color;
  dc.Polygon({{tip, y}, {base, y - 6}, {base, y + 6}});
}

// The page buttons the data tell of.
void PaintNavButtons(TDeviceContext& dc, IInterface* data) {
  const IntfPtr<IMDNavButtons> held = Supports<IMDNavButtons>(data);
  if (!held) return;
  TRect prior;
  TRect next;
  held->PriorButtonRect(prior);
  held->NextButtonRect(next);
  PaintNavArrow(dc, prior, held->PriorButtonState(), false);
  PaintNavArrow(dc, next, held->NextButtonState(), true);
}

}  // namespace

void TPanelPainter::Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) {
  if (std::strcmp(part, "psHeader") == 0)
    PaintPanelHeader(*dc, rect, PanelText(control));
  else if (std::strcmp(part, "psContent") == 0 || std::strcmp(part, "page") == 0)
    FillPanelBand(*dc, clWhite, rect);
  else if (std::strcmp(part, "nav") == 0)
    PaintNavButtons(*dc, data);
  else if (std::strcmp(part, "psFooter") == 0)
    PaintPanelFooter(*dc, rect);
  else if (std::strcmp(part, "psBackground") == 0)
    FillPanelBand(*dc, clBtnFace, rect);
  else if (std::strcmp(part, "psTransparent") == 0)
    PaintParentBackground(control, dc);
}

}  // namespace kuv
