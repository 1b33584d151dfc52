/*
 * Drives a speed button in a form with simulated mouse input and checks when it clicks and where
 * its caption is painted. Both tests build a TButtonBench, send presses and releases to the form
 * in form coordinates, then read the click count, Down() or the caption position. That position
 * comes from painting the form into a recording context and searching its calls.
 */
#include "platform/controls/speed_button.h"

#include <gtest/gtest.h>

#include "platform/controls/input_events.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

// A 100 x 20 button at (10, 10) of a form.
struct TButtonBench {
  TWinControl form;
  TSpeedButton button;
  int clicks = 0;
  TButtonBench() {
    form.SetBounds(0, 0, 200, 100);
    button.SetParent(&form);
    button.SetBounds(10, 10, 100, 20);
    button.SetCaption("Salvar");
    // The handler keeps this, so a bench has to stay at the address where it was built.
    button.OnClick = [this](TControl*) { ++clicks; };
    form.HandleNeeded();
  }
  // Where the caption is drawn, as "x,y".
  std::string CaptionAt() {
    TRecordingDC dc;
    form.PaintTo(dc, 0, 0);
    for (const std::string& call : dc.Calls())
      if (call.find("\"Salvar\"") != std::string::npos) {
        // The position is the second space-separated word of the recorded call.
        const size_t at = call.find(' ') + 1;
        return call.substr(at, call.find(' ', at) - at);
      }
    return "not drawn";
  }
};

TEST(SpeedButton, ClicksOnlyWhenReleasedOverItAfterAPressOnIt) {
  const struct {
    TPoint press, release;
    bool enabled;
    int clicks;
  } cases[] = {
      {{20, 15}, {100, 25}, true, 1},   // released anywhere over it
      {{20, 15}, {150, 15}, true, 0},   // released beside it
      {{150, 15}, {20, 15}, true, 0},   // pressed beside it
      {{20, 15}, {20, 15}, false, 0},   // disabled
  };
  for (const auto& c : cases) {
    // A new bench for each case starts the count at 0.
    TButtonBench t;
    t.button.SetEnabled(c.enabled);
    MouseDown(t.form, TMouseButton::mbLeft, c.press);
    MouseUp(t.form, TMouseButton::mbLeft, c.release);
    EXPECT_EQ(t.clicks, c.clicks) << c.press.X << " " << c.release.X;
    EXPECT_FALSE(t.button.Down());
  }
}

TEST(SpeedButton, TheGlyphPushesTheCaptionRightAndAPressSinksItUnlessFlat) {
  TButtonBench t;
  EXPECT_EQ(t.CaptionAt(), "12,13");  // 2 in, (20 - 13) / 2 down, from the button's corner
  auto glyph = std::make_unique<TBitmap>();
  glyph->SetPixels(std::make_unique<TCairoDC>(16, 16));
  // The glyph is 16 wide, so x goes from 12 to 12 + 16 + 4 = 32.
  t.button.SetGlyph(std::move(glyph));
  EXPECT_EQ(t.CaptionAt(), "32,13") << "after the glyph and 4 pixels";
  MouseDown(t.form, TMouseButton::mbLeft, {20, 15});
  EXPECT_TRUE(t.button.Down());
  EXPECT_EQ(t.CaptionAt(), "33,14") << "sunk by a pixel";
  // The left button is still held here, so the return to 32,13 comes from the flat style and not
  // from a release.
  t.button.SetFlat(true);
  EXPECT_EQ(t.CaptionAt(), "32,13") << "a flat button does not sink";
  MouseUp(t.form, TMouseButton::mbLeft, {20, 15});
  // Its hint is the control's own.
  t.button.SetHint("Salva o layout");
  EXPECT_EQ(static_cast<TControl&>(t.button).Hint(), "Salva o layout");
}

}  // namespace
}  // namespace kuv
