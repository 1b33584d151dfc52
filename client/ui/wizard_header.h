#pragma once
// TWizardHeader: a link bar showing the steps of a wizard. One step is the
// current one: only it can be clicked, and it is drawn pressed. NextStep and
// PriorStep move to the nearest visible step and click it.
#include "client/ui/link_list.h"

namespace kuv {

class TWizardHeader : public TCustomLinkList {
 public:
  TLinks& Steps() { return Links(); }
  int StepIndex() const { return stepIndex_; }
  // Repaints.
  void SetStepIndex(int index);
  void NextStep() { MoveStep(+1); }
  void PriorStep() { MoveStep(-1); }

  bool CanClickLink(TLink* link) override { return IsCurrentStep(link); }
  bool IsLinkPressed(TLink* link) override { return IsCurrentStep(link); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TWizardHeader");
    TCustomLinkList::AddClassNames(names);
  }

 private:
  bool IsCurrentStep(const TLink* link) { return &link->Collection() == &Links() && link->Index() == stepIndex_; }
  void MoveStep(int direction);

  int stepIndex_ = 0;
};

}  // namespace kuv
