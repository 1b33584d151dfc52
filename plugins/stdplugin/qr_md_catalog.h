#pragma once
// TkuvQRMDOCatalog: the report catalogue with the legacy report folders of
// the reports library added ("kuvreports.catalog.ListLegacy"). A legacy
// report is listed only when the catalogue's access checker (when it has
// one) does not restrict the key "138." + its id. Legacy items are of type
// "qr.report", keyed "qr.report:" + id, their id in AuxText1 and their
// module in AuxText2; in a categories-only listing each category holding a
// listed report is one "folder" item.
#include <string>
#include <vector>

#include "plugins/stdplugin/business_rows.h"
#include "reports/catalog/kuv_md_catalog.h"

namespace kuv {

struct TLegacyReport {
  int32_t Id = 0;
  std::string Name, Description, Category, Library, Module;
  bool HelpRead = false;
};

struct TLegacyCategory {
  int32_t Id = 0;
  std::string Description;
  bool HasReport = false;
};

class TkuvQRMDOCatalog : public Reports::TkuvMDOCatalog {
 public:
  explicit TkuvQRMDOCatalog(TBusinessCall call = &KuvCallRows) : call_(std::move(call)) {}

  // Reloads the legacy report list.
  void RefreshLegacy();
  // Whether the checker lets the legacy report be listed.
  bool CheckAccess(int32_t reportId);

  const std::vector<TLegacyReport>& LegacyReports() const { return reports_; }
  const std::vector<TLegacyCategory>& LegacyCategories() const { return categories_; }

 protected:
  void LoadItems(const std::string& category, const std::string& key, const std::string& docType, uint8_t level,
                 bool allLevels, bool categoriesOnly) override;
  // A legacy report's description is its help text, read once.
  void LoadItemDetails(Reports::TMDOCatalogItemCont& item) override;

  // The legacy entries a listing adds.
  void AppendLegacyItems(const std::string& category, const std::string& key, const std::string& docType,
                         bool categoriesOnly);

 private:
  TBusinessCall call_;
  std::vector<TLegacyReport> reports_;
  std::vector<TLegacyCategory> categories_;
};

// A listing filter matches when empty, or when the text equals (ignoring
// case) the filter's part before its first "%".
bool CatalogFilterMatches(const std::string& filter, const std::string& text);

inline constexpr char kLegacyReportType[] = "qr.report";

}  // namespace kuv
