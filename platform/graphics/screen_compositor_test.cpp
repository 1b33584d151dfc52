/*
 * Checks the composed screen by reading single pixels from it. The fixture shrinks the screen to
 * 100 by 80, so the windows' places and the probed points can be followed by hand, and puts the
 * old settings back afterwards. One test covers stacking, frames, children and constant alpha; the
 * other covers a layered window with its own picture.
 */
#include "platform/graphics/screen_compositor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/controls/form.h"
#include "platform/controls/top_level_windows.h"
#include "platform/graphics/screen.h"

namespace kuv {
namespace {

constexpr TColor kRed = RGB(255, 0, 0), kLime = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

class ScreenCompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Screen();
    Screen().Width = 100;
    Screen().Height = 80;
  }
  void TearDown() override {
    SetActiveWindow(nullptr);
    Screen() = saved;
  }
  std::unique_ptr<TForm> Window(TColor color, TRect place) {
    auto form = std::make_unique<TForm>();
    form->SetColor(color);
    form->SetBounds(place.Left, place.Top, place.Width(), place.Height());
    return form;
  }

  TScreenInfo saved;
};

TEST_F(ScreenCompositorTest, WindowsAreStackedWithFramesChildrenAndLayeredAlpha) {
  auto back = Window(kRed, {10, 10, 60, 50});
  back->SetBorderStyle(TFormBorderStyle::bsSingle);
  auto child = std::make_unique<TWinControl>();
  child->SetColor(kLime);
  child->SetBounds(5, 5, 10, 10);
  child->SetParent(back.get());
  auto front = Window(kBlue, {40, 30, 90, 70});
  auto veil = Window(clWhite, {0, 0, 20, 20});
  veil->SetExStyle(WS_EX_LAYERED | WS_EX_NOACTIVATE);
  SetLayeredWindowAlpha(*veil, 128);
  // Never shown, so the probe at 5,70 inside its place must find the desktop.
  auto hidden = Window(RGB(255, 255, 0), {0, 60, 100, 80});
  back->Show();
  // Shown after the red window, so it lies above it where they overlap, as at 50,40.
  front->Show();
  veil->Show();

  std::string path = ::testing::TempDir() + "/screen.png";
  // Goes through a file, so saving and loading the PNG are exercised too.
  WriteScreenPng(path);
  auto screen = TCairoDC::LoadPng(path);
  std::remove(path.c_str());
  EXPECT_EQ(screen->GetPixel(30, 20), kRed);
  EXPECT_NE(screen->GetPixel(10, 30), kRed);  // the frame
  // The child starts at 10 + 5 = 15 plus the frame, so 22 lies inside it.
  EXPECT_EQ(screen->GetPixel(22, 22), kLime);
  EXPECT_EQ(screen->GetPixel(50, 40), kBlue);  // above the red one
  EXPECT_EQ(screen->GetPixel(5, 70), RGB(58, 110, 165));  // the hidden window leaves the desktop
  TColor blended = screen->GetPixel(5, 5);  // white at alpha 128 over the desktop
  // Alpha 128 is about half: (255 + 58) / 2 = 156, with 2 allowed for rounding.
  EXPECT_NEAR(GetRValue(blended), (255 + 58) / 2, 2);
  EXPECT_NEAR(GetBValue(blended), (255 + 165) / 2, 2);
}

TEST_F(ScreenCompositorTest, ALayeredWindowWithAPictureShowsItWithItsPixelAndConstantAlpha) {
  auto popup = Window(kRed, {10, 10, 30, 30});
  popup->SetExStyle(WS_EX_LAYERED | WS_EX_NOACTIVATE);
  popup->Show();
  // Opaque blue on the left half, nothing on the right half.
  auto picture = std::make_shared<TCairoDC>(20, 20, true);
  picture->State().Brush = {kBlue, false};
  picture->FillRect({0, 0, 10, 20});
  UpdateLayeredWindow(*popup, picture, 255);
  auto screen = ComposeScreen();
  // The popup starts at 10,10, so this is the picture's pixel 2,5 in the blue half; 25,15 is its
  // pixel 15,5 in the empty half.
  EXPECT_EQ(screen->GetPixel(12, 15), kBlue);  // the picture, not the window's red painting
  EXPECT_EQ(screen->GetPixel(25, 15), RGB(58, 110, 165));
  UpdateLayeredWindow(*popup, picture, 128);
  screen = ComposeScreen();
  EXPECT_NEAR(GetBValue(screen->GetPixel(12, 15)), (255 + 165) / 2, 2);
  // Without the layered style the window paints itself again.
  popup->SetExStyle(WS_EX_NOACTIVATE);
  // The picture was not taken away; dropping the style alone brings back the red painting.
  EXPECT_EQ(ComposeScreen()->GetPixel(12, 15), kRed);
}

}  // namespace
}  // namespace kuv
