// Link bars: layout in rows and tiles, group collapse, the compact bar and
// its popup, group popups, hover, mouse, keys, accelerators, shortcuts and
// the two private messages. A painter with fixed metrics (10 pixels a
// character, 13 high) stands in for the style library.
#include "client/ui/link_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/ui/link_data.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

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
    if (std::strcmp(part, "link") != 0 || !text) return;
    IntfPtr<IString> caption;
    text->GetText(caption);
    std::string shown = IStringToStr(caption.get());
    rect = {0, 0, int(10 * (shown.size() - std::count(shown.begin(), shown.end(), '&'))), 13};
  }
  bool Query(IControl*, const char*) override { return false; }
};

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
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IIDOf<IPainter>()) return FixedPainter().QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

class LinkBar : public ::testing::Test {
 protected:
  TPainterForm form;
  TTestLinkList* bar = form.Own(std::make_unique<TTestLinkList>());
  TWinControl* other = form.Own(std::make_unique<TWinControl>());
  std::vector<std::string> clicks;
  TManualClock clock;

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
  void TearDown() override {
    Screen() = TScreenInfo();
    SetWindowClock(nullptr);
    SetCaptureControl(nullptr);
  }
  TLink* Add(TCustomLinks& links, const std::string& caption) {
    TLink* link = links.Add();
    link->SetCaption(caption);
    link->OnClick = [this](TLink* l) { clicks.push_back(l->DisplayCaption()); };
    return link;
  }
  TLink* Add(const std::string& caption) { return Add(bar->Links(), caption); }
  TLinkGroup* Group(const std::string& caption, std::initializer_list<const char*> links) {
    TLinkGroup* group = bar->Links().AddGroup();
    group->SetCaption(caption);
    for (const char* c : links) Add(group->Links(), c);
    return group;
  }
  TPoint Centre(TLink* link) {
    return bar->ClientToScreen({(link->Rect.Left + link->Rect.Right) / 2, (link->Rect.Top + link->Rect.Bottom) / 2});
  }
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
  open->Image().SetPixels(std::make_unique<TCairoDC>(12, 12));
  open->Changed();
  // Margin 2, spacing 3, links margin 2, start at 3; LinksHeight 24 for an aligned bar.
  EXPECT_EQ(Rects(), (std::vector<std::string>{"Novo 3,2,47,26", "&Abrir 50,2,120,26", " 123,2,130,26",
                                                "Sair 133,2,177,26"}));
  EXPECT_EQ(bar->Height(), 24 + 2 + 4);
  EXPECT_EQ(bar->Rows(), 1);
  EXPECT_EQ(bar->LinksHeight(), 24);
}

}  // namespace
}  // namespace kuv
