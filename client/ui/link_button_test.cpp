/*
 * Drives two link buttons on a shown form with key presses and checks which handlers run, the
 * form's modal result and the focus. It also checks the link's size and the creation of bars by
 * class name.
 */
#include "client/ui/link_button.h"

#include <gtest/gtest.h>

#include "platform/controls/form.h"
#include "platform/controls/input_events.h"
#include "platform/controls/persistent_classes.h"

namespace kuv {
namespace {

// A form with an edit, a default OK button (result 1) and a cancel button (result 2), stacked at
// tops 0, 30 and 60. Each click adds its button's name to clicks.
struct LinkButton : ::testing::Test {
  TForm form;
  TLinkButton* ok = form.Own(std::make_unique<TLinkButton>());
  TLinkButton* cancel = form.Own(std::make_unique<TLinkButton>());
  TWinControl* edit = form.Own(std::make_unique<TWinControl>());
  std::vector<std::string> clicks;

  void SetUp() override {
    form.SetBounds(0, 0, 300, 200);
    edit->SetTabStop(true);
    int top = 0;
    for (TWinControl* c : std::initializer_list<TWinControl*>{edit, ok, cancel}) {
      c->SetParent(&form);
      c->SetBounds(0, top, 80, 25);
      top += 30;
    }
    ok->SetCaption("&OK");
    ok->SetDefault(true);
    ok->SetModalResult(1);
    ok->OnClick = [this](TControl*) { clicks.push_back("ok"); };
    cancel->SetCaption("Cancelar");
    cancel->SetCancel(true);
    cancel->SetModalResult(2);
    cancel->OnClick = [this](TControl*) { clicks.push_back("cancel"); };
    form.Show();
    // The focus starts outside both buttons, so Enter and Escape can reach them only through
    // Default and Cancel.
    edit->SetFocus();
  }
};

TEST_F(LinkButton, EnterClicksTheDefaultButtonWhileAnotherControlHasTheFocus) {
  PressKey(form, VK_RETURN);
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(form.ModalResult(), 1);
  // The key press moves the focus to the button before clicking it.
  EXPECT_TRUE(ok->Focused());
  PressKey(form, VK_RETURN);  // focused now: one click, not two
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok"}));
  PressKey(form, VK_ESCAPE);
  EXPECT_EQ(clicks.back(), "cancel");
  EXPECT_EQ(form.ModalResult(), 2);
}

TEST_F(LinkButton, ShiftKeysOrNoDefaultLeaveTheButtonsAlone) {
  // Enter with Shift is ignored even though ok is still the default button; the next press has no
  // shift keys but no default button either.
  PressKey(form, VK_RETURN, ssShift);
  ok->SetDefault(false);
  PressKey(form, VK_RETURN);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(form.ModalResult(), 0);
  // OnClick still runs with a result of 0; only the form's result is left alone.
  cancel->SetModalResult(0);  // no result: the form keeps its own
  PressKey(form, VK_ESCAPE);
  EXPECT_EQ(clicks, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(form.ModalResult(), 0);
}

TEST_F(LinkButton, TheLinkIsAsHighAsTheButtonAndIsTheWholeButton) {
  // The height goes from 25 to 40, and the resize has to carry it over to the link.
  ok->SetBounds(0, 30, 80, 40);
  EXPECT_EQ(ok->LinksHeight(), 40);
  EXPECT_TRUE(ok->SingleLinkMode());
  EXPECT_EQ(ok->Links().GetLink(0)->Rect.Width(), 80);  // the client width in single-link mode
  PressKey(form, 'O', ssAlt);  // its accelerator
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
}

TEST_F(LinkButton, BarsAndButtonsStreamByClassNameAndLayOutOnceLoaded) {
  // The callback runs while the component is loading. Links added there are kept, but their
  // entries and widths exist only once ReadComponent has returned.
  auto* read = static_cast<TLinkList*>(ReadComponent("TLinkList", form, [&](TComponent& c) {
    auto& bar = static_cast<TLinkList&>(c);
    bar.SetParent(&form);
    bar.Links().Add()->SetCaption("Novo");
    EXPECT_TRUE(bar.Entries().empty());  // nothing is laid out while loading
  }));
  EXPECT_EQ(read->Entries().size(), 1u);
  EXPECT_GT(read->Links().GetLink(0)->Width, 0);
  // The cast proves that the registered name creates the button class itself, not just a bar.
  EXPECT_NE(dynamic_cast<TLinkButton*>(ReadComponent("TLinkButton", form, nullptr)), nullptr);
}

}  // namespace
}  // namespace kuv
