#pragma once
// TMDODashHeaderPanel: the band at the top of a dashboard that holds the
// prompt frame and the header item. Asked for an interface it does not
// implement itself, it answers with its first child that does (children in
// their order; none: its own answer again), so the dashboard reaches the
// header item through it. Items inside it therefore start their context
// walks above it: it would answer with their own context.
#include "client/ui/dm_panel.h"

namespace kuv::Reports {

class TMDODashHeaderPanel : public TdmPanel {
 public:
  bool GetInterface(const TGUID& iid, void** obj) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashHeaderPanel");
    TdmPanel::AddClassNames(names);
  }
};

}  // namespace kuv::Reports
