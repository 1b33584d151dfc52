#pragma once
// The factory of chart items ("base.graph", kind 2, group "mda.report").
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports {

class TMDGraphFactory : public TMDPageItemFactory {
 public:
  std::string GetGroupName() const override { return "mda.report"; }
  uint8_t GetKind() const override { return ikChart; }
  std::string GetElementName() const override { return "base.graph"; }
  std::string GetCaption() const override;
  // A chart owned by the page and, when the page is a control, in it.
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override;
};

}  // namespace kuv::Reports
