/*
 * Draws and measures the parts of a link bar through the interfaces its data answers. Painting and
 * measuring both let SelectLinkFont set the font first, so a caption is measured in the font it is
 * drawn in. Both do so between SaveDC and RestoreDC, which keeps the caller's state intact.
 */
#include "client/ui/link_painter.h"

#include <cstring>

#include "client/ui/link_data.h"

namespace kuv {

namespace {

// The data's caption, with the bar's font selected into dc.
std::string SelectLinkFont(TDeviceContext& dc, IInterface* data) {
  IntfPtr<ILinkPainterData> link = Supports<ILinkPainterData>(data);
  IntfPtr<IFontData> font = Supports<IFontData>(data);
  // Without both interfaces the caption is empty and the context stays untouched.
  if (!link || !font) return {};
  IntfPtr<IString> text, name;
  link->GetText(text);
  font->GetName(name);
  TFontState& state = dc.State().Font;
  state.Name = IStringToStr(name.get());
  state.Points = font->GetSize();
  // The style is a set of bits: 3 means bold and italic.
  int32_t style = font->GetStyle();
  state.Bold = style & 1;
  state.Italic = style & 2;
  state.Underline = (style & 4) || link->IsHot();
  state.StrikeOut = style & 8;
  dc.State().TextColor = font->GetColour();
  return IStringToStr(text.get());
}

void PaintLinkFace(TDeviceContext& dc, ILinkPainterData& link, const std::string& caption, const TRect& rect) {
  TRect picture;
  // Only the returned width matters here; the picture's rectangle is not used.
  TRect text{rect.Left + link.GetImageRect(picture), rect.Top, rect.Right, rect.Bottom};
  if (link.IsPressed()) {
    dc.State().Pen = {clBtnShadow, 1, TPenStyle::psSolid};
    dc.State().Brush = {clBtnHighlight, false};
    dc.Rectangle(rect);
  }
  if (link.IsFocused()) {
    dc.State().Pen = {clBlack, 1, TPenStyle::psDot};
    // A clear brush keeps the pressed fill beneath visible.
    dc.State().Brush.Clear = true;
    dc.Rectangle(rect);
  }
  dc.State().BkMode = TBkMode::bmTransparent;
  dc.DrawText(caption, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

void TLinkPainter::Paint(IControl*, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) {
  if (!dc) return;
  if (std::strcmp(part, "background") == 0) {
    dc->FillRect(rect);
    return;
  }
  if (std::strcmp(part, "link") != 0) return;
  IntfPtr<ILinkPainterData> link = Supports<ILinkPainterData>(data);
  if (!link) return;
  dc->SaveDC();
  PaintLinkFace(*dc, *link, SelectLinkFont(*dc, data), rect);
  dc->RestoreDC();
}

void TLinkPainter::Measure(IControl*, TDeviceContext* dc, IInterface* data, TRect& rect, const char* part) {
  if (!dc || std::strcmp(part, "link") != 0) return;
  dc->SaveDC();
  std::string caption = SelectLinkFont(*dc, data);
  TRect size{};
  // DT_CALCRECT draws nothing and only grows the empty rectangle to the text.
  dc->DrawText(caption, size, DT_CALCRECT | DT_SINGLELINE);
  dc->RestoreDC();
  rect = {0, 0, size.Right, size.Bottom};
}

}  // namespace kuv
