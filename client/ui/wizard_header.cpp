/*
 * Registers the wizard header for form streaming and moves its current step, skipping hidden steps
 * and stopping at either end.
 */
#include "client/ui/wizard_header.h"

#include "platform/controls/persistent_classes.h"

namespace kuv {

namespace {

// Forms stream their wizard headers by class name.
const bool wizardHeaderRegistered = [] {
  RegisterClass("TWizardHeader", [] { return std::make_unique<TWizardHeader>(); });
  return true;
}();

}  // namespace

void TWizardHeader::SetStepIndex(int index) {
  stepIndex_ = index;
  Invalidate();
}

void TWizardHeader::MoveStep(int direction) {
  for (int i = stepIndex_ + direction; i >= 0 && i < Steps().Count(); i += direction) {
    TLink* step = Steps().GetLink(i);
    if (!step->Visible()) continue;
    // Set before the click, because CanClickLink accepts the current step alone.
    stepIndex_ = i;
    step->Click();
    Invalidate();
    return;
  }
}

}  // namespace kuv
