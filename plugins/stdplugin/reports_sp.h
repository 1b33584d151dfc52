#pragma once
// TReportsSP: the reports and dashboards of the report catalogue, legacy
// folders included, one item per entry in the catalogue's order:
//
//   | type                        | caption                          | opens with            |
//   |-----------------------------|----------------------------------|-----------------------|
//   | qr.report                   | category\(id) name, macros       | report preview &ID    |
//   | mda.dashboard (name set)    | category\name, macros            | dashboard runner &GUID|
//   | mda.portal                  | as a dashboard                   | portlet runner &GUID  |
//   | mda.viewlet                 | skipped                          |                       |
//   | other, category and name    | category\name                    | report runner &GUID   |
//
// Keys: the key prefix, ".", and the legacy id or the NameCrc of the entry's
// key; kind 7, flag 1, parent key the entry's module.
#include <memory>
#include <vector>

#include "plugins/stdplugin/basic_security_provider.h"
#include "plugins/stdplugin/row_list_builder.h"
#include "reports/catalog/catalog_access.h"
#include "reports/catalog/md_catalog_item.h"

namespace kuv {

inline const TGUID CLASS_ReportsSP{0x222A290A, 0x10D8, 0x4AE3, {0xB8, 0xA2, 0x74, 0xA9, 0xAA, 0xCE, 0x58, 0x9C}};

class TReportsSP : public TBasicSecurityProvider {
 public:
  explicit TReportsSP(IInterface* controller = nullptr);
  void FillAccessList(ISPContext* context, const char* command, int32_t& counter, IString* caption,
                      const char* parentKey, IAccessList** list) override;

  // The catalogue's access checker; from the plug-in's settings unless set.
  std::shared_ptr<Reports::ICatalogAccessRights> Access;
};

// A checker that restricts the listed access keys (to no identity).
class TDeniedCatalogKeys : public Reports::ICatalogAccessRights {
 public:
  explicit TDeniedCatalogKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  bool IsRestricted(const std::string& accessKey) override;
  std::pair<std::string, std::string> CurrentIdentity() override { return {}; }

 private:
  std::vector<std::string> keys_;
};

// The items of catalogue entries, in their order.
void AddReportItems(TRowListBuilder& items, const std::vector<Reports::TMDOCatalogItem>& entries);

}  // namespace kuv
