// Hints: the bubble label's height and drawing, the hint window's size
// for short and overlong texts, the field label's text format and a plain label.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/framecontrols/control_label.h"
#include "client/framecontrols/hint_label.h"
#include "client/framecontrols/html_hint_window.h"
#include "platform/controls/form.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

// Width and line height of text in the default font, as the renderer measures.
TPoint DefaultFontExtent(const std::string& text) {
  // Measuring needs a canvas but no drawing area, so one pixel is enough. The height comes from
  // "Ag", a capital and a descender, and so does not depend on the text passed in; an empty text
  // still has a line height.
  TCairoDC dc(1, 1);
  TCanvas canvas(&dc);
  canvas.Font = TControl().Font();
  return {canvas.TextWidth(text), canvas.TextHeight("Ag")};
}

// Paints the control into a recording surface handed over in WM_PAINT and returns the drawing
// calls as text, so that the tests can compare coordinates and colours without looking at pixels.
std::vector<std::string> PaintedCalls(TControl& control) {
  TRecordingDC dc;
  control.Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  return dc.Calls();
}

// The label keeps 3 pixels free on each side, so a rectangle 6 wider than the text just holds it
// on one line.
TEST(HintLabelTest, HeightIsTheTextsInTheRectLessThreeAcrossPlusThirteen) {
  THintLabel label;
  label.SetCaption("Ajuda do campo");
  TPoint extent = DefaultFontExtent("Ajuda do campo");
  // One pixel less than that wraps the two-space caption onto a second line, and spare width
  // changes nothing. The rectangles are all 10 high and start at (50, 70), which shows that
  // neither their height nor their position counts.
  struct Case {
    int Width, Lines;
  } cases[] = {{extent.X + 6, 1}, {extent.X + 5, 2}, {extent.X + 40, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(label.GetHeight({50, 70, 50 + c.Width, 80}), c.Lines * extent.Y + 13) << c.Width;
}

TEST(HintLabelTest, TheBubbleHasATenPixelTailAndCutCorners) {
  THintLabel label;
  label.SetBounds(0, 0, 100, 40);
  label.SetCaption("x");
  std::vector<std::string> calls = PaintedCalls(label);
  // Only the start of a call is compared, so whatever the recorder appends after the prefix does
  // not matter.
  auto has = [&](const std::string& prefix) {
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) return true;
    return false;
  };
  const std::string shown = ::testing::PrintToString(calls);
  // The client is 100 by 40; less the tail of 10 the body is 30 high, and its last row is 29.
  EXPECT_TRUE(has("FillRect 0,0,100,30 brush=" + std::to_string(int32_t(clInfoBk)))) << shown;
  EXPECT_TRUE(has("Polygon 0,29 0,39 10,29 ")) << shown;
  // The outline from the tip round the body and back.
  const std::vector<std::pair<TPoint, TPoint>> outline = {
      {{0, 39}, {10, 29}}, {{10, 29}, {97, 29}}, {{97, 29}, {99, 27}}, {{99, 27}, {99, 2}},
      {{99, 2}, {97, 0}},  {{97, 0}, {2, 0}},    {{2, 0}, {0, 2}},    {{0, 2}, {0, 39}}};
  for (const auto& [from, to] : outline) {
    std::string line = "Line " + std::to_string(from.X) + "," + std::to_string(from.Y) + " " + std::to_string(to.X) +
                       "," + std::to_string(to.Y) + " pen=" + std::to_string(int32_t(clBtnFace));
    EXPECT_TRUE(has(line)) << line << "\n" << shown;
  }
  // The caption starts at the label's inset, 3 across and 1 down.
  EXPECT_TRUE(has("TextOut 3,1 \"x\"")) << shown;
}

// Covers both ways of sizing: a short text gets its own extent plus 5 on each side, an overlong
// one a fixed height.
TEST(HTMLHintWindowTest, TheBodyIsTheTextGrownByFiveAndOverlongTextsAre200High) {
  THTMLHintWindow hint;
  TPoint extent = DefaultFontExtent("Campo obrigatorio");
  hint.Show(100, 100, "Campo obrigatorio");
  EXPECT_EQ(hint.BodyWidth(), extent.X + 10);
  EXPECT_EQ(hint.BodyHeight(), extent.Y + 10);
  EXPECT_EQ(hint.Color(), clWhite);
  // The point becomes a rectangle of one pixel, the anchor the popup is placed by.
  EXPECT_EQ(hint.AnchorRect(), (TRect{100, 100, 101, 101}));
  EXPECT_TRUE(hint.Visible());

  // Words are added until the line is wider than the whole screen, the condition for the fixed
  // height, whatever the screen's size.
  std::string text;
  while (DefaultFontExtent(text).X <= Screen().Width) text += "palavra ";
  hint.Show(10, 10, text);
  // The fixed 200 plus a margin of 5 above and below.
  EXPECT_EQ(hint.BodyHeight(), 210);
  // Lines wrap within the screen's width less 250, and the two margins add 10. A line breaks
  // before the word that does not fit, so the lower bound leaves some room for a narrower result.
  EXPECT_LE(hint.BodyWidth(), Screen().Width - 250 + 10);
  EXPECT_GT(hint.BodyWidth(), Screen().Width - 250 - 60);
  hint.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  EXPECT_FALSE(hint.Visible());
}

// Show looks up the active window each time, so the same hint first has no owner and then, shown
// again, belongs to the form.
TEST(HTMLHintWindowTest, TheActiveWindowOwnsTheHintWhichGoesWithIt) {
  // Clears whatever window is active already; the first check depends on there being none.
  SetActiveWindow(nullptr);
  THTMLHintWindow hint;
  hint.Show(10, 10, "sem janela");
  EXPECT_EQ(WindowOwner(hint), nullptr) << "no window was active";
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  hint.Show(100, 100, "Campo obrigatorio");
  EXPECT_EQ(hint.ParentWindow(), &form);
  EXPECT_EQ(WindowOwner(hint), &form);
  EXPECT_EQ(GetActiveWindow(), &form) << "the hint takes no activation";
  // Destroying the owner's window must take the hint's window with it, not merely hide it, hence
  // the check on the handle as well.
  form.DestroyHandle();
  EXPECT_FALSE(hint.Visible());
  EXPECT_FALSE(hint.HandleAllocated());
}

// Paints twice: narrow and transparent, then wide and opaque. In 30 pixels the caption is cut with
// "..." and no background is filled; in 300 it appears whole, with its "&" drawn as a character
// and not taken as an accelerator mark.
TEST(ControlLabelTest, TheCaptionEndsInAnEllipsisAndTakesNoPrefix) {
  TControlLabel label;
  label.SetBounds(0, 0, 30, 15);
  label.SetCaption("Preco & desconto");
  label.SetTransparent(true);
  std::string calls = ::testing::PrintToString(PaintedCalls(label));
  EXPECT_EQ(calls.find("FillRect"), std::string::npos) << calls;
  EXPECT_NE(calls.find("..."), std::string::npos) << calls;
  EXPECT_EQ(calls.find("desconto"), std::string::npos) << calls;
  label.SetTransparent(false);
  label.SetBounds(0, 0, 300, 15);
  calls = ::testing::PrintToString(PaintedCalls(label));
  EXPECT_NE(calls.find("FillRect 0,0,300,15"), std::string::npos) << calls;
  EXPECT_NE(calls.find("Preco & desconto"), std::string::npos) << calls;
}

// Checks the fill and the caption's position separately, since alignment shows only in where the
// text starts.
TEST(CustomLabelTest, APlainLabelShowsItsCaptionAlignedOverItsColour) {
  TLabel label;
  label.SetBounds(0, 0, 200, 15);
  label.SetCaption("Registros:");
  label.SetColor(clWhite);
  label.SetAlignment(TAlignment::taRightJustify);
  std::vector<std::string> calls = PaintedCalls(label);
  const std::string shown = ::testing::PrintToString(calls);
  EXPECT_NE(shown.find("FillRect 0,0,200,15 brush=" + std::to_string(int32_t(clWhite))), std::string::npos) << shown;
  auto text = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("TextOut ", 0) == 0 && call.find("\"Registros:\"") != std::string::npos;
  });
  // Must stop the test on failure, because the iterator is dereferenced next.
  ASSERT_NE(text, calls.end()) << shown;
  // Skips the 8 characters of "TextOut " and reads the x that follows. In a label 200 wide, a
  // start beyond 100 rules out left alignment.
  EXPECT_GT(std::stoi(text->substr(8)), 100) << "right-justified: " << *text;
}

}  // namespace
}  // namespace kuv
