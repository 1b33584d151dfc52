#include "reports/rendering/html/html_preview.h"

#include <optional>

#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pages/gm_poly_objects.h"
#include "reports/rendering/pages/gm_preview.h"
#include "reports/rendering/pages/gm_shape_objects.h"
#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv::Reports {
namespace {

using Html::TBorder;
using Html::TBorderWidth;
using Html::TOverFlow;
using Html::TStyle;
using Html::TTag;
using Html::TTextAlign;

TColor BrushColor(const TGmSolidShape& shape) { return shape.Brush() ? shape.Brush()->Color : clWhite; }

void SetFont(TStyle& style, const TGmBaseTextObject& text) {
  if (const TGmFont* font = text.Font())
    style.Font.Font = {font->Name, font->Size, (font->Style & TGmFont::fsBold) != 0,
                       (font->Style & TGmFont::fsItalic) != 0, font->Color};
}

void SetAllSides(TBorder& border) { border.Top = border.Right = border.Bottom = border.Left = true; }

TTag LineTag(const TGmLineObject& line) {
  TTag tag;
  tag.Style.Top = line.Top(gmPixels);
  tag.Style.Left = line.Left(gmPixels);
  tag.Style.Height = line.Bottom(gmPixels) - line.Top(gmPixels);
  tag.Style.Width = line.Right(gmPixels) - line.Left(gmPixels);
  tag.Style.Border.Top = true;
  tag.Style.Border.Width = TBorderWidth::bwLength;
  return tag;
}

TTag TextTag(const TGmTextObject& text) {
  TTag tag;
  tag.Caption = text.Text();
  tag.Style.Top = text.Top(gmPixels);
  tag.Style.Left = text.Left(gmPixels);
  SetFont(tag.Style, text);
  return tag;
}

TTextAlign BoxAlign(uint8_t alignment) {
  switch (alignment) {
    case TGmTextBoxObject::taLeft: return TTextAlign::taLeft;
    case TGmTextBoxObject::taRight: return TTextAlign::taRight;
  }
  return TTextAlign::taCenter;
}

TTag TextBoxTag(const TGmTextBoxObject& box) {
  TTag tag;
  tag.Caption = box.Text();
  TStyle& style = tag.Style;
  style.Top = box.Top(gmPixels);
  style.Height = box.Bottom(gmPixels) - box.Top(gmPixels);
  style.Width = box.Right(gmPixels) - box.Left(gmPixels);
  style.Left = box.Left(gmPixels);
  style.OverFlow = TOverFlow::ofHidden;
  SetFont(style, box);
  style.Background = BrushColor(box);
  style.Text.Align = BoxAlign(box.Alignment);
  style.Border.Width = TBorderWidth::bwLength;
  style.Border.Left = box.BorderSides & TGmTextBoxObject::bsLeft;
  style.Border.Top = box.BorderSides & TGmTextBoxObject::bsTop;
  style.Border.Right = box.BorderSides & TGmTextBoxObject::bsRight;
  style.Border.Bottom = box.BorderSides & TGmTextBoxObject::bsBottom;
  return tag;
}

// A rectangle drawn as a polyline: its second point is the top left corner.
std::optional<TTag> RectangleTag(const TGmPolylineObject& polyline) {
  const TGmPolyPoints points = polyline.GetPoints(gmPixels);
  if (points.size() < 3) return std::nullopt;
  TTag tag;
  tag.Style.Top = points[1].Y;
  tag.Style.Height = points[0].Y - points[1].Y;
  tag.Style.Width = points[2].X - points[1].X;
  tag.Style.Left = points[1].X;
  SetAllSides(tag.Style.Border);
  tag.Style.Border.Width = TBorderWidth::bwLength;
  tag.Style.Background = BrushColor(polyline);
  return tag;
}

std::optional<TTag> ObjectTag(const TGmBaseObject& object) {
  switch (object.ObjectID()) {
    case gmLine: return LineTag(static_cast<const TGmLineObject&>(object));
    case gmText: return TextTag(static_cast<const TGmTextObject&>(object));
    case gmTextBox: return TextBoxTag(static_cast<const TGmTextBoxObject&>(object));
    case gmPolyline: return RectangleTag(static_cast<const TGmPolylineObject&>(object));
  }
  return std::nullopt;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

void TPreviewHTML::ConvertPages() {
  html_.Pages.clear();
  const int32_t count = preview_.PageCount();
  for (int32_t n = 1; n <= count; ++n) {
    const TGmPage& source = preview_.Page(n);
    const TGmExtPoint size = source.PageSize(gmPixels);
    Html::TPage& page = html_.Pages.emplace_back();
    page.Height = size.Y;
    page.Width = size.X;
    for (int32_t i = 0; i < source.ObjectCount(); ++i) {
      std::optional<TTag> tag = ObjectTag(source.Object(i));
      if (!tag) continue;
      ReplaceAll(tag->Caption, "{NUMPAGES}", std::to_string(count));
      page.Tags.push_back(std::move(*tag));
    }
  }
}

void TPreviewHTML::SaveToStream(TStream& stream) {
  ConvertPages();
  for (const std::string& line : html_.CodeHTML()) {
    stream.WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
    stream.WriteBuffer("\r\n", 2);
  }
}

}  // namespace kuv::Reports
