/*
 * Loads, saves, moves, measures and draws page texts and text boxes. The stored text keeps its
 * page macros; they are expanded at each measuring or drawing, so the result depends on the
 * TGmDrawInfo passed in. Both call ApplyResources first, because what follows uses the canvas's
 * font. A text box then wraps, fills, draws its borders and writes its text in that order, as the
 * fill would cover anything drawn before it.
 */
#include "reports/rendering/pages/gm_text_objects.h"

#include "reports/rendering/pages/gm_font_mapper.h"
#include "reports/rendering/pages/page_macros.h"
#include "platform/text/text_lines.h"

namespace kuv {

namespace {
// All sides are equal, so the rectangle is degenerate and a record without "CR" loads as
// unclipped.
const TGmExtRect kNoClipRead{-1, -1, -1, -1};
}  // namespace

TGmBaseTextObject::TGmBaseTextObject(TGmResourceTable& resources)
    : TGmBaseSolidShape(resources), font_(resources.Fonts, [this] { Changed(); }) {}

void TGmBaseTextObject::SetText(const std::string& text) { SetField(text_, text); }

void TGmBaseTextObject::SetClipRect(int32_t unit, const TGmExtRect& rect) {
  TGmExtRect inches = ConvertRect(unit, gmInches, rect);
  // Going from (-1, -1, -1, -1) to (0, 0, 0, 0) changes nothing visible and is not reported. An
  // equal rectangle that does clip is still stored and reported again.
  if (inches.Degenerate() && clipRect_.Degenerate()) return;
  clipRect_ = inches;
  Changed();
}

void TGmBaseTextObject::LoadFromValueList(const TGmValueList& list) {
  TGmBaseSolidShape::LoadFromValueList(list);
  text_ = list.GetString("T", "");
  clipRect_ = list.GetExtRect("CR", kNoClipRead);
  // A text keeps a point here, not the rectangle that simple shapes keep under the same key. Right
  // and Bottom are left alone; a text box reads them from "XY2".
  TGmExtPoint position = list.GetExtPoint("XY", {});
  bounds_.Left = position.X;
  bounds_.Top = position.Y;
  // While the object has no font, Set stores the list's font directly; with one already set, a new
  // font goes through the editable copy, which reports a change.
  font_.Set(Resources().Fonts.Get(list.GetInteger("F", -1)));
}

void TGmBaseTextObject::SaveToValueList(TGmValueList& list) const {
  TGmBaseSolidShape::SaveToValueList(list);
  list.SetString("T", text_);
  list.SetExtRect("CR", clipRect_);
  list.SetExtPoint("XY", {bounds_.Left, bounds_.Top});
  if (Font()) list.SetInteger("F", font_.Index());
}

void TGmBaseTextObject::OffsetObject(int32_t unit, Extended dx, Extended dy) {
  bounds_.Left += ConvertValue(unit, gmInches, dx);
  bounds_.Top += ConvertValue(unit, gmInches, dy);
  Changed();
}

void TGmBaseTextObject::ApplyResources(TCanvas& canvas, const TGmDrawInfo& info) {
  TGmBaseSolidShape::ApplyResources(canvas, info);
  canvas.Font.PixelsPerInch = info.PpiX;
  if (Font()) Font()->ApplyTo(canvas);
}

void TGmBaseTextObject::GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) {
  // A scratch canvas takes the font, so measuring does not alter a canvas in use. The extent is in
  // inches: a text 0.5 wide at Left 1 spans pixels 96 to 144 at 96 ppi.
  TCanvas scratch;
  ApplyResources(scratch, info);
  TGmExtPoint extent = TFontMapperUse()->MeasureText(scratch, ExpandPageMacros(text_, info));
  TGmExtRect box{bounds_.Left, bounds_.Top, bounds_.Left + extent.X, bounds_.Top + extent.Y};
  RectCorners(ToDevice(box, info.PpiX, info.PpiY), corners);
}

void TGmTextObject::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  TRect clip = ToDevice(clipRect_, info.PpiX, info.PpiY);
  TFontMapperUse()->TextOutScreen(canvas, ToDevice(bounds_.Left, info.PpiX), ToDevice(bounds_.Top, info.PpiY),
                                  ExpandPageMacros(text_, info), clipRect_.Degenerate() ? nullptr : &clip);
}

TRect TGmTextBoxObject::InnerRect(int32_t ppiX, int32_t ppiY) const {
  const TRect box = DeviceRect(ppiX, ppiY);
  // Padding is rounded to pixels before it is taken off: 0.1 inch at 96 ppi is 9.6, so 10 pixels,
  // and a box from 0 to 192 leaves 10 to 182.
  const int padX = ToDevice(TextPadding, ppiX), padY = ToDevice(TextPadding, ppiY);
  return {box.Left + padX, box.Top + padY, box.Right - padX, box.Bottom - padY};
}

void TGmTextBoxObject::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  const TRect box = DeviceRect(info.PpiX, info.PpiY);
  TRect inner = InnerRect(info.PpiX, info.PpiY);
  TFontMapperUse mapper;
  // Wrapped as on the screen, so that every density breaks the same lines.
  int32_t lastIndex = 0;
  mapper->WrapText(ExpandPageMacros(text_, info), canvas.Font, lastIndex, wrapped_, false,
                   InnerRect(TGmFontMapper::kScreenPpi, TGmFontMapper::kScreenPpi), TGmFontMapper::kScreenPpi,
                   WordBreak);
  if ((BorderSides & bsAll) != bsAll) canvas.FillRect(box);
  DrawBorders(canvas.Selected(), box);
  if (info.PpiX == TGmFontMapper::kScreenPpi) {
    const uint32_t align = Alignment == taRight ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    canvas.DrawText(wrapped_, inner, DT_NOPREFIX | DT_EXPANDTABS | align);
    return;
  }
  // Elsewhere each line on the screen's advances, placed as the screen's
  // text layout places it, inside the box.
  const int lineHeight = canvas.TextExtent(" ").Y;
  int y = inner.Top;
  for (const std::string& line : SplitLines(wrapped_, true)) {
    const int width = mapper->ScreenTextWidth(canvas.Font, line);
    const int x = Alignment == taRight    ? inner.Right - width
                  : Alignment == taCenter ? inner.Left + (inner.Width() - width) / 2
                                          : inner.Left;
    if (!line.empty()) canvas.Selected().ExtTextOut(x, y, &inner, line, &mapper->Widths());
    y += lineHeight;
  }
}

void TGmTextBoxObject::OffsetObject(int32_t unit, Extended dx, Extended dy) {
  // Right and Bottom move first because the base call ends by reporting the change, and by then
  // all four sides must have moved.
  bounds_.Right += ConvertValue(unit, gmInches, dx);
  bounds_.Bottom += ConvertValue(unit, gmInches, dy);
  TGmBaseTextObject::OffsetObject(unit, dx, dy);
}

void TGmTextBoxObject::DrawBorders(TDeviceContext& dc, const TRect& r) const {
  // Each side from its first corner to its second, in drawing order.
  const struct {
    uint8_t Side;
    TPoint From, To;
  } sides[] = {{bsLeft, {r.Left, r.Bottom}, {r.Left, r.Top}},
               {bsTop, {r.Left, r.Top}, {r.Right, r.Top}},
               {bsRight, {r.Right, r.Top}, {r.Right, r.Bottom}},
               {bsBottom, {r.Right, r.Bottom}, {r.Left, r.Bottom}}};
  std::vector<TPoint> line;
  // A missing side ends the current run. With BorderSides 11, left and top make one line of three
  // points, the absent right side flushes it, and the bottom becomes a second line of two points.
  for (const auto& side : sides) {
    if (!(BorderSides & side.Side)) {
      dc.Polyline(line);
      line.clear();
      continue;
    }
    if (line.empty()) line.push_back(side.From);
    line.push_back(side.To);
  }
  dc.Polyline(line);
}

void TGmTextBoxObject::LoadFromValueList(const TGmValueList& list) {
  TGmBaseTextObject::LoadFromValueList(list);
  TGmExtPoint corner = list.GetExtPoint("XY2", {});
  bounds_.Right = corner.X;
  bounds_.Bottom = corner.Y;
  TextPadding = list.GetExtended("TP", 0);
  TextHeight = list.GetExtended("TH", 0);
  Alignment = uint8_t(list.GetInteger("TA", taLeft));
  VertAlignment = uint8_t(list.GetInteger("VA", 0));
  ClipText = list.GetBoolean("CT", true);
  WordBreak = list.GetBoolean("WB", true);
  BorderSides = uint8_t(list.GetInteger("BO", 0));
}

// The text ("T") and a font ("F") are in the list already, where the base
// put them; a box without a font writes its "F" here.
void TGmTextBoxObject::SaveToValueList(TGmValueList& list) const {
  TGmBaseTextObject::SaveToValueList(list);
  list.SetExtPoint("XY2", {bounds_.Right, bounds_.Bottom});
  list.SetExtended("TP", TextPadding);
  list.SetExtended("TH", TextHeight);
  // These conditions mirror the defaults in LoadFromValueList; changing one side alone would make
  // a record without the key load a different value.
  if (Alignment != taLeft) list.SetInteger("TA", Alignment);
  if (VertAlignment != 0) list.SetInteger("VA", VertAlignment);
  if (!ClipText) list.SetBoolean("CT", false);
  if (!WordBreak) list.SetBoolean("WB", false);
  if (!Font()) list.SetInteger("F", font_.Index());
  list.SetInteger("BO", BorderSides);
}

}  // namespace kuv
