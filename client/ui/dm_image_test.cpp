#include "client/ui/dm_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "client/ui/image_manager.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "client/ui/reference_picture_for_tests.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/main_thread.h"

namespace {
std::atomic<bool> g_in_server{false};
}  // namespace

// The broker bridge's routine, exported by this program: whether it runs inside the server.
extern "C" __attribute__((visibility("default"))) bool GetInServerEnv() { return g_in_server.load(); }

namespace kuv {
namespace {

const bool dmImageFontsPinned = [] {
  setenv("FONTCONFIG_FILE", KUV_UI_TESTDATA "/fonts.conf", 1);
  return true;
}();

// An animated picture of the test's own: it counts what the control asks.
class TAnimatedImage : public test::TTestImage {
 public:
  TAnimatedImage() : TTestImage(10, 10) {}
  std::vector<std::string> Calls;
  void Draw(TDeviceContext*, int32_t, int32_t) override { Calls.push_back("Draw"); }
  void DrawFitted(TDeviceContext*, int32_t, int32_t, int32_t, int32_t) override { Calls.push_back("DrawFitted"); }
  THandle DrawFrame(THandle animation, HWND, int32_t left, int32_t top, int32_t w, int32_t h) override {
    Calls.push_back("DrawFrame " + std::to_string(animation) + " " + std::to_string(left) + "," +
                    std::to_string(top) + "," + std::to_string(w) + "," + std::to_string(h));
    return animation + 1;
  }
  void StopAnimation(THandle animation) override { Calls.push_back("Stop " + std::to_string(animation)); }
  void BeforeScroll(THandle animation) override { Calls.push_back("Scroll " + std::to_string(animation)); }
  bool IsAnimated() override { return true; }
};

class DmImage : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainThread();
    RegisterImageManager();
    parent_.SetBounds(0, 0, 60, 40);
    image_.SetParent(&parent_);
    image_.SetBounds(0, 0, 60, 40);
  }
  void TearDown() override {
    image_.SetParent(nullptr);
    g_in_server = false;
  }
  void Pump(const std::function<bool()>& done) { ASSERT_TRUE(test::PumpUntil(done)); }
  // The control painted against its reference picture (each channel within
  // 2); KUV_WRITE_REFERENCES=1 writes the references instead.
  void ExpectLooksLike(const std::string& name) {
    TCairoDC actual(image_.Width(), image_.Height());
    parent_.PaintTo(actual, 0, 0);
    const std::string path = std::string(KUV_UI_TESTDATA "/") + name + ".png";
    if (std::getenv("KUV_WRITE_REFERENCES")) actual.SavePng(path);
    auto reference = TCairoDC::LoadPng(path);
    ASSERT_EQ(reference->Width(), actual.Width());
    int worst = 0;
    for (int y = 0; y < actual.Height(); ++y)
      for (int x = 0; x < actual.Width(); ++x) {
        TColor a = actual.GetPixel(x, y), r = reference->GetPixel(x, y);
        worst = std::max({worst, std::abs(GetRValue(a) - GetRValue(r)), std::abs(GetGValue(a) - GetGValue(r)),
                          std::abs(GetBValue(a) - GetBValue(r))});
      }
    EXPECT_LE(worst, 2) << name;
    if (worst > 2) actual.SavePng(name + ".actual.png");
  }

  ScratchFolder folder_;
  test::TImageSettingsScope settings_{folder_.Path()};
  TWinControl parent_;
  TdmImage image_;
};

}  // namespace

TEST_F(DmImage, FileNameSplitsAtAColonFromPositionThree) {
  struct Case {
    const char* FileName;
    const char* Location;
    const char* Name;
  } cases[] = {{"c:\\fotos\\a.png", "", "c:\\fotos\\a.png"},
               {"srv1:fotos/a.png", "srv1", "fotos/a.png"},
               {"ab:x.png", "ab", "x.png"},
               {"x.png", "", "x.png"}};
  g_in_server = true;  // nothing loads: only the parts are of interest here
  for (const Case& c : cases) {
    image_.SetFileName(c.FileName);
    EXPECT_EQ(image_.Location(), c.Location) << c.FileName;
    EXPECT_EQ(image_.Name(), c.Name) << c.FileName;
    EXPECT_FALSE(image_.Loading());
    EXPECT_FALSE(image_.Picture());
  }
}

TEST_F(DmImage, LoadsALocalFileAndReportsAMissingOne) {
  folder_.Put("a.bmp", test::OneRowBmp(7));
  int loaded = 0;
  image_.OnLoaded = [&](TControl*) { ++loaded; };
  image_.SetAutoSize(true);
  image_.SetFileName(folder_ / "a.bmp");
  EXPECT_TRUE(image_.Loading());
  Pump([&] { return !image_.Loading(); });
  ASSERT_TRUE(image_.Picture());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(image_.Width(), 7);  // AutoSize
  image_.SetFileName(folder_ / "missing.bmp");
  Pump([&] { return loaded == 2; });  // Loaded with no picture follows the failure
  EXPECT_FALSE(image_.Picture());
  EXPECT_EQ(image_.ErrorText(), std::string("Não foi possível carregar arquivo"_w));
}

// With the recording context's metrics (6 pixels a character, 13 a line)
// the column beside the glyph (x 22 to 59) holds 6 characters and the
// width below it (from y 23) 9.
TEST_F(DmImage, AnErrorTextFlowsBesideTheGlyphThenBelowIt) {
  struct Case {
    const char* Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"Não foi possível carregar", {"22,1 \"Não\"", "22,14 \"foi\"", "1,27 \"possível\""}},
      {"Sem ar", {"22,1 \"Sem ar\""}},
      {"Imagens", {"1,27 \"Imagens\""}},              // too wide beside the glyph
      {"Uma\nduas", {"22,1 \"Uma\"", "22,14 \"duas\""}},  // a line break stays
      {"desconhecidos", {"1,27 \"desconhecidos\""}},  // wider than the control: cut at its edge
  };
  for (const Case& c : cases) {
    image_.Failed(Utf8ToCp1252(c.Text));
    TRecordingDC dc;
    parent_.PaintTo(dc, 0, 0);
    std::vector<std::string> lines;
    for (const std::string& call : dc.Calls())
      if (call.rfind("TextOut ", 0) == 0) lines.push_back(Cp1252ToUtf8(call.substr(8, call.find(" color=") - 8)));
    EXPECT_EQ(lines, c.Lines) << c.Text;
  }
}

TEST_F(DmImage, ReferencePictures) {
  ASSERT_TRUE(dmImageFontsPinned);
  // Loading: the load of a picture that is not there yet.
  image_.SetFileName(folder_ / "late.bmp");
  ExpectLooksLike("dm-image-loading");
  Pump([&] { return !image_.Loading(); });
  for (int i = 0; i < 5; ++i) CheckSynchronize(5);  // the completion step: Loaded with no picture
  ExpectLooksLike("dm-image-error");
  test::ExpectSamplePictures(ImageSamples());  // the sample draws the same failure
  // A stretched 2 x 1 picture, red and blue, fitted into 60 x 40 over the control's colour.
  TMemoryStream bmp(test::OneRowBmp(2, std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8)));
  image_.SetStretch(true);
  image_.SetColor(clSilver);
  image_.LoadFromStream(bmp);
  EXPECT_EQ(image_.ErrorText(), "");
  ExpectLooksLike("dm-image-stretched");
}

TEST_F(DmImage, InsideTheServerNothingLoads) {
  folder_.Put("a.bmp", test::OneRowBmp(7));
  g_in_server = true;
  image_.SetFileName(folder_ / "a.bmp");
  EXPECT_FALSE(image_.Loading());
  for (int i = 0; i < 5; ++i) CheckSynchronize(5);
  EXPECT_FALSE(image_.Picture());
  EXPECT_EQ(image_.ErrorText(), "");
}

TEST_F(DmImage, AnimatedPictureDrawsFramesOnItsSubclassedParent) {
  IntfPtr<TAnimatedImage> animated(new TAnimatedImage);
  image_.SetBounds(3, 4, 20, 20);
  image_.Loaded(IntfPtr<IImage>(animated.get()));
  TCairoDC dc(60, 40);
  parent_.PaintTo(dc, 0, 0);
  parent_.PaintTo(dc, 0, 0);
  EXPECT_EQ(image_.Animation(), 2u);
  parent_.Perform(WM_VSCROLL);
  parent_.DestroyHandle();
  EXPECT_EQ(image_.Animation(), 0u);
  EXPECT_EQ(animated->Calls, (std::vector<std::string>{"DrawFrame 0 3,4,20,20", "DrawFrame 1 3,4,20,20", "Scroll 2",
                                                       "Stop 2"}));
  // The parent's own procedure is back: scrolling tells the picture nothing now.
  parent_.Perform(WM_VSCROLL);
  EXPECT_EQ(animated->Calls.size(), 4u);
}

}  // namespace kuv
