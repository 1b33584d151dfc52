/*
 * Checks how painters are found, cached and drawn, using real controls and a DC that records its
 * calls as text. Each test builds its own manager or painter, so no cache entry passes from one
 * test to another. Containers are declared before the controls placed in them, and the expected
 * painter is compared by pointer, which shows which object answered and not just that one did.
 */
#include "client/ui/paint_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/ui/plain_painter.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/recording_dc.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {
namespace {

class TSampleControl : public TControl {
 protected:
  // Puts the most derived name first and the inherited names after it, so the list runs from the
  // special class to the general one.
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSampleControl");
    TControl::AddClassNames(names);
  }
};

// A container that paints everything inside it with its own painter.
class TPaintingBox : public TWinControl {
 public:
  IntfPtr<IPainter> Painter{NewCOMObject<TSimplePainter>()};
  // With Painter reset, the request falls through to the base class, which lets a test take the
  // painter away while the box lives on.
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IIDOf<IPainter>() && Painter) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

TEST(PaintManagerTest, StyleLibraryName) {
  namespace fs = std::filesystem;
  std::string folder = ::testing::TempDir() + "paint_manager_test/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // An empty folder gives the full path, while a file that is found gives the bare name, as the
  // next checks show.
  EXPECT_EQ(StyleLibraryName(folder), folder + "metro.stl");
  std::ofstream(folder + "office.stl").put('x');
  std::ofstream(folder + "notes.txt").put('x');
  EXPECT_EQ(StyleLibraryName(folder), "office.stl");
  std::ofstream(folder + "metro.stl").put('x');
  // office.stl is still there, so this proves that metro.stl wins by preference and not by being
  // alone.
  EXPECT_EQ(StyleLibraryName(folder), "metro.stl");
  EXPECT_EQ(TPaintManager(folder).LibraryName(), "metro.stl");
  fs::remove_all(folder);
}

TEST(PaintManagerTest, FirstAnswerForAClassServesEveryLaterControl) {
  TPaintManager manager(::testing::TempDir());
  TPaintingBox first, second;
  TSampleControl inFirst, inSecond;
  inFirst.SetParent(&first);
  inSecond.SetParent(&second);
  IntfPtr<IPainter> painter = manager.GetControlPainter(&inFirst);
  EXPECT_EQ(painter.get(), first.Painter.get());
  // inSecond sits in a box with a painter of its own, yet gets the first box's: the class name is
  // the cache key, not the container.
  EXPECT_EQ(manager.GetControlPainter(&inSecond).get(), first.Painter.get());
  // A painter that has gone answers no painter; the entry stays.
  painter.reset();
  first.Painter.reset();
  // The second box could still answer, but the dead cache entry is found first and ends the
  // search.
  EXPECT_FALSE(manager.GetControlPainter(&inSecond));
}

TEST(PaintManagerTest, WithoutPaintingContainersTheLibrarysPlainPainterAnswersEveryName) {
  TPaintManager manager(::testing::TempDir());
  TWinControl plain;
  TSampleControl control;
  control.SetParent(&plain);
  IntfPtr<IPainter> painter = manager.GetPainter(&control, {}, "AnyName");
  ASSERT_TRUE(painter);
  EXPECT_NE(dynamic_cast<TPlainPainter*>(painter.get()), nullptr);
  EXPECT_EQ(manager.FindPainterByName("Other").get(), painter.get());  // the library's one painter
  EXPECT_FALSE(painter->Query(ControlInterface(&control).get(), "istranslucent"));
  EXPECT_TRUE(manager.CreatePainterImage());
}

TEST(PaintManagerTest, TheOutliningPainterDrawsADottedRectangleAndMeasuresNothing) {
  TSampleControl control;
  IntfPtr<IPainter> painter(NewCOMObject<TSimplePainter>());
  TRecordingDC dc;
  dc.State().Brush.Color = clBlack;
  IntfPtr<IControl> self = ControlInterface(&control);
  painter->Paint(self.get(), &dc, nullptr, {0, 0, 10, 5}, "background");
  // A border is outlined only: it comes over what the control drew inside.
  painter->Paint(self.get(), &dc, nullptr, {0, 0, 10, 5}, "border");
  // The black brush set above does not show in the trace: the painter picks its own fill for the
  // background and a clear brush for the border.
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"Rectangle 0,0,10,5 brush=16777215 pen=0,1,dot",
                                                  "Rectangle 0,0,10,5 brush=clear pen=0,1,dot"}));
  // The clear brush used for the border must not leak into what the caller draws next.
  EXPECT_FALSE(dc.State().Brush.Clear);
  TRect measured{};
  painter->Measure(self.get(), nullptr, nullptr, measured, "button");
  EXPECT_EQ(measured, TRect{});
}

TEST(PaintManagerTest, FindInParentsWalksUpFromTheParent) {
  TPaintingBox outer;
  TWinControl inner;
  TSampleControl control;
  inner.SetParent(&outer);
  control.SetParent(&inner);
  IntfPtr<IControl> self = ControlInterface(&control), owner;
  IntfPtr<IPainter> painter;
  ASSERT_TRUE(FindInParents(self.get(), IIDOf<IPainter>(), reinterpret_cast<void**>(painter.Receive()), owner));
  EXPECT_EQ(painter.get(), outer.Painter.get());
  IntfPtr<IControl> outerParent;
  owner->GetParent(outerParent);
  // The inner box is passed over because it answers no painter.
  EXPECT_FALSE(outerParent);  // the owner is the outermost box
  IntfPtr<IControl> top = ControlInterface(&outer), none;
  // The search starts at the parent, so a box without one finds nothing, although it has a painter
  // itself.
  EXPECT_FALSE(FindInParents(top.get(), IIDOf<IPainter>(), reinterpret_cast<void**>(painter.Receive()), none));
}

}  // namespace
}  // namespace kuv
