#include "client/ui/plain_painter.h"

#include <cstring>

#include "client/ui/draw_helpers.h"
#include "client/ui/grid_cell_painter.h"

namespace kuv {

namespace {

constexpr uint32_t kPlainTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// The states a part is painted in: the data's when it tells them, else the control's.
IntfPtr<IControlStates> PartStates(IControl* control, IInterface* data) {
  if (IntfPtr<IControlStates> states = Supports<IControlStates>(data)) return states;
  return Supports<IControlStates>(control);
}

bool PartEnabled(IControl* control, IInterface* data) {
  IntfPtr<IControlStates> states = PartStates(control, data);
  return !states || states->GetEnabled();
}

std::string PartText(IInterface* from, int32_t* alignment = nullptr) {
  IntfPtr<ITextControl> control = Supports<ITextControl>(from);
  if (!control) return {};
  IntfPtr<IString> text;
  control->GetText(text);
  if (alignment) *alignment = control->GetAlignment();
  return text ? IStringToStr(text.get()) : std::string();
}

void FillSolid(TDeviceContext& dc, const TRect& rect, TColor color) {
  dc.State().Brush = {color, false};
  dc.FillRect(rect);
}

// One pixel inside rect: the top and left lines in one colour, the bottom and right in another.
void Edge(TDeviceContext& dc, const TRect& r, TColor topLeft, TColor bottomRight) {
  FillSolid(dc, {r.Left, r.Top, r.Right - 1, r.Top + 1}, topLeft);
  FillSolid(dc, {r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topLeft);
  FillSolid(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
  FillSolid(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

TRect Inset(const TRect& r, int by) { return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by}; }

void PaintBackground(TDeviceContext& dc, IControl* control, IInterface* data, const TRect& rect) {
  FillSolid(dc, rect, PartEnabled(control, data) ? clWindow : clBtnFace);
}

// Drawn last, over the text: the two sunken lines only, the inside left as it is.
void PaintSunkenBorder(TDeviceContext& dc, const TRect& rect) {
  Edge(dc, rect, clBtnShadow, clBtnHighlight);
  Edge(dc, Inset(rect, 1), DarkenColor(clBtnShadow, 50), clBtnFace);
}

// A raised button face with a drop arrow; pressed, it is sunken and the arrow moves by a pixel.
void PaintDropButton(TDeviceContext& dc, IControl* control, const TRect& rect) {
  IntfPtr<IControlStates> states = PartStates(control, nullptr);
  const bool down = states && states->GetDown();
  const bool enabled = !states || states->GetEnabled();
  FillSolid(dc, rect, clBtnFace);
  if (down) Edge(dc, rect, clBtnShadow, clBtnShadow);
  else Edge(dc, rect, clBtnHighlight, clBtnShadow);
  const int shift = down ? 1 : 0;
  const int x = (rect.Left + rect.Right) / 2 + shift, y = (rect.Top + rect.Bottom) / 2 + shift;
  const TColor arrow = enabled ? clBtnText : clGrayText;
  dc.State().Pen = {arrow, 1, TPenStyle::psSolid};
  dc.State().Brush = {arrow, false};
  dc.Polygon({{x - 3, y - 1}, {x + 3, y - 1}, {x, y + 2}});
}

// The text in its alignment, two pixels in; in the highlight colours while focused.
void PaintComboText(TDeviceContext& dc, IControl* control, IInterface* data, const TRect& rect) {
  IntfPtr<IControlStates> states = PartStates(control, data);
  const bool focused = states && states->GetDeterminate();
  int32_t alignment = 0;
  const std::string text = PartText(data, &alignment);
  if (focused) FillSolid(dc, rect, clHighlight);
  dc.State().TextColor = focused ? clHighlightText : PartEnabled(control, data) ? clWindowText : clGrayText;
  dc.State().BkMode = TBkMode::bmTransparent;
  TRect inner{rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom};
  const uint32_t align = alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT;
  dc.DrawText(text, inner, kPlainTextFormat | align);
}

// The check glyph at the left, vertically centred, the caption beside it unless label-less.
void PaintCheckBox(TDeviceContext& dc, IControl* control, IInterface* data, const TRect& rect) {
  IntfPtr<ICheckBoxState> check = Supports<ICheckBoxState>(control);
  const int top = rect.Top + (rect.Height() - kCheckGlyphSize) / 2;
  DrawCheckBoxGlyph(dc, {rect.Left, top, rect.Left + kCheckGlyphSize, top + kCheckGlyphSize},
                    check ? check->GetState() : 0);
  IntfPtr<ICheckBoxData> box = Supports<ICheckBoxData>(data);
  if (box && box->GetLabelless()) return;
  dc.State().TextColor = PartEnabled(control, nullptr) ? clWindowText : clGrayText;
  dc.State().BkMode = TBkMode::bmTransparent;
  TRect caption{rect.Left + kCheckGlyphSize + TPlainPainter::kCaptionGap, rect.Top, rect.Right, rect.Bottom};
  dc.DrawText(PartText(control), caption, kPlainTextFormat);
}

}  // namespace

void TPlainPainter::Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect,
                          const char* part) {
  if (dc == nullptr || part == nullptr) return;
  dc->SaveDC();
  if (PaintGridCellPart(*dc, data, rect, part)) {
    // a grid's cell, group row, drop button or frame
  } else if (std::strcmp(part, "background") == 0) {
    PaintBackground(*dc, control, data, rect);
  } else if (std::strcmp(part, "border") == 0) {
    PaintSunkenBorder(*dc, rect);
  } else if (std::strcmp(part, "button") == 0) {
    PaintDropButton(*dc, control, rect);
  } else if (std::strcmp(part, "text") == 0) {
    PaintComboText(*dc, control, data, rect);
  } else if (std::strcmp(part, "body") == 0) {
    PaintCheckBox(*dc, control, data, rect);
  } else if (*part == '\0') {
    if (IntfPtr<IPainterImage> image = Supports<IPainterImage>(data)) image->Draw(dc, rect);
  }
  dc->RestoreDC();
}

void TPlainPainter::Measure(IControl*, TDeviceContext*, IInterface*, TRect& rect, const char* part) {
  if (part == nullptr) return;
  if (std::strcmp(part, "button") == 0) rect.Right = kButtonWidth;
  if (std::strcmp(part, "border") == 0) rect.Right = kBorderWidth;
}

}  // namespace kuv
