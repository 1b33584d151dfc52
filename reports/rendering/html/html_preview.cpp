/*
 * Walks the preview's pages and turns their drawing objects into tags of the HTML model, which
 * then writes itself as lines. ObjectTags picks a converter by the object's id, and a converter
 * returns tags with pixel positions and raw text. ConvertPages expands the page macros in that
 * text before storing the tag, and escaping follows when the model is written. The model is
 * rebuilt on each save, so Document() has no pages before the first one and afterwards holds those
 * of the latest.
 */
#include "reports/rendering/html/html_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pages/gm_poly_objects.h"
#include "reports/rendering/pages/gm_preview.h"
#include "reports/rendering/pages/gm_shape_objects.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "reports/rendering/pages/page_macros.h"

namespace kuv::Reports {
namespace {

using Html::TBorder;
using Html::TBorderWidth;
using Html::TOverFlow;
using Html::TStyle;
using Html::TTag;
using Html::TTextAlign;

// A shape without a brush counts as white, and for white the style writes no background at all.
TColor BrushColor(const TGmSolidShape& shape) { return shape.Brush() ? shape.Brush()->Color : clWhite; }

// Without a font the style keeps its default, 8 point Tahoma in black. Bold and italic are
// separate bits of the font's Style, so both can be set at once.
void SetFont(TStyle& style, const TGmBaseTextObject& text) {
  if (const TGmFont* font = text.Font())
    style.Font.Font = {font->Name, font->Size, (font->Style & TGmFont::fsBold) != 0,
                       (font->Style & TGmFont::fsItalic) != 0, font->Color};
}

void SetAllSides(TBorder& border) { border.Top = border.Right = border.Bottom = border.Left = true; }

// The line is the top border of an otherwise empty box. A level line from (10, 50) to (110, 50)
// gives width 100 and height 0, and the zero height is not written.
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

// Height and width stay 0 and are therefore not written, which leaves the element's size to its
// text.
TTag TextTag(const TGmTextObject& text) {
  TTag tag;
  tag.Caption = text.Text();
  tag.Style.Top = text.Top(gmPixels);
  tag.Style.Left = text.Left(gmPixels);
  SetFont(tag.Style, text);
  return tag;
}

// Any alignment other than left or right becomes centred.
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
  // Text that does not fit is cut off at the box's edges instead of bringing up scroll bars.
  style.OverFlow = TOverFlow::ofHidden;
  SetFont(style, box);
  style.Background = BrushColor(box);
  style.Text.Align = BoxAlign(box.Alignment);
  style.Border.Width = TBorderWidth::bwLength;
  // BorderSides is a set of bits, one per side, and a nonzero result of the mask switches that
  // side on.
  style.Border.Left = box.BorderSides & TGmTextBoxObject::bsLeft;
  style.Border.Top = box.BorderSides & TGmTextBoxObject::bsTop;
  style.Border.Right = box.BorderSides & TGmTextBoxObject::bsRight;
  style.Border.Bottom = box.BorderSides & TGmTextBoxObject::bsBottom;
  return tag;
}

// An open polyline of upright and level sides (the border lines of a
// table's picture cells): a tag per side with that side's border only, so
// that the cell's lines look as its text neighbours' do. Slanted sides are
// left out.
std::vector<TTag> SideTags(const TGmPolyPoints& points) {
  std::vector<TTag> tags;
  // Writing the test as i + 1 < size keeps it correct for an empty list, where size() - 1 would
  // wrap round to a huge unsigned number.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const TGmExtPoint& a = points[i];
    const TGmExtPoint& b = points[i + 1];
    if (a.X != b.X && a.Y != b.Y) continue;
    TTag& tag = tags.emplace_back();
    // Taking the smaller coordinate and the absolute length makes the drawing direction
    // irrelevant. The points (0, 20), (0, 0), (50, 0) give a left border 20 high and a top border
    // 50 wide, both placed at (0, 0).
    tag.Style.Top = std::min(a.Y, b.Y);
    tag.Style.Left = std::min(a.X, b.X);
    tag.Style.Height = std::abs(b.Y - a.Y);
    tag.Style.Width = std::abs(b.X - a.X);
    tag.Style.Border.Width = TBorderWidth::bwLength;
    (a.Y == b.Y ? tag.Style.Border.Top : tag.Style.Border.Left) = true;
  }
  return tags;
}

// A polyline: a closed one is a rectangle, its second point the top left
// corner; an open one draws its sides.
std::vector<TTag> PolylineTags(const TGmPolylineObject& polyline) {
  const TGmPolyPoints points = polyline.GetPoints(gmPixels);
  // At least four points are required, so the reads of points[1] and points[2] below stay within
  // the list. The ends must match exactly, without tolerance.
  const bool closed = points.size() >= 4 && points.front().X == points.back().X && points.front().Y == points.back().Y;
  if (!closed) return SideTags(points);
  TTag tag;
  // The points are expected to run bottom left, top left, top right: (10, 60), (10, 20), (110, 20)
  // give top 20, height 40, width 100 and left 10.
  tag.Style.Top = points[1].Y;
  tag.Style.Height = points[0].Y - points[1].Y;
  tag.Style.Width = points[2].X - points[1].X;
  tag.Style.Left = points[1].X;
  SetAllSides(tag.Style.Border);
  tag.Style.Border.Width = TBorderWidth::bwLength;
  tag.Style.Background = BrushColor(polyline);
  return {tag};
}

// The id alone decides the static_cast, so each case must name the class that really carries that
// id. An id not listed gives no tags.
std::vector<TTag> ObjectTags(const TGmBaseObject& object) {
  switch (object.ObjectID()) {
    case gmLine: return {LineTag(static_cast<const TGmLineObject&>(object))};
    case gmText: return {TextTag(static_cast<const TGmTextObject&>(object))};
    case gmTextBox: return {TextBoxTag(static_cast<const TGmTextBoxObject&>(object))};
    case gmPolyline: return PolylineTags(static_cast<const TGmPolylineObject&>(object));
  }
  return {};
}

}  // namespace

void TPreviewHTML::ConvertPages() {
  // Without this, a second save would append the same pages again.
  html_.Pages.clear();
  const int32_t count = preview_.PageCount();
  for (int32_t n = 1; n <= count; ++n) {
    const TGmPage& source = preview_.Page(n);
    const TGmExtPoint size = source.PageSize(gmPixels);
    Html::TPage& page = html_.Pages.emplace_back();
    page.Height = size.Y;
    page.Width = size.X;
    // The page's own macros, as the PDF draws them: {PAGE} too, not only {NUMPAGES}.
    TGmDrawInfo info;
    // Page numbers start at 1, as in the loop, and the total is read before the loop, so the first
    // page can already show it.
    info.Page = n;
    info.NumPages = count;
    for (int32_t i = 0; i < source.ObjectCount(); ++i)
      for (TTag& tag : ObjectTags(source.Object(i))) {
        // The expansion has to come before the move, which leaves the tag's caption unusable.
        tag.Caption = ExpandPageMacros(tag.Caption, info);
        page.Tags.push_back(std::move(tag));
      }
  }
}

// The pages are converted anew here, so changes made to the preview since an earlier save are
// picked up.
void TPreviewHTML::SaveToStream(TStream& stream) {
  ConvertPages();
  for (const std::string& line : html_.CodeHTML()) {
    stream.WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
    stream.WriteBuffer("\r\n", 2);
  }
}

}  // namespace kuv::Reports
