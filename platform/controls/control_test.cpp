#include "platform/controls/control.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/controls/win_control.h"
#include "platform/core/exception.h"
#include "platform/graphics/canvas.h"

namespace kuv {
namespace {

// A form of 200 x 100 at (10, 20) on the screen.
class ControlTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { form.SetBounds(10, 20, 200, 100); }

  template <class T>
  // Bounds as left, top, width, height.
  T* Add(TWinControl& parent, TAlign align, std::array<int32_t, 4> b) {
    T* c = form.Own(std::make_unique<T>());
    c->SetBounds(b[0], b[1], b[2], b[3]);
    c->SetAlign(align);
    c->SetParent(&parent);
    return c;
  }

  TWinControl form;
};

// Counts the font changes it hears of.
class TFontCounting : public TWinControl {
 public:
  int Changes = 0;

 protected:
  void FontChanged() override { ++Changes; }
};

TEST_F(ControlTreeTest, ParentFontFollowsTheParentUntilAFontIsSet) {
  TCanvasFont serif;
  serif.Name = "Liberation Serif";
  serif.Points = 12;
  TCanvasFont bold;
  bold.Bold = true;
  auto* panel = Add<TFontCounting>(form, TAlign::alNone, {0, 0, 100, 50});
  auto* inner = Add<TFontCounting>(*panel, TAlign::alNone, {0, 0, 10, 10});
  EXPECT_TRUE(inner->ParentFont());
  EXPECT_EQ(inner->Changes, 0);  // the default font, as the parent's

  form.SetFont(serif);  // through the panel to the control inside it
  EXPECT_FALSE(form.ParentFont());
  EXPECT_EQ(inner->Font(), serif);
  EXPECT_EQ(inner->Changes, 1);
  form.SetFont(serif);  // no change, no notice
  EXPECT_EQ(inner->Changes, 1);

  inner->SetFont(bold);  // its own font: the parent's changes pass it by
  EXPECT_FALSE(inner->ParentFont());
  TCanvasFont red = serif;
  red.Color = RGB(255, 0, 0);
  form.SetFont(red);
  EXPECT_EQ(panel->Font(), red);
  EXPECT_EQ(inner->Font(), bold);
  inner->SetParentFont(true);
  EXPECT_EQ(inner->Font(), red);
  EXPECT_EQ(inner->Changes, 3);

  TWinControl other;
  inner->SetParent(&other);  // a new parent's font
  EXPECT_EQ(inner->Font(), TCanvasFont());
  inner->SetParent(nullptr);  // none to follow: it keeps what it had
  EXPECT_EQ(inner->Font(), TCanvasFont());
}

TEST_F(ControlTreeTest, AlignedChildrenShareTheClientArea) {
  auto* top = Add<TControl>(form, TAlign::alTop, {0, 0, 50, 10});
  auto* bottom = Add<TControl>(form, TAlign::alBottom, {0, 0, 50, 15});
  auto* left = Add<TControl>(form, TAlign::alLeft, {0, 0, 30, 5});
  auto* right = Add<TControl>(form, TAlign::alRight, {0, 0, 40, 5});
  auto* client = Add<TControl>(form, TAlign::alClient, {0, 0, 1, 1});
  auto* free = Add<TControl>(form, TAlign::alNone, {3, 4, 5, 6});

  EXPECT_EQ(top->BoundsRect(), MakeRect(0, 0, 200, 10));
  EXPECT_EQ(bottom->BoundsRect(), MakeRect(0, 85, 200, 100));
  EXPECT_EQ(left->BoundsRect(), MakeRect(0, 10, 30, 85));
  EXPECT_EQ(right->BoundsRect(), MakeRect(160, 10, 200, 85));
  EXPECT_EQ(client->BoundsRect(), MakeRect(30, 10, 160, 85));
  EXPECT_EQ(free->BoundsRect(), MakeRect(3, 4, 8, 10));

  // Resizing the parent lays the children out again; hiding one gives its strip back.
  form.SetBounds(10, 20, 300, 100);
  EXPECT_EQ(right->BoundsRect(), MakeRect(260, 10, 300, 85));
  top->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), MakeRect(30, 0, 260, 85));
  // Two top strips keep their order of position.
  auto* second = Add<TControl>(form, TAlign::alTop, {0, 50, 10, 7});
  top->SetVisible(true);
  EXPECT_EQ(top->BoundsRect(), MakeRect(0, 0, 300, 10));
  EXPECT_EQ(second->BoundsRect(), MakeRect(0, 10, 300, 17));
}

// A strip hidden by a handler of the resize the align gave another child
// gives its room back at once: the align runs again.
TEST_F(ControlTreeTest, AStripHiddenWhileAligningGivesItsRoomBack) {
  auto* tabs = Add<TControl>(form, TAlign::alTop, {0, 0, 50, 30});
  auto* client = Add<TControl>(form, TAlign::alClient, {0, 0, 1, 1});
  client->OnResize = [tabs](TControl* c) { tabs->SetVisible(c->Width() < 150); };  // tabs only when narrow
  form.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(client->BoundsRect(), MakeRect(0, 30, 100, 100));
  form.SetBounds(0, 0, 300, 100);
  EXPECT_FALSE(tabs->Visible());
  EXPECT_EQ(client->BoundsRect(), MakeRect(0, 0, 300, 100));
}

TEST_F(ControlTreeTest, ChildrenAndScreenCoordinates) {
  auto* panel = Add<TWinControl>(form, TAlign::alNone, {5, 6, 50, 40});
  auto* label = Add<TControl>(*panel, TAlign::alNone, {1, 2, 10, 10});
  EXPECT_EQ(form.ControlCount(), 1);
  EXPECT_EQ(panel->Controls(0), label);
  EXPECT_THROW(panel->Controls(1), Exception);
  EXPECT_EQ(label->Parent(), panel);
  EXPECT_EQ(label->ClientOrigin(), (TPoint{16, 28}));
  EXPECT_EQ(label->ClientToScreen({3, 3}), (TPoint{19, 31}));

  label->SetParent(&form);
  EXPECT_EQ(panel->ControlCount(), 0);
  EXPECT_EQ(form.Controls(1), label);
  label->SetParent(nullptr);
  EXPECT_EQ(form.ControlCount(), 1);
}

TEST_F(ControlTreeTest, FocusFollowsTheTreeAndIsDroppedWithIt) {
  auto* panel = Add<TWinControl>(form, TAlign::alNone, {0, 0, 50, 50});
  auto* edit = Add<TWinControl>(*panel, TAlign::alNone, {0, 0, 10, 10});
  edit->SetFocus();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(form.FocusedControl(), edit);
  EXPECT_FALSE(panel->Focused());

  panel->SetVisible(false);
  EXPECT_EQ(form.FocusedControl(), nullptr);
  EXPECT_THROW(edit->SetFocus(), Exception);
  panel->SetVisible(true);
  edit->SetEnabled(false);
  EXPECT_THROW(edit->SetFocus(), Exception);
  edit->SetEnabled(true);

  edit->SetFocus();
  delete panel;  // the focus must not be left on a freed control
  EXPECT_EQ(form.FocusedControl(), nullptr);
  EXPECT_EQ(form.ControlCount(), 0);
}

}  // namespace
}  // namespace kuv
