#include "client/ui/plain_painter.h"

#include <gtest/gtest.h>

#include "client/ui/draw_helpers.h"
#include "client/ui/paint_manager.h"
#include "client/ui/std_painter.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {
namespace {

// An edit-like window of a class of its own (the paint manager caches painters by class).
class TPlainSample : public TWinControl {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPlainSample");
    TWinControl::AddClassNames(names);
  }
};

// Draws a black square where it is asked to.
class TSquareImage : public TCOMObject, public IPainterImage {
  KUV_COM_INTERFACES(TCOMObject, IPainterImage)
 public:
  void LoadFromResource(uintptr_t, const char*) override {}
  void Draw(TDeviceContext* dc, const TRect& rect) override {
    dc->State().Brush = {clBlack, false};
    dc->FillRect({rect.Left + 2, rect.Top + 2, rect.Left + 6, rect.Top + 6});
  }
};

bool AnyPixel(TCairoDC& dc, const TRect& area, TColor color) {
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (dc.GetPixel(x, y) == ColorToRGB(color)) return true;
  return false;
}

bool DarkPixel(TCairoDC& dc, const TRect& area) {
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (GetRValue(dc.GetPixel(x, y)) < 100) return true;
  return false;
}

TEST(PlainPainterTest, IsTheDefaultAndCountsAsTheToolkitsOwn) {
  TPlainSample control;
  IntfPtr<IPainter> painter = PaintManager().GetPainter(&control, {}, "TCustomEdit");
  EXPECT_NE(dynamic_cast<TPlainPainter*>(painter.get()), nullptr);
  EXPECT_TRUE(IsBuiltInPainter(painter.get()));
  EXPECT_EQ(StdPainter::GetComboBoxButtonWidth(&control), TPlainPainter::kButtonWidth);
}

// A sunken border of two lines around a white face; grey when disabled.
TEST(PlainPainterTest, EditsAreWhiteInsideASunkenBorder) {
  TPlainSample edit;
  edit.SetBounds(0, 0, 40, 21);
  for (bool enabled : {true, false}) {
    edit.SetEnabled(enabled);
    TCairoDC dc(40, 21);
    StdPainter::PaintEditBackground(&edit, &dc, {0, 0, 40, 21});
    StdPainter::PaintEditBorder(&edit, &dc, {0, 0, 40, 21});
    EXPECT_EQ(dc.GetPixel(20, 10), ColorToRGB(enabled ? clWindow : clBtnFace)) << enabled;
    EXPECT_EQ(dc.GetPixel(5, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(dc.GetPixel(5, 1), DarkenColor(clBtnShadow, 50));
    EXPECT_EQ(dc.GetPixel(5, 20), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(dc.GetPixel(39, 10), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(dc.GetPixel(38, 10), ColorToRGB(clBtnFace));
  }
}

// The arrow sits in the middle of a raised face and moves a pixel down and right while pressed.
TEST(PlainPainterTest, ComboButtonsShowADropArrowThatMovesWhenPressed) {
  TPlainSample combo;
  const TRect button{0, 0, 17, 21};
  for (bool down : {false, true}) {
    TCairoDC dc(17, 21);
    StdPainter::PaintComboBoxButton(&combo, &dc, true, down, button);
    EXPECT_EQ(dc.GetPixel(0, 5), ColorToRGB(down ? clBtnShadow : clBtnHighlight)) << down;
    EXPECT_EQ(dc.GetPixel(3, 5), ColorToRGB(clBtnFace));
    const int x = 8 + (down ? 1 : 0), y = 10 + (down ? 1 : 0);
    EXPECT_EQ(dc.GetPixel(x, y), ColorToRGB(clBtnText)) << down;  // the arrow's middle
    EXPECT_EQ(dc.GetPixel(x, y - 3), ColorToRGB(clBtnFace)) << down;  // above its top edge
  }
}

TEST(PlainPainterTest, AFocusedComboTextShowsInTheHighlightColours) {
  TPlainSample combo;
  TCairoDC dc(60, 21);
  StdPainter::PaintComboBoxText(&combo, &dc, true, true, 0, "Ana", {0, 0, 60, 21});
  EXPECT_EQ(dc.GetPixel(55, 2), ColorToRGB(clHighlight));
  EXPECT_TRUE(AnyPixel(dc, {2, 0, 30, 21}, clHighlightText));
  TCairoDC plain(60, 21);
  StdPainter::PaintComboBoxText(&combo, &plain, true, false, 0, "Ana", {0, 0, 60, 21});
  EXPECT_EQ(plain.GetPixel(55, 2), clWhite);  // nothing filled behind an unfocused text
  EXPECT_TRUE(DarkPixel(plain, {2, 0, 30, 21}));
}

// The glyph at the left with the check mark for state 1, the caption beside it unless label-less.
TEST(PlainPainterTest, CheckBoxesShowTheirMarkAndCaption) {
  TPlainSample check;
  const TRect glyph{0, 2, kCheckGlyphSize, 2 + kCheckGlyphSize}, caption{kCheckGlyphSize + 2, 0, 80, 17};
  struct Case {
    int state;
    bool labelless;
    bool marked;
  } cases[] = {{0, false, false}, {1, false, true}, {1, true, true}};
  for (const Case& c : cases) {
    TCairoDC dc(80, 17);
    StdPainter::PaintFlatCheckBox(&check, &dc, c.labelless, 0, c.state, 0, {0, 0, 80, 17}, "Ativo");
    EXPECT_EQ(DarkPixel(dc, {3, 5, kCheckGlyphSize - 3, kCheckGlyphSize - 1}), c.marked) << c.state;
    EXPECT_EQ(DarkPixel(dc, caption), !c.labelless) << c.state;
    EXPECT_NE(dc.GetPixel(glyph.Left, glyph.Top + 6), clWhite);  // the glyph's frame
  }
}

TEST(PlainPainterTest, FlatButtonsDrawTheirPicture) {
  TPlainSample button;
  IntfPtr<IPainterImage> image(NewCOMObject<TSquareImage>());
  TCairoDC dc(20, 20);
  StdPainter::PaintFlatButton(&button, &dc, image.get(), true, {4, 4, 20, 20});
  EXPECT_EQ(dc.GetPixel(7, 7), clBlack);
  EXPECT_EQ(dc.GetPixel(2, 2), clWhite);
}

}  // namespace
}  // namespace kuv
