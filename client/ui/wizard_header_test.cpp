// The wizard header: the current step alone is clickable and pressed, the
// step moves skip hidden steps, and forms can stream it.
#include "client/ui/wizard_header.h"

#include <gtest/gtest.h>

#include "platform/controls/persistent_classes.h"

namespace kuv {
namespace {

TEST(WizardHeader, OnlyTheCurrentStepClicksAndIsPressedTheMovesSkipHiddenSteps) {
  TWinControl form;
  form.SetBounds(0, 0, 400, 60);
  TWizardHeader* header = form.Own(std::make_unique<TWizardHeader>());
  header->SetParent(&form);
  std::vector<int> clicked;
  for (int i = 0; i < 4; ++i) {
    TLink* step = header->Steps().Add();
    step->SetCaption("Passo " + std::to_string(i + 1));
    step->OnClick = [&clicked, i](TLink*) { clicked.push_back(i); };
  }
  header->Steps().GetLink(2)->SetVisible(false);

  header->Steps().GetLink(1)->Click();
  EXPECT_TRUE(clicked.empty());
  EXPECT_TRUE(header->IsLinkPressed(header->Steps().GetLink(0)));
  EXPECT_FALSE(header->IsLinkPressed(header->Steps().GetLink(1)));

  header->NextStep();
  header->NextStep();  // past the hidden third step
  EXPECT_EQ(header->StepIndex(), 3);
  header->NextStep();  // none after the last
  EXPECT_EQ(header->StepIndex(), 3);
  header->PriorStep();
  EXPECT_EQ(header->StepIndex(), 1);
  EXPECT_EQ(clicked, (std::vector<int>{1, 3, 1}));
  EXPECT_TRUE(header->IsLinkPressed(header->Steps().GetLink(1)));
}

TEST(WizardHeader, IsRegisteredForStreaming) {
  TComponent owner;
  TComponent* read = ReadComponent("TWizardHeader", owner, [](TComponent&) {});
  EXPECT_NE(dynamic_cast<TWizardHeader*>(read), nullptr);
}

}  // namespace
}  // namespace kuv
