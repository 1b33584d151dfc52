#pragma once
// TGmCanvas: the drawing surface of a page list. It looks like a canvas,
// but every drawing call adds a page object to the current page, with the
// canvas's pen, brush and font turned into shared resources. Coordinates
// come in a unit, are kept in inches and start where CoordsRelativeTo says.
#include <cstdint>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "reports/rendering/pages/gm_page_list.h"
#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv {

// A text box's text as last wrapped: the measure of a box and its drawing
// share one wrap while text, font, word break and wrap width stay the same.
struct TGmTextBoxLayout {
  std::string Text;
  TCanvasFont Font;
  bool WordBreak = true;
  int32_t WrapWidth = -1;  // in wrap pixels
  int32_t WrappedPixels = 0;
  int32_t LastIndex = 0;
};

class TGmCanvas {
 public:
  static constexpr int32_t kSourceCopy = 0xCC0020;

  explicit TGmCanvas(TGmPageList& list);
  TGmCanvas(const TGmCanvas&) = delete;
  TGmCanvas& operator=(const TGmCanvas&) = delete;

  TCanvasBrush Brush{clWhite, TBrushStyle::bsClear};
  TCanvasFont Font;
  TPenState Pen;
  TGmCoordsRelative CoordsRelativeTo = gmFromPage;
  int32_t CopyMode = kSourceCopy;
  uint8_t TextAlignment = 0, TextVertAlignment = 0;
  int32_t DefaultMeasurement = gmMillimeters;
  bool WordBreak = true;
  TGmValue TextBoxPadding{gmMillimeters, 1};
  // The text's height (first) and width (second) of the last measuring call.
  TGmValueSize TextSize;
  // The object the last drawing call added.
  TGmBaseObject* LastObject = nullptr;

  void SetFont(const TCanvasFont& font) { Font = font; }
  void TextOut(const std::string& text, int32_t unit, Extended x, Extended y);
  // clip nullptr: unclipped. The angle holds only while the font is looked up.
  void TextOutEx(const TGmExtRect* clip, const std::string& text, int32_t unit, Extended angle, Extended x,
                 Extended y);
  // With TextAlignment, all four sides, TextVertAlignment and TextBoxPadding.
  void TextBox(const std::string& text, int32_t unit, Extended x1, Extended y1, Extended x2, Extended y2);
  // y2 = 0: the bottom is the top plus the wrapped height. lastIndex is how
  // far the text fitted. A layout from TextBoxHeight spares the wrap when
  // it holds the same text and all of it fits the box.
  void TextBoxEx(const std::string& text, uint8_t alignment, int32_t& lastIndex, int32_t unit, uint8_t borderSides,
                 uint8_t vertAlignment, Extended padding, Extended x1, Extended y1, Extended x2, Extended y2,
                 TGmTextBoxLayout* layout = nullptr);
  // The wrapped height in the unit of a box of that width with
  // TextBoxPadding and no height limit; the wrap is kept in layout.
  Extended TextBoxHeight(const std::string& text, int32_t unit, Extended width, TGmTextBoxLayout* layout = nullptr);
  void Line(int32_t unit, Extended x1, Extended y1, Extended x2, Extended y2);
  void MoveTo(int32_t unit, Extended x, Extended y);
  void LineTo(int32_t unit, Extended x, Extended y);
  void Draw(TGraphic& graphic, int32_t unit, Extended x1, Extended y1, Extended x2, Extended y2);
  void StretchDraw(TGraphic& graphic, Extended x1, Extended y1, Extended x2, Extended y2) {
    Draw(graphic, DefaultMeasurement, x1, y1, x2, y2);
  }
  // Points 0 ... high in the unit.
  void Polyline(const TGmPolyPoints& points, int32_t high, int32_t unit);
  // At 600 pixels per inch, in inches: the height in TextSize's first
  // value, the width in its second.
  TGmValueSize& TextExtent(const std::string& text);
  Extended TextHeight(const std::string& text);
  Extended TextWidth(const std::string& text);

 private:
  template <class T>
  T& Add(std::unique_ptr<T> object);
  void ApplyPenAndBrush(TGmSolidShape& shape);
  void ApplyFont(TGmBaseTextObject& text);
  // The wrapped height in inches (lastIndex set).
  Extended WrappedHeight(const std::string& text, Extended width, Extended height, Extended padding,
                         int32_t& lastIndex, TGmTextBoxLayout* layout);
  TGmExtPoint Measure(const std::string& text);

  TGmPageList& list_;
  Extended pendingAngle_ = 0;
  TGmBrush workBrush_;
  TGmFont workFont_;
  TGmPen workPen_;
  TGmExtPoint penPos_;
};

}  // namespace kuv
