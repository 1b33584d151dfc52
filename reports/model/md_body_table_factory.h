#pragma once
// The factory of nested body tables ("base.bodytable", kind 6, no group).
#include "reports/model/md_page_item_factory.h"

namespace kuv::Reports {

class TMDBodyTableFactory : public TMDPageItemFactory {
 public:
  std::string GetGroupName() const override { return {}; }
  uint8_t GetKind() const override { return 6; }
  std::string GetElementName() const override { return "base.bodytable"; }
  std::string GetCaption() const override;
  // A table of the page control's page, owned by the control, with one row
  // of one cell.
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override;
};

}  // namespace kuv::Reports
