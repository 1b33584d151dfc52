#pragma once
// Texts and text boxes of a page. Only Left and Top of a text's bounds are
// used, as its position. Record keys, base to derived:
//   base text  "T"   string     Text (read default empty)
//              "CR"  rectangle  ClipRect (read default -1, -1, -1, -1)
//              "XY"  point      (Left, Top) (read default 0, 0)
//              "F"   integer    font index, only when a font is set (read default -1)
//   text box   "XY2" point      (Right, Bottom) (read default 0, 0)
//              "TP"  extended   TextPadding (read default 0)
//              "TH"  extended   TextHeight (read default 0)
//              "T"   string     Text again
//              "TA"  integer    Alignment, only when not 0
//              "VA"  integer    VertAlignment, only when not 0
//              "CT"  boolean    ClipText, only when false (read default true)
//              "WB"  boolean    WordBreak, only when false (read default true)
//              "F"   integer    font index, always (-1 without a font)
//              "BO"  integer    BorderSides, always (read default 0)
// A name written twice keeps its first position and its last value.
#include <string>

#include "reports/rendering/pages/gm_shape_objects.h"

namespace kuv {

class TGmBaseTextObject : public TGmBaseSolidShape {
 public:
  explicit TGmBaseTextObject(TGmResourceTable& resources);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // A degenerate clip rectangle (top-left equal to bottom-right) means no
  // clipping; one never replaces another.
  const TGmExtRect& ClipRect() const { return clipRect_; }
  void SetClipRect(int32_t unit, const TGmExtRect& rect);
  TGmFont* Font() const { return font_.Get(); }
  void SetFont(TGmFont* font) { font_.Set(font); }
  TGmFont& EditableFont() { return font_.Editable(); }
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
  // Moves the position (Left and Top).
  void OffsetObject(int32_t unit, Extended dx, Extended dy) override;
  // The text's extent in the font at its position.
  void GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) override;

 protected:
  void ApplyResources(TCanvas& canvas, const TGmDrawInfo& info) override;
  // Runs the setter's change and reports it when the value differs.
  template <class T>
  void SetField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  TGmSharedResource<TGmFont> font_;
  std::string text_;
  TGmExtRect clipRect_;
};

class TGmTextObject : public TGmBaseTextObject {
 public:
  using TGmBaseTextObject::TGmBaseTextObject;
  int32_t ObjectID() const override { return gmText; }
  // One text call at the position, clipped unless the clip rectangle is degenerate.
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
};

class TGmTextBoxObject : public TGmBaseTextObject {
 public:
  enum : uint8_t { taLeft = 0, taRight = 1, taCenter = 2 };
  enum : uint8_t { bsLeft = 1, bsTop = 2, bsRight = 4, bsBottom = 8, bsAll = 15 };

  using TGmBaseTextObject::TGmBaseTextObject;
  int32_t ObjectID() const override { return gmTextBox; }
  // Wraps the text inside the padding as the screen does, fills the box
  // unless all four sides are drawn, draws the present sides as joined
  // polylines, then the text: on the screen as the platform lays it out,
  // elsewhere line by line on the screen's advances (see TextOutScreen).
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
  // Moves the whole box, not only its position.
  void OffsetObject(int32_t unit, Extended dx, Extended dy) override;

  void SetAlignment(uint8_t value) { SetField(Alignment, value); }
  void SetWordBreak(bool value) { SetField(WordBreak, value); }
  void SetBorderSides(uint8_t value) { SetField(BorderSides, value); }
  void SetTextPadding(Extended inches) { SetField(TextPadding, inches); }
  // The box inside its padding at a resolution.
  TRect InnerRect(int32_t ppiX, int32_t ppiY) const;
  // The text as last laid out.
  const std::string& WrappedText() const { return wrapped_; }

  uint8_t Alignment = taLeft;
  bool ClipText = true;  // kept and written; drawing does not use it
  Extended TextPadding = 0;
  Extended TextHeight = 0;
  uint8_t VertAlignment = 0;  // kept and written; drawing does not use it
  bool WordBreak = true;
  uint8_t BorderSides = 0;

 private:
  void DrawBorders(TDeviceContext& dc, const TRect& r) const;
  std::string wrapped_;
};

}  // namespace kuv
