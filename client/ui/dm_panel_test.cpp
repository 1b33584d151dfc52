/*
 * Checks what panels draw, measure and answer, without needing a visible window. A panel is
 * rendered straight into a device context, and either the exact list of calls from a TRecordingDC
 * or the pixels of a TCairoDC are compared. Layout is read from a child aligned to the client
 * area, and clicks come from mouse messages sent with Perform. The last test puts the panel in a
 * parent that supplies its own painter, which notes what it is asked and answers with known
 * margins and sizes. Colour depth lives in the shared Screen(), so the fixture resets it after
 * each test.
 */
#include "client/ui/dm_panel.h"

#include <gtest/gtest.h>

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// The recorded calls print a colour as one decimal number with red in the lowest byte, so C(255,
// 255, 255) gives "16777215", the brush expected for psContent.
std::string C(uint8_t r, uint8_t g, uint8_t b) { return std::to_string(RGB(r, g, b)); }

class PanelTest : public ::testing::Test {
 protected:
  // Screen() outlives a test: without this reset, an 8-bit depth left behind by a failing or
  // reordered case would turn later gradients into plain fills.
  void TearDown() override { Screen() = TScreenInfo(); }
};

// The panel has no parent here, so the styles that would show an owner's picture find none and
// take their other path.
std::vector<std::string> RecordedPanelStyle(TdmPanelStyle style) {
  TdmPanel panel;
  panel.SetBounds(0, 0, 100, 40);
  panel.SetStyle(style);
  TRecordingDC dc;
  panel.RenderBackground(dc, 100, 40);
  return dc.Calls();
}

// The calls are compared in order, and the order matters for the header: its bottom gradient
// covers rows 35 to 39 and the middle fill, drawn last, rows 6 to 35, so row 35 ends in the middle
// colour. The footer's plain band is 13 rows high, a third of 40 rounded down.
TEST_F(PanelTest, EveryStyleWithTheDefaultPainter) {
  const std::string header = C(214, 231, 255), footer = C(251, 250, 217);
  const std::string btnFace = std::to_string(clBtnFace), infoBk = std::to_string(clInfoBk);
  struct {
    TdmPanelStyle style;
    bool lowColor;
    std::vector<std::string> calls;
  } cases[] = {
      {TdmPanelStyle::psNone, false, {"FillRect 0,0,100,40 brush=" + btnFace}},
      {TdmPanelStyle::psContent, false, {"FillRect 0,0,100,40 brush=16777215"}},
      {TdmPanelStyle::psHeader, false,
       {"GradientFill 0,35,100,40 " + header + " " + C(182, 197, 217) + " vertical",
        "GradientFill 0,0,100,6 " + C(230, 240, 255) + " " + header + " vertical",
        "FillRect 0,6,100,36 brush=" + header}},
      {TdmPanelStyle::psHeader, true,
       {"FillRect 0,35,100,40 brush=" + btnFace, "FillRect 0,0,100,6 brush=" + btnFace,
        "FillRect 0,6,100,36 brush=" + btnFace}},
      {TdmPanelStyle::psFooter, false,
       {"FillRect 0,0,100,13 brush=" + footer, "GradientFill 0,13,100,40 " + footer + " " + C(226, 225, 196) + " vertical"}},
      {TdmPanelStyle::psFooter, true, {"FillRect 0,0,100,13 brush=" + infoBk, "FillRect 0,13,100,40 brush=" + infoBk}},
      {TdmPanelStyle::psBackground, false, {"FillRect 0,0,100,40 brush=" + btnFace}},  // no owner: the painter
      {TdmPanelStyle::psGridBackground, false, {}},
      {TdmPanelStyle::psTransparent, false, {}},  // no owner: nothing at all
      {TdmPanelStyle::psMenu, false, {}},
      {TdmPanelStyle::psWindow, false, {}},
  };
  for (const auto& c : cases) {
    // Set before rendering, because the same style gives different calls by depth: at 8 bits the
    // bands become fills in system colours, at 32 they are gradients and fixed colours.
    Screen().BitsPerPixel = c.lowColor ? 8 : 32;
    EXPECT_EQ(RecordedPanelStyle(c.style), c.calls) << PanelStyleName(c.style) << " low=" << c.lowColor;
  }
}

TEST_F(PanelTest, HeaderAndFooterBandsMatchTheirReferencePicture) {
  TCairoDC actual(60, 80);
  for (auto [style, top] : {std::pair{TdmPanelStyle::psHeader, 0}, {TdmPanelStyle::psFooter, 40}}) {
    TdmPanel panel;
    panel.SetStyle(style);
    panel.SetBounds(0, 0, 60, 40);
    // Each panel draws from its own 0,0; the shifted origin puts the footer in rows 40 to 79,
    // below the header, so one picture holds both.
    actual.State().Origin = {0, top};
    panel.RenderBackground(actual, 60, 40);
  }
  actual.State().Origin = {};
  EXPECT_EQ(actual.GetPixel(30, 6), RGB(214, 231, 255));   // the middle band
  EXPECT_EQ(actual.GetPixel(30, 35), RGB(214, 231, 255));  // covers the bottom band's first row
  EXPECT_EQ(actual.GetPixel(30, 40), RGB(251, 250, 217));  // the footer's upper third
  // Row 52 is the footer's row 12, the last of its plain band; the gradient starts one row lower.
  EXPECT_EQ(actual.GetPixel(30, 52), RGB(251, 250, 217));
  auto reference = TCairoDC::LoadPng(KUV_UI_TESTDATA "/panel-bands.png");
  ASSERT_EQ(reference->Width(), 60);
  ASSERT_EQ(reference->Height(), 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(actual.GetPixel(x, y), reference->GetPixel(x, y)) << x << "," << y;
}

// The text calls of a header panel's picture (the bands left out).
std::vector<std::string> HeaderTextCalls(bool showCaption, const std::string& caption, int width) {
  // Filters by prefix: "FillRect" and "GradientFill" calls are dropped and everything else is
  // kept, so an unexpected call of another kind would also fail the comparison.
  TdmPanel panel;
  panel.SetStyle(TdmPanelStyle::psHeader);
  panel.SetShowCaption(showCaption);
  panel.SetCaption(caption);
  panel.SetBounds(0, 0, width, 40);
  TRecordingDC dc;
  panel.RenderBackground(dc, width, 40);
  std::vector<std::string> text;
  for (const std::string& call : dc.Calls())
    if (call.rfind("Fill", 0) != 0 && call.rfind("Gradient", 0) != 0) text.push_back(call);
  return text;
}

TEST_F(PanelTest, AHeaderShowingItsCaptionWritesItInTheCaptionBand) {
  struct {
    bool show;
    std::string caption;
    int width;
    std::vector<std::string> calls;
  } cases[] = {
      {false, "Vendas", 200, {}},
      {true, "", 200, {}},
      // 6 px in, centred in the 20 px band: (20 - 13) / 2 = 3 down.
      {true, "Vendas", 200, {"TextOut 6,3 \"Vendas\" color=" + C(31, 58, 96) + " font=Segoe UI,9,bold"}},
      // 48 px of band hold eight characters: five and the ellipsis.
      {true, "Clientes por estado", 60, {"TextOut 6,3 \"Clien...\" color=" + C(31, 58, 96) + " font=Segoe UI,9,bold"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HeaderTextCalls(c.show, c.caption, c.width), c.calls) << c.show << " " << c.caption << " " << c.width;
}

// Draws the same panel twice, with and without its caption, so that each differing pixel must come
// from the text. The text may only touch columns 6 to 153, six pixels in from either side of 160,
// and rows 0 to 19.
TEST_F(PanelTest, TheHeadersCaptionIsDrawnInsideItsBandAndLeavesTheBandsAsTheyWere) {
  const auto render = [](bool showCaption) {
    auto dc = std::make_unique<TCairoDC>(160, 40);
    TdmPanel panel;
    panel.SetStyle(TdmPanelStyle::psHeader);
    panel.SetShowCaption(showCaption);
    panel.SetCaption("Clientes por estado e cidade");
    panel.SetBounds(0, 0, 160, 40);
    panel.RenderBackground(*dc, 160, 40);
    return dc;
  };
  const auto plain = render(false), captioned = render(true);
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) {
      const TColor pixel = captioned->GetPixel(x, y);
      if (pixel == plain->GetPixel(x, y)) continue;
      EXPECT_TRUE(x >= 6 && x < 154 && y < 20) << "text outside the band at " << x << "," << y;
      // Counts only pixels near the text colour (31, 58, 96). The limits lie well below the band's
      // 214 and 231, so faintly blended edges of the letters don't count as strokes.
      if (GetRValue(pixel) < 120 && GetGValue(pixel) < 140) ++dark;
    }
  EXPECT_GT(dark, 40);  // the letters' strokes, dark on the light blue
}

// Green on the left half of the picture, blue on the right.
class THalvesOwner : public TBackground {
 public:
  void PaintBackground() override {
    TDeviceContext& dc = *RenderCanvas().Handle();
    dc.State().Brush = {RGB(0, 160, 0), false};
    dc.FillRect({0, 0, Width() / 2, Height()});
    dc.State().Brush = {RGB(0, 0, 160), false};
    dc.FillRect({Width() / 2, 0, Width(), Height()});
  }
};

// The panel starts at column 20 and the owner's colours meet at column 30, so the edge must fall
// at the panel's column 10: 9 is still green, 10 is blue. A picture drawn from the panel's corner
// instead of the owner's would put it at 30, outside the panel. psBackground gets there in
// RenderBackground itself, psTransparent through the painter.
TEST_F(PanelTest, BackgroundAndTransparentPanelsShowTheOwnersPictureAtTheirPlace) {
  for (TdmPanelStyle style : {TdmPanelStyle::psBackground, TdmPanelStyle::psTransparent}) {
    THalvesOwner owner;
    owner.SetBounds(0, 0, 60, 40);
    TdmPanel panel;
    panel.SetStyle(style);
    panel.SetParent(&owner);
    panel.SetBounds(20, 10, 30, 20);
    TCairoDC dc(30, 20);
    panel.RenderBackground(dc, 30, 20);
    EXPECT_EQ(dc.GetPixel(9, 5), RGB(0, 160, 0)) << PanelStyleName(style);
    EXPECT_EQ(dc.GetPixel(10, 5), RGB(0, 0, 160)) << PanelStyleName(style);
  }
}

TEST_F(PanelTest, CaptionBandLowersTheClientArea) {
  for (bool show : {false, true}) {
    TdmPanel panel;
    panel.SetShowCaption(show);
    panel.SetCaption("Pedidos");
    TdmPanel child;
    child.SetAlign(TAlign::alClient);
    child.SetParent(&panel);
    // Comes after SetShowCaption, which only repaints; it is the change of bounds that aligns the
    // child, with the 20-pixel band already counted in the margins.
    panel.SetBounds(0, 0, 80, 60);
    EXPECT_EQ(child.BoundsRect(), (TRect{0, show ? 20 : 0, 80, 60}));
    IntfPtr<IString> text;
    panel.GetText(text);
    // The caption stays stored while hidden, but painters receive an empty text.
    EXPECT_EQ(IStringToStr(text.get()), show ? "Pedidos" : "");
  }
}

// The limit is exclusive: 24 clicks, 25 does not, and styles other than psHeader ignore the press
// at any height.
TEST_F(PanelTest, HeaderPressesAboveTwentyFivePixelsClick) {
  struct {
    TdmPanelStyle style;
    int y;
    int clicks;
  } cases[] = {{TdmPanelStyle::psHeader, 24, 1},
               {TdmPanelStyle::psHeader, 25, 0},
               {TdmPanelStyle::psContent, 5, 0},
               {TdmPanelStyle::psFooter, 5, 0}};
  for (const auto& c : cases) {
    TdmPanel panel;
    panel.SetBounds(0, 0, 100, 60);
    panel.SetStyle(c.style);
    int clicks = 0;
    panel.OnClick = [&](TControl*) { ++clicks; };
    panel.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, c.y));
    // The release must add nothing: OnClick already fired on the press, and the panel's
    // constructor removes csClickEvents.
    panel.Perform(WM_LBUTTONUP, 0, MakeLParam(10, c.y));
    EXPECT_EQ(clicks, c.clicks) << PanelStyleName(c.style) << " " << c.y;
  }
}

// Writes down the painter protocol; answers margins and a render size.
class TNotingPanelPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  std::vector<std::string> Seen;
  // Asks the control for IPanelStyle as a style library would, so the note shows both the part
  // name passed in and the style the panel reports. Without that interface the style would be
  // noted as empty.
  void Paint(IControl* control, TDeviceContext*, IInterface*, const TRect& rect, const char* part) override {
    IntfPtr<IPanelStyle> style = Supports<IPanelStyle>(control);
    IntfPtr<IString> name;
    if (style) style->GetStyle(name);
    Seen.push_back(std::string("paint ") + part + " " + std::to_string(rect.Right) + "x" + std::to_string(rect.Bottom) +
                   " style=" + IStringToStr(name.get()));
  }
  // The rectangle goes both ways: its top is noted as the panel sent it, then one side is changed
  // and the rest left alone, so the caption band's 20 survives in the margins.
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect& rect, const char* part) override {
    Seen.push_back(std::string("measure ") + part + " top=" + std::to_string(rect.Top));
    if (std::string(part) == "margins") rect.Left = 3;
    if (std::string(part) == "renderdims") rect.Right = 200;
  }
  bool Query(IControl*, const char* name) override {
    Seen.push_back(std::string("query ") + name);
    return true;
  }
};

class TPaintedPanel : public TdmPanel {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPaintedPanel");  // the paint manager caches painters by class name
    TdmPanel::AddClassNames(names);
  }
};

class TPainterBox : public TWinControl {
 public:
  IntfPtr<TNotingPanelPainter> Painter{NewCOMObject<TNotingPanelPainter>()};
  bool GetInterface(const TGUID& iid, void** obj) override {
    // QueryInterface takes the reference that the caller will release, while the member keeps the
    // painter alive for reading its notes afterwards.
    if (iid == IIDOf<IPainter>()) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

TEST_F(PanelTest, TheRegisteredPainterIsAskedForStyleMarginsSizeAndTranslucency) {
  TPainterBox box;
  TPaintedPanel panel;
  panel.SetParent(&box);
  panel.SetShowCaption(true);
  panel.SetStyle(TdmPanelStyle::psFooter);
  TdmPanel child;
  child.SetAlign(TAlign::alClient);
  child.SetParent(&panel);
  // Bounds come last so that parent, caption and style are in place when the painter is asked. The
  // margins go out as 0,20,0,0 and return with left 3, which turns 90 x 50 into the child's
  // 3,20,90,50.
  panel.SetBounds(0, 0, 90, 50);
  EXPECT_EQ(child.BoundsRect(), (TRect{3, 20, 90, 50}));
  EXPECT_TRUE(panel.UsesCache());  // a fixed render size keeps a cached picture
  EXPECT_TRUE(panel.IsTranslucent());
  TRecordingDC dc;
  panel.RenderBackground(dc, 90, 50);
  const auto& seen = box.Painter->Seen;
  // These requests are searched for rather than counted, since layout may ask the same thing more
  // than once. Only the final paint has a fixed place, because RenderBackground was the last call.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "measure renderdims top=0"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "measure margins top=20"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "query istranslucent"), seen.end());
  EXPECT_EQ(seen.back(), "paint psFooter 90x50 style=psFooter");
}

}  // namespace
}  // namespace kuv
