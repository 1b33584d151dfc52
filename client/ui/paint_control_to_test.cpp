/*
 * Checks pictures by their pixels: a small window tree in distinct colours is painted into a
 * memory surface, and single pixels tell which window or frame ended up there. The second test
 * compares the recorded path of a rounded rectangle with its exact text and then looks at painted
 * pixels.
 */
#include "client/ui/paint_control_to.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/ui/round_rect_path.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

constexpr TColor kGrey = RGB(128, 128, 128), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A window that draws a black one-pixel frame as its non-client part.
class TFramedWindow : public TWinControl {
 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg != WM_NCPAINT) return TWinControl::WndProc(message);
    auto& dc = *reinterpret_cast<TDeviceContext*>(message.WParam);
    dc.State().Pen.Color = clBlack;
    // A clear brush leaves the client painted earlier visible inside the frame.
    dc.State().Brush.Clear = true;
    dc.Rectangle({0, 0, Width(), Height()});
  }
};

class TPageAnswer : public TInterfacedObject, public IFramePage {
 public:
  explicit TPageAnswer(bool laidOut) : laidOut_(laidOut) {}
  KUV_INTERFACED(TPageAnswer, IFramePage)
  bool IsLaidOut() override { return laidOut_; }

 private:
  bool laidOut_;
};

// A page of a method frame, laid out or not.
class TPage : public TWinControl {
 public:
  bool LaidOut = false;
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid != IIDOf<IFramePage>()) return TWinControl::GetInterface(iid, obj);
    // A new answer for each question, with LaidOut as it is at that moment, so the second picture
    // sees the changed flag.
    IntfPtr<IFramePage> page(new TPageAnswer(LaidOut));
    // This reference is the caller's; without it the object would go when the local pointer does.
    page->AddRef();
    *obj = page.get();
    return true;
  }
};

template <class T>
T* Add(TWinControl& parent, TColor color, TRect place) {
  // The parent owns the child as well as showing it. The place is given by its edges: {2, 2, 12,
  // 12} makes a window 10 by 10.
  T* c = parent.Own(std::make_unique<T>());
  c->SetColor(color);
  c->SetBounds(place.Left, place.Top, place.Width(), place.Height());
  c->SetParent(&parent);
  return c;
}

TEST(PaintControlToTest, PaintsFramesAndChildWindowsLeavingOutHiddenOnesAndPagesNotLaidOut) {
  TFramedWindow root;
  root.SetColor(kGrey);
  // The offset of 100 must not show in the picture, as the root is drawn at the surface's origin.
  root.SetBounds(100, 100, 40, 30);
  Add<TFramedWindow>(root, kRed, {2, 2, 12, 12});
  auto* page = Add<TPage>(root, kBlue, {20, 2, 30, 12});
  Add<TWinControl>(root, kBlue, {2, 20, 12, 28})->SetVisible(false);
  Add<TWinControl>(*page, kRed, {1, 1, 5, 5});

  TCairoDC dc(40, 30);
  PaintControlTo(root, dc, false, false);
  EXPECT_EQ(dc.GetPixel(0, 0), kGrey);   // no root frame
  EXPECT_EQ(dc.GetPixel(2, 2), clBlack);  // the child's frame
  EXPECT_EQ(dc.GetPixel(5, 5), kRed);
  EXPECT_EQ(dc.GetPixel(22, 4), kGrey);  // the page and its child are left out
  EXPECT_EQ(dc.GetPixel(5, 25), kGrey);  // hidden
  EXPECT_EQ(root.ControlState() & csPaintCopy, 0u);

  page->LaidOut = true;
  TCairoDC framed(40, 30);
  PaintControlTo(root, framed, true, true);
  EXPECT_EQ(framed.GetPixel(0, 0), clBlack);   // the root frame
  // The surface starts white, so white here means that nothing painted the root's client.
  EXPECT_EQ(framed.GetPixel(15, 15), clWhite);  // no root client
  // The page starts at 20,2 and its child covers 1 to 5 inside it, which is 21 to 25 across and 3
  // to 7 down: 22,4 lies in the child, and 25,8 below shows the page itself.
  EXPECT_EQ(framed.GetPixel(22, 4), kRed);
  EXPECT_EQ(framed.GetPixel(25, 8), kBlue);
}

TEST(RoundRectPathTest, TraceTheTopEdgeThenFourQuarterArcs) {
  TRecordingDC dc;
  // The rectangle is given as left, top, width and height, so it ends at 110 and 60. Radius 8 puts
  // the arc centres at 18 and 102 across and at 28 and 52 down.
  FillRoundRectPath(dc, {clBlack, 255}, {10, 20, 100, 40}, 8);
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_EQ(dc.Calls()[0].substr(0, dc.Calls()[0].find(" brush")),
            "FillPath M 18,20 L 94,20 A 102,28 r=8 -270-90 A 102,52 r=8 0-90 A 18,52 r=8 -90-90 A 18,28 r=8 -180-90 Z");

  TCairoDC pixels(130, 70);
  DrawRoundRectPath(pixels, clBlack, 255, 1, {10, 20, 100, 40}, 8);
  FillRoundRectPath(pixels, {kRed, 255}, {10, 20, 100, 40}, 8);
  EXPECT_EQ(pixels.GetPixel(60, 40), kRed);
  EXPECT_EQ(pixels.GetPixel(10, 20), clWhite);  // the corner is cut off
  EXPECT_EQ(pixels.GetPixel(109, 59), clWhite);
}

}  // namespace
}  // namespace kuv
