/*
 * Draws the header and footer of a page and reports changes to their captions, height and flags
 * through one OnChange. Draw asks GetHeight for the height in inches, has the derived class turn
 * it into a device rectangle, then places the three captions and the line in it. The base class
 * does the measuring and horizontal placing; header and footer differ only in the rectangle, the
 * caption's top and the line's y.
 */
#include "reports/rendering/pages/gm_header_footer.h"

#include <cmath>

#include "reports/rendering/pages/gm_font_mapper.h"
#include "reports/rendering/pages/page_macros.h"

namespace kuv {

namespace {

constexpr int32_t kHeightResolution = 600;
// The gap kept between the frame's text and the body.
constexpr Extended kFrameGap = 0.05L;

}  // namespace

TGmHeaderFooterCaption::TGmHeaderFooterCaption(std::function<void()> onChange)
    : font_(ArialFont(12)), onChange_(std::move(onChange)) {}

void TGmHeaderFooterCaption::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  onChange_();
}

void TGmHeaderFooterCaption::SetFont(const TCanvasFont& font) {
  font_ = font;
  onChange_();
}

// Sets the caption text directly so that only SetFont reports, giving one change for both.
void TGmHeaderFooterCaption::Assign(const TGmHeaderFooterCaption& source) {
  caption_ = source.caption_;
  SetFont(source.font_);
}

// Each handler captures this and looks OnChange up when it fires, so OnChange may be set after
// construction. The captured pointer would be wrong in a copy, and the class cannot be copied.
TGmHeaderFooter::TGmHeaderFooter()
    : CaptionLeft([this] { Changed(); }),
      CaptionCenter([this] { Changed(); }),
      CaptionRight([this] { Changed(); }),
      Height([this](TGmValue&) { Changed(); }) {}

TGmHeaderFooterCaption& TGmHeaderFooter::Caption(TCaptionPlace place) {
  return place == cpLeft ? CaptionLeft : place == cpCenter ? CaptionCenter : CaptionRight;
}

const TGmHeaderFooterCaption& TGmHeaderFooter::Caption(TCaptionPlace place) const {
  return const_cast<TGmHeaderFooter*>(this)->Caption(place);
}

Extended TGmHeaderFooter::GetHeight(int32_t unit) const {
  if (Height.AsInches() != 0 || !AutoHeight) return Height.AsUnit(unit);
  const TGmHeaderFooterCaption* largest = &CaptionLeft;
  for (const TGmHeaderFooterCaption* caption : {&CaptionCenter, &CaptionRight})
    if (caption->Font().Points > largest->Font().Points) largest = caption;
  TCanvas scratch;
  scratch.Font = largest->Font();
  scratch.Font.PixelsPerInch = kHeightResolution;
  Extended inches = TFontMapperUse()->MeasureText(scratch, "Ag").Y;
  // Rounds to whole pixels at 600 per inch before converting: 0.1912 inch is 114.72 pixels,
  // becomes 115 and gives about 0.1917 inch.
  return ConvertValue(gmInches, unit, std::nearbyint(inches * kHeightResolution) / kHeightResolution);
}

void TGmHeaderFooter::SetVisible(bool visible) {
  if (visible == Visible) return;
  Visible = visible;
  Changed();
}

void TGmHeaderFooter::SetShowLine(bool showLine) {
  if (showLine == ShowLine) return;
  ShowLine = showLine;
  Changed();
}

// Each caption reports its own change, so OnChange fires three times.
void TGmHeaderFooter::Assign(const TGmHeaderFooter& source) {
  CaptionLeft.Assign(source.CaptionLeft);
  CaptionCenter.Assign(source.CaptionCenter);
  CaptionRight.Assign(source.CaptionRight);
}

void TGmHeaderFooter::Draw(TCanvas& canvas, const TGmFrameDraw& frame) const {
  if (!Visible) return;
  TRect rect = FrameRect(frame, GetHeight(gmInches));
  for (TCaptionPlace place : {cpLeft, cpCenter, cpRight}) DrawCaption(canvas, Caption(place), place, rect, frame.Info);
  if (!ShowLine) return;
  canvas.Pen = Pen;
  int y = LineY(rect);
  canvas.MoveTo(rect.Left, y);
  canvas.LineTo(rect.Right, y);
}

void TGmHeaderFooter::DrawCaption(TCanvas& canvas, const TGmHeaderFooterCaption& caption, TCaptionPlace place,
                                  const TRect& frame, const TGmDrawInfo& info) const {
  // Macros are expanded before measuring, since the width that centres or right-aligns the text
  // must be that of the final text.
  std::string text = ExpandPageMacros(caption.Caption(), info);
  if (text.empty()) return;
  canvas.Font = caption.Font();
  canvas.Font.PixelsPerInch = info.PpiX;
  // A clear brush keeps the text from painting a background over what is already on the page.
  canvas.Brush.Style = TBrushStyle::bsClear;
  TFontMapperUse mapper;
  TGmExtPoint extent = mapper->MeasureText(canvas, text);
  // The height uses PpiX too, because the font was set to that resolution above.
  int width = ToDevice(extent.X, info.PpiX), height = ToDevice(extent.Y, info.PpiX);
  // Centred example: a frame from 50 to 750 and a text 100 wide give (50 + 750 - 100) / 2 = 350.
  int x = place == cpLeft     ? frame.Left
          : place == cpCenter ? (frame.Left + frame.Right - width) / 2
                              : frame.Right - width;
  mapper->TextOutMapped(canvas, x, text, nullptr, CaptionTop(frame, height));
}

// The gap comes off the lower edge, the side towards the body. With a top margin of 0.5 and a
// height of 0.25 inch the frame runs from 0.5 to 0.7 inch.
TRect TGmHeader::FrameRect(const TGmFrameDraw& f, Extended height) const {
  return {ToDevice(f.Margins.Left, f.Info.PpiX), ToDevice(f.Margins.Top, f.Info.PpiY),
          ToDevice(f.PageSize.X - f.Margins.Right, f.Info.PpiX),
          ToDevice(f.Margins.Top + height - kFrameGap, f.Info.PpiY)};
}

// Mirrors the header, with the gap taken off the upper edge. On an 11-inch page with a bottom
// margin of 0.5 and a height of 0.25 the frame runs from 10.3 to 10.5 inches.
TRect TGmFooter::FrameRect(const TGmFrameDraw& f, Extended height) const {
  return {ToDevice(f.Margins.Left, f.Info.PpiX),
          ToDevice(f.PageSize.Y - f.Margins.Bottom - height + kFrameGap, f.Info.PpiY),
          ToDevice(f.PageSize.X - f.Margins.Right, f.Info.PpiX), ToDevice(f.PageSize.Y - f.Margins.Bottom, f.Info.PpiY)};
}

}  // namespace kuv
