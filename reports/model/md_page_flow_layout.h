#pragma once
// TMDPageFlowLayout: a flow that knows its page, the page control that is
// its parent. It joins the page's data areas when it comes onto a page,
// leaves them when it goes, and selects itself in its page when it takes
// the focus.
#include "reports/model/md_custom_flow_layout.h"
#include "reports/model/md_page_layout.h"

namespace kuv::Reports {

class TMDPageFlowLayout : public TMDCustomFlowLayout {
 public:
  using TMDCustomFlowLayout::TMDCustomFlowLayout;
  ~TMDPageFlowLayout() override;

  void PageChanged(TMDPageLayout* page) override;
  TMDPageLayout* GetPage() override;
  // Clears the body-table cell that holds the flow, when there is one.
  void Delete() override;
  virtual void SelectInPage();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPageFlowLayout");
    TMDCustomFlowLayout::AddClassNames(names);
  }
  void DoEnter() override { SelectInPage(); }
  void ParentChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMDPageTracker page_;
};

}  // namespace kuv::Reports
