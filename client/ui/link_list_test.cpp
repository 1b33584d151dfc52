// Link bars: layout in rows and tiles, group collapse, the compact bar and
// its popup, group popups, hover, mouse, keys, accelerators, shortcuts and
// the two private messages. A painter with fixed metrics (10 pixels a
// character, 13 high) stands in for the style library.
#include "client/ui/link_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/ui/dm_image.h"
#include "client/ui/link_data.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// Each paint becomes one line in Log: the part, the caption and states if the data is a link's,
// then the rectangle, as in "link Novo hot focused 3,2,47,26". Lines stay in paint order, so a
// test can check what was painted and when.
class TFixedLinkPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  std::vector<std::string> Log;
  void Paint(IControl*, TDeviceContext*, IInterface* data, const TRect& r, const char* part) override {
    std::string line = part;
    if (auto link = Supports<ILinkPainterData>(data)) {
      IntfPtr<IString> text;
      link->GetText(text);
      line += " " + IStringToStr(text.get()) + (link->IsHot() ? " hot" : "") + (link->IsPressed() ? " pressed" : "") +
              (link->IsFocused() ? " focused" : "");
    }
    Log.push_back(line + " " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
                  "," + std::to_string(r.Bottom));
  }
  void Measure(IControl*, TDeviceContext*, IInterface* data, TRect& rect, const char* part) override {
    IntfPtr<ITextControl> text = Supports<ITextControl>(data);
    // For another part, or data without text, rect keeps what the caller put in it.
    if (std::strcmp(part, "link") != 0 || !text) return;
    IntfPtr<IString> caption;
    text->GetText(caption);
    std::string shown = IStringToStr(caption.get());
    // The "&" marks take no room: "&Abrir" has 6 characters, less one mark, and so measures 50.
    rect = {0, 0, int(10 * (shown.size() - std::count(shown.begin(), shown.end(), '&'))), 13};
  }
  bool Query(IControl*, const char*) override { return false; }
};

// The static pointer holds a reference for the whole run, so tests share one painter and one Log.
// A test must clear Log before the paint it looks at. The cast down is valid because the object is
// created right here as a TFixedLinkPainter.
TFixedLinkPainter& FixedPainter() {
  static IntfPtr<IPainter> keep(NewCOMObject<TFixedLinkPainter>());
  return *static_cast<TFixedLinkPainter*>(keep.get());
}

// Its own class name, so that the paint manager caches the fixed painter for it alone.
class TTestLinkList : public TCustomLinkList {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TTestLinkList");
    TCustomLinkList::AddClassNames(names);
  }
};

// The form answers the painter for the controls on it.
class TPainterForm : public TWinControl {
 public:
  // The painter is handed out through its own QueryInterface, so the reference is counted on the
  // painter and not on the form.
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IIDOf<IPainter>()) return FixedPainter().QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

// A loaded picture that notes what is drawn of it.
class TNotedPicture : public test::TTestImage {
 public:
  using TTestImage::TTestImage;
  std::vector<std::string> Calls;
  void Draw(TDeviceContext*, int32_t x, int32_t y) override {
    Calls.push_back("Draw " + std::to_string(x) + "," + std::to_string(y));
  }
  // The source comes first and the target last: "DrawPart 3,0 4x30 at 6,2" takes 4 x 30 pixels
  // from 3,0 of the picture and puts them at 6,2.
  void DrawPart(TDeviceContext*, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) override {
    Calls.push_back("DrawPart " + std::to_string(sx) + "," + std::to_string(sy) + " " + std::to_string(w) + "x" +
                    std::to_string(h) + " at " + std::to_string(dx) + "," + std::to_string(dy));
  }
};

// The form owns both controls and is declared first, because the initialisers of bar and other
// call it. The members are public since the captureless lambdas in EdgeCases reach them through a
// reference.
class LinkBar : public ::testing::Test {
 public:
  TPainterForm form;
  TTestLinkList* bar = form.Own(std::make_unique<TTestLinkList>());
  TWinControl* other = form.Own(std::make_unique<TWinControl>());
  std::vector<std::string> clicks;
  TManualClock clock;

  // EdgeCases runs this again for every row, so each step must bear being repeated on controls
  // that already have a parent and a handle.
  void SetUp() override {
    SetWindowClock(&clock);
    form.SetBounds(0, 0, 400, 200);
    other->SetTabStop(true);
    other->SetParent(&form);
    other->SetBounds(0, 150, 50, 20);
    bar->SetParent(&form);
    bar->SetAlign(TAlign::alTop);
    form.HandleNeeded();
    bar->HandleNeeded();
  }
  // These are globals that outlive the test. The clock is a member of the fixture, so a pointer
  // left behind would dangle, and an open popup holds the mouse capture.
  void TearDown() override {
    Screen() = TScreenInfo();
    SetWindowClock(nullptr);
    SetCaptureControl(nullptr);
  }
  TLink* Add(TCustomLinks& links, const std::string& caption) {
    TLink* link = links.Add();
    link->SetCaption(caption);
    // A click is noted by its display caption, which keeps the "&" mark but not a shortcut prefix:
    // "&Tres" is logged with its mark.
    link->OnClick = [this](TLink* l) { clicks.push_back(l->DisplayCaption()); };
    return link;
  }
  TLink* Add(const std::string& caption) { return Add(bar->Links(), caption); }
  // The links inside get the handler that notes clicks; the group's own link gets none, so a test
  // that wants its click sets OnClick itself.
  TLinkGroup* Group(const std::string& caption, std::initializer_list<const char*> links) {
    TLinkGroup* group = bar->Links().AddGroup();
    group->SetCaption(caption);
    for (const char* c : links) Add(group->Links(), c);
    return group;
  }
  // A link's Rect is in the bar's coordinates, while the mouse helpers take the form's, hence the
  // way through the screen. Call it after the last change to the links, or the point belongs to an
  // old layout.
  TPoint Centre(TLink* link) {
    return form.ScreenToClient(
        bar->ClientToScreen({(link->Rect.Left + link->Rect.Right) / 2, (link->Rect.Top + link->Rect.Bottom) / 2}));
  }
  // Hidden entries are left out. The links of an expanded group are entries too and follow their
  // group; a separator shows as a line that starts with a blank.
  std::vector<std::string> Rects() {
    std::vector<std::string> out;
    for (TLink* l : bar->Entries())
      if (l->Visible())
        out.push_back(l->DisplayCaption() + " " + std::to_string(l->Rect.Left) + "," + std::to_string(l->Rect.Top) +
                      "," + std::to_string(l->Rect.Right) + "," + std::to_string(l->Rect.Bottom));
    return out;
  }
};

TEST_F(LinkBar, LinksSeparatorsAndPicturesLieInOneRow) {
  Add("Novo");
  TLink* open = Add("&Abrir");
  Add("");
  Add("Sair");
  // The pixels are set on the image itself and Changed is called after it. The link then takes 50
  // for its text, 4 for margins and 12 + 4 for the picture, 70 in all, from 50 to 120.
  open->Image().SetPixels(std::make_unique<TCairoDC>(12, 12));
  open->Changed();
  // Margin 2, spacing 3, links margin 2, start at 3; LinksHeight 24 for an
  // aligned bar; a picture adds its width + 4.
  EXPECT_EQ(Rects(), (std::vector<std::string>{"Novo 3,2,47,26", "&Abrir 50,2,120,26", " 123,2,130,26",
                                                "Sair 133,2,177,26"}));
  // The 24 of the links, 2 above them and 4 below make 30.
  EXPECT_EQ(bar->Height(), 24 + 2 + 4);
  EXPECT_EQ(bar->Rows(), 1);
  EXPECT_EQ(bar->LinksHeight(), 24);
}


// The Part's edge cases for bars, one row each.
TEST_F(LinkBar, EdgeCases) {
  // One row of the table: build fills the freshly reset bar, then check looks at the result.
  struct TCase {
    const char* name;
    std::function<void(LinkBar&)> build;
    std::function<void(LinkBar&)> check;
  };
  const TCase cases[] = {
      {"collapse the last group first",
       [](LinkBar& t) {
         t.form.SetBounds(0, 0, 140, 200);  // expanded needs 163, the last group collapsed 133
         t.Group("G1", {"aaaa", "bbbb"});
         t.Group("G2", {"cccc", "dddd"});
       },
       [](LinkBar& t) {
         auto* g1 = static_cast<TLinkGroup*>(t.bar->Links().GetLink(0));
         auto* g2 = static_cast<TLinkGroup*>(t.bar->Links().GetLink(1));
         EXPECT_TRUE(g1->Expanded());
         EXPECT_FALSE(g2->Expanded());
         EXPECT_EQ(t.bar->Rows(), 1);
         // A collapsed group is a plain face of 20 + 4 = 24, while an expanded one shows only 7
         // pixels before its links. With G2 collapsed the row ends at 131, and 2 of margin make
         // 133, which fits in 140.
         EXPECT_EQ(t.Rects(), (std::vector<std::string>{"G1 3,2,10,26", "aaaa 13,2,57,26", "bbbb 60,2,104,26",
                                                       "G2 107,2,131,26"}));
       }},
      {"then the next group",
       [](LinkBar& t) {
         t.form.SetBounds(0, 0, 60, 200);
         t.Group("G1", {"aaaa", "bbbb"});
         t.Group("G2", {"cccc", "dddd"});
       },
       [](LinkBar& t) {
         // Even with G2 collapsed the row would end at 131, far past 60, so G1 collapses as well.
         // The two faces then end at 54 and one row is enough.
         EXPECT_EQ(t.Rects(), (std::vector<std::string>{"G1 3,2,27,26", "G2 30,2,54,26"}));
         EXPECT_EQ(t.bar->Height(), 30);
       }},
      {"two rows when no group is left",
       [](LinkBar& t) {
         t.form.SetBounds(0, 0, 60, 200);
         t.Add("aaaa");
         t.Add("bbbb");
       },
       [](LinkBar& t) {
         EXPECT_EQ(t.bar->Rows(), 2);
         // Side by side the second link would end at 94, beyond the 60 of the form. It starts
         // again at 3, one link height and one spacing further down: 2 + 24 + 3 = 29.
         EXPECT_EQ(t.Rects(), (std::vector<std::string>{"aaaa 3,2,47,26", "bbbb 3,29,47,53"}));
         EXPECT_EQ(t.bar->Height(), 24 + 29 + 4);
       }},
      {"600-pixel screen",
       [](LinkBar& t) {
         // The width is set before the links are added, so the layout that follows already sees
         // the narrow screen. The TearDown at the start of the next row puts it back.
         Screen().Width = 600;
         t.Add("Novo");
         t.Add("Sair");
       },
       [](LinkBar& t) {
         EXPECT_TRUE(t.bar->CompactMode());
         EXPECT_EQ(t.bar->LinkAtPos({10, 5}), &t.bar->CompactLink());
         MouseClick(t.form, {10, 5});
         ASSERT_TRUE(t.bar->PopupOpen());
         EXPECT_EQ(t.bar->PopupBar()->Entries().size(), 2u);
         // The popup is as wide as the bar and stands on its top edge. Opening it counts as no
         // click on a link, so clicks stays empty.
         EXPECT_EQ(t.bar->PopupBar()->Width(), t.bar->Width());
         EXPECT_EQ(t.bar->PopupBar()->Top() + t.bar->PopupBar()->Height(), t.bar->Top());
         EXPECT_TRUE(t.clicks.empty());
       }},
      {"shortcut caption",
       [](LinkBar& t) { t.Add("(Ctrl+N) Novo"); },
       [](LinkBar& t) {
         TLink* link = t.bar->Links().GetLink(0);
         EXPECT_EQ(link->DisplayCaption(), "Novo");
         EXPECT_EQ(link->ShortCutText(), "Ctrl+N");
         // Width is the bare caption: four characters of "Novo", with neither the shortcut text
         // nor the margins.
         EXPECT_EQ(link->Width, 40);
       }},
      {"hidden link",
       [](LinkBar& t) {
         t.Add("&Um");
         t.Add("&Dois")->SetVisible(false);
         t.Add("&Tres");
       },
       [](LinkBar& t) {
         // A hidden link gives up its spacing along with its width: "&Tres" starts at 27 + 3 = 30.
         EXPECT_EQ(t.Rects(), (std::vector<std::string>{"&Um 3,2,27,26", "&Tres 30,2,74,26"}));
         EXPECT_EQ(t.bar->LinkAtPos({35, 10}), t.bar->Links().GetLink(2));
         t.bar->SetFocus();  // the first link
         // Right skips the hidden link and goes from index 0 to index 2. Its accelerator is dead
         // as well: Alt+D clicks nothing, while Alt+T clicks the visible link.
         PressKey(t.form, VK_RIGHT);
         EXPECT_EQ(t.bar->FocusedLink(), t.bar->Links().GetLink(2));
         PressKey(t.form, 'D', ssAlt);
         EXPECT_TRUE(t.clicks.empty());
         PressKey(t.form, 'T', ssAlt);
         EXPECT_EQ(t.clicks, (std::vector<std::string>{"&Tres"}));
       }},
      {"196 x 50 tile",
       [](LinkBar& t) {
         t.bar->SetAlign(TAlign::alNone);
         t.bar->SetBounds(0, 0, 300, 100);
         t.bar->SetList(true);
         t.bar->SetListSmallHorizontal(true);
         t.Add("Lancamentos");  // 11 characters: 110 wide ...
         t.Add("x");
         t.bar->Links().GetLink(0)->SetCaption("Lancamentos12");  // ... 13: 130
         t.bar->Layout(nullptr);
       },
       [](LinkBar& t) {
         TLink* link = t.bar->Links().GetLink(0);
         EXPECT_EQ(link->Width, 130);
         EXPECT_EQ(t.bar->LinksMargin(), 4);
         EXPECT_EQ(t.bar->LinksSpacing(), 4);
         // The text needs only 130 plus margins. The tile is widened to 196, which with the
         // spacing of 4 makes a step of 200.
         EXPECT_EQ(link->Rect.Width(), 196);
         EXPECT_EQ(link->Rect.Height(), 50);
       }},
  };
  // All rows share one bar, so each round undoes the last: links, clicks, focus, alignment, bounds
  // and globals. Focus goes to the other control so that a later SetFocus on the bar enters it
  // anew. SetList and SetListSmallHorizontal are not undone here, which is why the tile row stands
  // last.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    bar->Links().Clear();
    clicks.clear();
    other->SetFocus();
    bar->SetAlign(TAlign::alTop);
    form.SetBounds(0, 0, 400, 200);
    SetUp();
    c.build(*this);
    c.check(*this);
    // The popup shows entries of this row's links, so it is closed before the next round clears
    // them.
    bar->ClosePopup();
  }
}

// Neither the clock nor the message queue moves here: entering another control clears the hot link
// at once, unlike the delay in the next test.
TEST_F(LinkBar, LeavingTheBarClearsTheHotLink) {
  TLink* link = Add("Novo");
  MouseMove(form, Centre(link));
  EXPECT_EQ(bar->HotLink(), link);
  EXPECT_EQ(CurrentCursor(), crHandPoint);
  MouseMove(form, {10, 160});  // onto the other control
  EXPECT_EQ(bar->HotLink(), nullptr);
}

TEST_F(LinkBar, TheHotLinkClearsFiftyMillisecondsAfterItLeftTheStillPointer) {
  TLink* link = Add("Novo");
  TLink* next = Add("Sair");
  MouseMove(form, Centre(next));
  EXPECT_EQ(bar->HotLink(), next);
  // The caption grows to 22 characters and the first link now spans 3 to 227. The pointer still
  // rests at 72, where "Sair" was, but no mouse message comes to tell the bar so.
  link->SetCaption("Um nome bem mais longo");  // the hot link moves away from the pointer
  clock.Advance(49);
  ProcessMessages();
  EXPECT_EQ(bar->HotLink(), next);
  clock.Advance(1);
  ProcessMessages();
  // The link now under the pointer does not become hot by itself; that takes a mouse move.
  EXPECT_EQ(bar->HotLink(), nullptr);
}

// The shortcut's room: its text in the bar's font, and a gap.
int ShortCutRoom(const TCustomLinkList& bar, const std::string& text) {
  // One pixel is enough, as the context only measures text. The bar's font has real metrics here,
  // not the painter's fixed ones, so the tests compute this room instead of writing a number.
  TCairoDC dc(1, 1);
  dc.State().Font = bar.Font();
  return dc.TextExtent(text).X + 4;
}

TEST_F(LinkBar, ShortcutTextsStandInRedBesideTheFace) {
  Add("(Ctrl+N) Novo");
  bar->SetShowtCutColor(clBlack);  // the layout makes it red again
  const int room = ShortCutRoom(*bar, "Ctrl+N");
  struct TCase {
    TShortCutPos pos;
    std::string face;
    int textLeft, textRight;  // the room the text is centred in
  };
  // The link is 44 + room wide from 3 in both cases, and the face keeps its 44. On the left the
  // face starts after the room; on the right it ends at 47 and the room follows. The outer side of
  // the text keeps a margin of 2.
  const TCase cases[] = {
      {TShortCutPos::scpLeft, "link Novo " + std::to_string(3 + room) + ",2," + std::to_string(47 + room) + ",26",
       3 + 2, 3 + room},
      {TShortCutPos::scpRight, "link Novo 3,2,47,26", 47, 47 + room - 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.pos));
    bar->SetShortCutPos(c.pos);
    TLink* link = bar->Links().GetLink(0);
    EXPECT_EQ(link->Rect.Width(), 40 + 2 * 2 + room);
    FixedPainter().Log.clear();
    TRecordingDC dc;
    bar->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
    // The background is logged before the links, so the last line is that of the only link.
    EXPECT_EQ(FixedPainter().Log.back(), c.face);
    std::string text;
    // The fixed painter draws nothing on the context, so a quoted "Ctrl+N" among the calls was
    // written by the bar itself.
    for (const std::string& call : dc.Calls())
      if (call.find("\"Ctrl+N\"") != std::string::npos) text = call;
    const int width = 6 * 6;  // the recording context's metrics
    // rfind from position 0 tests for a prefix: the call must begin with the x that centres the
    // text in its room. The y is left open.
    EXPECT_EQ(text.rfind("TextOut " + std::to_string((c.textLeft + c.textRight - width) / 2) + ",", 0), 0u) << text;
    EXPECT_NE(text.find("color=" + std::to_string(RGB(255, 0, 0))), std::string::npos) << text;
  }
}

TEST_F(LinkBar, ParentFontTakesTheFormsFontAndFollowsIt) {
  Add("Novo");
  TCanvasFont large;
  large.Name = "Liberation Serif";
  large.Points = 20;
  form.SetFont(large);
  EXPECT_EQ(bar->Font(), large);
  EXPECT_GT(bar->LinksHeight(), 24);  // 1.2 x the height of "Ag" in the larger font
  EXPECT_EQ(bar->Height(), bar->LinksHeight() + 6);

  TCanvasFont own;
  own.Bold = true;
  // A font of its own switches ParentFont off, so the form's next change passes the bar by. This
  // font has the default size, which brings the links back to 24.
  bar->SetFont(own);
  form.SetFont(TCanvasFont());
  EXPECT_FALSE(bar->ParentFont());
  EXPECT_EQ(bar->Font(), own);
  EXPECT_EQ(bar->LinksHeight(), 24);
  // Switching it on again takes the form's present font at once, without waiting for the form to
  // change.
  bar->SetParentFont(true);
  EXPECT_EQ(bar->Font(), TCanvasFont());
}

TEST_F(LinkBar, MessageClicksTheEntryAtItsPoint) {
  Add("Novo");
  Add("Sair");
  // The point is in the bar's own coordinates: x 60 lies in "Sair", which spans 50 to 94.
  bar->Perform(CM_CLICKLINKAT, 0, MakeLParam(60, 10));
  bar->Perform(CM_CLICKLINKAT, 0, MakeLParam(200, 10));  // no entry there
  EXPECT_EQ(clicks, (std::vector<std::string>{"Sair"}));
  bar->SetLinksHeight(5);
  // The height of 5 was set by hand; the recount must raise it to at least 11.
  bar->Perform(CM_RECALCLINKSHEIGHT);
  EXPECT_GE(bar->LinksHeight(), 8 + 3);
}

TEST_F(LinkBar, AClickNeedsDownAndUpOnTheSameLink) {
  TLink* a = Add("Novo");
  TLink* b = Add("Sair");
  MouseDown(form, TMouseButton::mbLeft, Centre(a));
  EXPECT_TRUE(bar->Focused());
  EXPECT_EQ(bar->FocusedLink(), a);  // focused by the mouse, not moved to the first
  // Neither link is clicked, not the one pressed nor the one under the pointer at release.
  MouseUp(form, TMouseButton::mbLeft, Centre(b));
  EXPECT_TRUE(clicks.empty());
  MouseClick(form, Centre(b));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Sair"}));
}

TEST_F(LinkBar, KeysWalkTheLinksAndTabLeavesPastTheEnds) {
  Add("Um");
  Add("");
  Add("Dois");
  bar->SetFocus();
  EXPECT_EQ(bar->FocusedLink()->DisplayCaption(), "Um");
  PressKey(form, VK_LEFT);  // no wrap
  EXPECT_EQ(bar->FocusedLink()->DisplayCaption(), "Um");
  // A separator is a stop like a link, so Tab lands on the entry with the empty caption and Down
  // goes on from there.
  PressKey(form, VK_TAB);
  EXPECT_EQ(bar->FocusedLink()->DisplayCaption(), "");
  PressKey(form, VK_DOWN);
  EXPECT_EQ(bar->FocusedLink()->DisplayCaption(), "Dois");
  PressKey(form, VK_RETURN);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Dois"}));
  // At the last entry Tab is not kept by the bar but moves the focus to the next control.
  PressKey(form, VK_TAB);
  EXPECT_TRUE(other->Focused());
  PressKey(form, VK_TAB, ssShift);  // back in, at the last link
  EXPECT_TRUE(bar->Focused());
  EXPECT_EQ(bar->FocusedLink()->DisplayCaption(), "Dois");
  // The handler is set only now, so the earlier departure by Tab is not counted.
  int lost = 0;
  bar->OnLostFocus = [&](TControl*) { ++lost; };
  other->SetFocus();
  EXPECT_EQ(bar->FocusedLink(), nullptr);
  EXPECT_EQ(lost, 1);
}

TEST_F(LinkBar, ShortcutsClickVisibleLinksFromAnywhereOnTheForm) {
  TLink* link = Add("Novo");
  link->SetShortCut(ShortCut('N', ssCtrl));
  // The focus is away from the bar, so the key has to reach the link through the form.
  other->SetFocus();
  PressKey(form, 'N', ssCtrl);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Novo"}));
  link->SetVisible(false);
  PressKey(form, 'N', ssCtrl);
  EXPECT_EQ(clicks.size(), 1u);
  // Delete ends the link's life, and the pointer must not be used after it. The count staying at 1
  // shows that the shortcut went too.
  bar->Links().Delete(0);  // its action goes with it
  PressKey(form, 'N', ssCtrl);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(LinkBar, AGroupOpensItsPopupCentredAboveItsLink) {
  // The form sits 300 down the screen, which leaves room above the bar for the popup.
  form.SetBounds(0, 300, 400, 200);
  bar->SetAlign(TAlign::alNone);  // not aligned: groups stay as they are, closed
  bar->SetBounds(0, 100, 400, 30);
  TLinkGroup* group = Group("Mais", {"Um", "Dois"});
  group->OnClick = [this](TLink*) { clicks.push_back("group"); };
  Add("Fim");
  ASSERT_FALSE(group->Expanded());
  MouseClick(form, Centre(group));
  // A click on a group runs its own handler as well as opening the popup.
  EXPECT_EQ(clicks, (std::vector<std::string>{"group"}));
  ASSERT_TRUE(bar->PopupOpen());
  TCustomLinkList* popup = bar->PopupBar();
  // With the capture the popup also gets presses outside itself. WS_EX_NOACTIVATE keeps a click in
  // it from activating its window, so the form stays active.
  EXPECT_EQ(GetCaptureControl(), popup);
  EXPECT_TRUE(popup->ExStyle() & WS_EX_NOACTIVATE);
  TPoint linkTop = bar->ClientToScreen({group->Rect.Left, group->Rect.Top});
  EXPECT_EQ(popup->Top() + popup->Height(), linkTop.Y);
  // Halving the two widths rounds down, so the centres may differ by one pixel.
  EXPECT_LE(std::abs(popup->Left() + popup->Width() / 2 - (linkTop.X + group->Rect.Width() / 2)), 1);
  ASSERT_EQ(popup->Rows(), 2);  // one link a row
  // A click in the popup clicks its link and closes it.
  TLink* two = group->Links().GetLink(1);
  // While the popup is open, the Rect of a link in the group is in the popup's coordinates. The
  // click is still sent to the form, so the point is turned into the form's coordinates.
  TPoint at = popup->ClientToScreen({two->Rect.Left + 2, two->Rect.Top + 2});
  MouseClick(form, form.ScreenToClient(at));
  EXPECT_EQ(clicks, (std::vector<std::string>{"group", "Dois"}));
  EXPECT_FALSE(bar->PopupOpen());
  // Cancel mode closes it too.
  MouseClick(form, Centre(group));
  ASSERT_TRUE(bar->PopupOpen());
  popup->Perform(WM_CANCELMODE);
  EXPECT_FALSE(bar->PopupOpen());
}

TEST_F(LinkBar, PaintingHandsThePainterEachLinksState) {
  TLink* a = Add("Novo");
  Add("Sair")->SetDown(true);
  Add("");
  MouseMove(form, Centre(a));
  // Entering the bar focuses its first link, so "Novo" is hot from the pointer and focused at the
  // same time.
  bar->SetFocus();
  FixedPainter().Log.clear();
  TRecordingDC dc;
  // The context travels in the first message parameter, and the bar paints on it instead of on its
  // window.
  bar->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  // "Sair" shows as pressed through SetDown alone, without the mouse. The separator never reaches
  // the painter as a link, so there is no line for it.
  EXPECT_EQ(FixedPainter().Log, (std::vector<std::string>{"background 0,0,400,30", "link Novo hot focused 3,2,47,26",
                                                           "link Sair pressed 50,2,94,26"}));
}

TEST_F(LinkBar, ALoadedButtonPictureGivesTheHeightAndIsDrawnInThreeSlicesUnderTheCaption) {
  bar->SetAlign(TAlign::alNone);
  bar->SetBounds(0, 0, 300, 40);
  Add("Novo");
  Add("Sair")->Image().SetPixels(std::make_unique<TCairoDC>(8, 8));  // its own picture instead
  bar->Links().GetLink(1)->Changed();
  bar->SetButtonLeftGap(3);
  bar->SetButtonRightGap(3);
  bar->SetButtonPict("botao.png");
  IntfPtr<TNotedPicture> picture(new TNotedPicture(10, 30));
  // Nothing is read from disk: calling Loaded by hand plays the end of a load. The 30 pixels of
  // the picture's height become the links' height.
  bar->ButtonPictImage()->Loaded(picture);
  EXPECT_EQ(bar->LinksHeight(), 30);
  ProcessMessages();  // the posted recount keeps it: above the text height
  EXPECT_EQ(bar->LinksHeight(), 30);
  TRecordingDC dc;
  FixedPainter().Log.clear();
  bar->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  // "Novo": 40 + 2 x 2 + 3 + 3 = 50 wide at 3; the middle (4 pixels) repeats from 6 to 50.
  ASSERT_EQ(picture->Calls.size(), 13u);
  // The picture's 10 pixels split into 3, 4 and 3. The middle fills 44 pixels in 11 steps, the
  // last at 6 + 10 x 4 = 46, so with the two ends there are 13 calls. "Sair" adds none, as it has
  // its own picture.
  EXPECT_EQ(picture->Calls.front(), "DrawPart 0,0 3x30 at 3,2");
  EXPECT_EQ(picture->Calls[1], "DrawPart 3,0 4x30 at 6,2");
  EXPECT_EQ(picture->Calls[11], "DrawPart 3,0 4x30 at 46,2");
  EXPECT_EQ(picture->Calls.back(), "DrawPart 7,0 3x30 at 50,2");
  EXPECT_EQ(FixedPainter().Log[1], "link Novo 3,2,53,32");
  picture->Calls.clear();
  // As a bullet the picture is drawn once and whole at the link's left edge; the gaps no longer
  // slice it.
  bar->SetButtonStyle(TButtonStyle::bsLeftBullet);
  bar->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  EXPECT_EQ(picture->Calls, (std::vector<std::string>{"Draw 3,2"}));
}

TEST_F(LinkBar, ALoadedAnimationGivesEveryLinkACopyAtItsLeft) {
  Add("Novo");
  Add("Sair");
  bar->SetAnimation("roda.gif");
  IntfPtr<TNotedPicture> picture(new TNotedPicture(16, 20));
  bar->AnimationImage()->Loaded(picture);
  // The left gap takes the animation's width, which keeps the captions clear of it.
  EXPECT_EQ(bar->ButtonLeftGap(), 16);
  // The copies share one picture but are separate controls, each placed at the left edge of its
  // link.
  for (TLink* link : bar->Entries()) {
    ASSERT_NE(link->AnimationImage(), nullptr);
    EXPECT_EQ(link->AnimationImage()->Picture().get(), picture.get());
    EXPECT_EQ(link->AnimationImage()->Left(), link->Rect.Left);
    EXPECT_EQ(link->AnimationImage()->Width(), 16);
  }
  bar->Links().Delete(0);  // its copy goes with it
  EXPECT_EQ(bar->Links().GetLink(0)->Rect.Left, 3);
}

TEST_F(LinkBar, AFreedImageListLeavesTheBarAndItsPlaces) {
  auto images = std::make_unique<TCustomImageList>();
  TCairoDC square(16, 16);
  images->Add(square, {0, 0, 16, 16});
  bar->SetImageList(images.get());
  TLink* link = Add("Novo");
  link->SetImageIndex(0);
  // The plain link is 44 wide; the 16-pixel picture and its gap of 4 add 20.
  EXPECT_EQ(link->Rect.Width(), 44 + 20);
  // The bar does not own the list. When the list goes first, the bar must drop its pointer and lay
  // the links out again without the picture's room.
  images.reset();
  EXPECT_EQ(bar->ImageList(), nullptr);
  EXPECT_EQ(link->Rect.Width(), 44);
}

TEST_F(LinkBar, AnyKeyClosesTheCompactPopup) {
  Screen().Width = 600;
  Add("Novo");
  Add("Sair");
  MouseClick(form, {10, 5});
  ASSERT_TRUE(bar->PopupOpen());
  // The key goes straight to the bar and matches no link: any key shuts the popup, not just those
  // that mean something to it.
  bar->Perform(WM_KEYDOWN, 'X');
  EXPECT_FALSE(bar->PopupOpen());
  MouseClick(form, {10, 5});
  MouseClick(form, {10, 5});  // a second press on the bar toggles it shut
  EXPECT_FALSE(bar->PopupOpen());
}

TEST_F(LinkBar, ListBulletsKeepTheSymbolFontOutsidePixels) {
  bar->SetAlign(TAlign::alNone);
  bar->SetBounds(0, 0, 400, 120);
  bar->SetList(true);
  bar->SetButtonStyle(TButtonStyle::bsLeftBullet);
  Add("Novo");
  Add("Sair");
  TRecordingDC dc;
  bar->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(&dc));
  int bullets = 0;
  // The bullet is the letter "l" in Wingdings. The bar writes it itself, so it appears among the
  // context's calls, once for each link.
  for (const std::string& call : dc.Calls())
    if (call.find("\"l\"") != std::string::npos && call.find("font=Wingdings,8") != std::string::npos) ++bullets;
  EXPECT_EQ(bullets, 2);
  // Tiles of 200 steps: 40 + 2 x 10 = 60 wide becomes 190, 100 high, spacing 10.
  EXPECT_EQ(Rects(), (std::vector<std::string>{"Novo 2,2,192,102", "Sair 202,2,392,102"}));
}

}  // namespace
}  // namespace kuv
