// The portal page's item cards: frame, white fill, caption with the age of
// the data, and on the hovered card its caption button and help icon.
#include "reports/dashboards/items/dash_page.h"

#include "platform/graphics/png_image.h"
#include "reports/dashboards/grid/gp_rect.h"
#include "reports/dashboards/items/dash_interfaces.h"
#include "reports/dashboards/items/dash_item_age.h"
#include "reports/dashboards/items/dash_page_geometry.h"

namespace kuv::Reports {

namespace {

constexpr TColor kHoverCardCaption = RGB(106, 196, 234);
constexpr TColor kCardCaption = RGB(60, 69, 79);
constexpr uint8_t kHoverCardFrameAlpha = 130;
// Of 255, 40 is about 16 % black, a faint edge; the hovered card's 130 is about half.
constexpr uint8_t kCardFrameAlpha = 40;
constexpr double kHoverCardFrameWidth = 6;
constexpr double kCardFrameWidth = 2;
constexpr int32_t kCaptionIndent = 9;
constexpr int kCaptionPoints = 9;

}  // namespace

// The page shows its background with the cards, not the page layout's grid.
void TMDODashPage::PaintWindow(TDeviceContext& dc) { CopyBackground(&dc, ClientRect()); }

void TMDODashPage::RenderBackground(TDeviceContext& dc, int width, int height) {
  // The base background comes first, then the cards in list order, so a later card lies over an
  // earlier one where they overlap.
  TMDODashboard::RenderBackground(dc, width, height);
  for (int32_t i = 0; i < items_->Count(); ++i) {
    const IntfPtr<IMDPageItem> item = items_->Get(i);
    const TControl* control = item ? DashPageItemControl(*item) : nullptr;
    if (control && control->Visible()) PaintItemCard(dc, *item);
  }
}

void TMDODashPage::PaintItemCard(TDeviceContext& dc, IMDPageItem& item) {
  // Compared by component, since the same item can be reached through different interface
  // pointers.
  const bool hovered = hoverItem_ && hoverItem_->GetObject() == item.GetObject();
  const TDashPageItemParts parts = DashPageItemParts(item);
  const TPath frame = RectPath(parts.Frame);
  if (hovered) dc.StrokePath(frame, clWhite, kHoverCardFrameAlpha, kHoverCardFrameWidth);
  else dc.StrokePath(frame, clBlack, kCardFrameAlpha, kCardFrameWidth);
  // Filled after the stroke: the white covers the part of the line inside the frame, and the part
  // outside remains visible.
  dc.FillPath(frame, {clWhite});

  std::string caption;
  if (const IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(&item)) caption = area->GetDescription();
  if (const IntfPtr<IMDRefreshDate> refresh = Supports<IMDRefreshDate>(&item)) {
    const double date = refresh->GetRefreshDate();
    // A date of 0 means there is no refresh to report, and without a server clock no age can be
    // worked out; the caption then stays the bare description.
    if (date != 0 && ServerClock) caption += DashItemAgeText(ServerClock(), date);
  }
  // The whole font state is reset first, so that no style left by earlier drawing reaches the
  // caption.
  dc.State().Font = TFontState{};
  dc.State().Font.Name = "Segoe UI";
  dc.State().Font.Points = kCaptionPoints;
  dc.State().TextColor = hovered ? kHoverCardCaption : kCardCaption;
  dc.State().BkMode = TBkMode::bmTransparent;
  const TRect& band = parts.Caption;
  // For a band of {21, 11, 218, 35} the height is 24, the offset (12 - 4) / 2 = 4, and the text
  // starts at (30, 15).
  dc.TextOut(band.Left + kCaptionIndent, band.Top + (band.Height() / 2 - 4) / 2, caption);

  if (!hovered) return;
  // CloseButtonMode also decides in MouseUp whether a click closes the item or opens the menu, so
  // picture and action agree.
  TPngImage& button = CloseButtonMode ? *closeGlyph_ : *customGlyph_;
  button.Draw(dc, {parts.Button.Left, parts.Button.Top, parts.Button.Left + button.Width(),
                   parts.Button.Top + button.Height()});
  // The icon appears under the same condition as the help cursor and the hint window: the item has
  // hint text.
  if (!DashPageItemHint(item).empty())
    helpGlyph_->Draw(dc, {parts.Help.Left, parts.Help.Top, parts.Help.Left + helpGlyph_->Width(),
                          parts.Help.Top + helpGlyph_->Height()});
}

}  // namespace kuv::Reports
