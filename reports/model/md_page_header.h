#pragma once
// TMDPageHeader: one level of page headers: a column flow whose height
// follows its content. The page keeps its headers itself and holds one
// reference to each; deleting a header gives that reference up.
#include "reports/model/md_column_flow_layout.h"

namespace kuv::Reports {

class TMDPageHeader : public TMDColumnFlowLayout, public IMDPageHeaderMarker {
 public:
  TMDPageHeader() { SetAutoHeight(true); }
  ~TMDPageHeader() override { Destroying(); }

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return TMDColumnFlowLayout::AddRef(); }
  int32_t Release() override { return TMDColumnFlowLayout::Release(); }

  // The page keeps its headers itself.
  void PageChanged(TMDPageLayout*) override {}
  void Delete() override;
  // A new list with a copy of every item of the header.
  IntfPtr<IMDDataItemList> GetDataContext() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPageHeader");
    TMDColumnFlowLayout::AddClassNames(names);
  }
};

}  // namespace kuv::Reports
