/*
 * Adds legacy reports to the base catalogue's listing. RefreshLegacy fills the category and report
 * lists from a business call, and LoadItems appends the matching ones after the base class has
 * loaded its own. An appended report carries its index in reports_ as Tag, by which
 * LoadItemDetails finds it again, so tags hold only until the next RefreshLegacy.
 */
#include "plugins/stdplugin/qr_md_catalog.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

constexpr char kLegacyKeyPrefix[] = "qr.report:";

}  // namespace

bool CatalogFilterMatches(const std::string& filter, const std::string& text) {
  // Without a "%" find gives npos and substr keeps the whole filter. The part before "%" must
  // equal the text, not just begin it: "Ven%" matches "VEN" but not "Vendas".
  return filter.empty() || AnsiSameText(text, filter.substr(0, filter.find('%')));
}

bool TkuvQRMDOCatalog::CheckAccess(int32_t reportId) {
  return !Access || !Access->IsRestricted("138." + std::to_string(reportId));
}

void TkuvQRMDOCatalog::RefreshLegacy() {
  reports_.clear();
  categories_.clear();
  for (const TSPRow& row : call_("kuvreports.catalog.ListLegacy", {}, {})) {
    const int32_t categoryId = row.Value("CategoryId").ToInt();
    auto category = std::find_if(categories_.begin(), categories_.end(),
                                 [categoryId](const TLegacyCategory& c) { return c.Id == categoryId; });
    // Taking the iterator from insert keeps category valid when the vector reallocates.
    if (category == categories_.end())
      category = categories_.insert(categories_.end(), TLegacyCategory{categoryId, row.Text("CategoryDesc"), false});
    const int32_t id = row.Value("Id").ToInt();
    // The category is already recorded here, but HasReport stays false until one of its reports
    // passes, so a fully restricted category gives no folder.
    if (!CheckAccess(id)) continue;
    category->HasReport = true;
    reports_.push_back({id, row.Text("Name"), row.Text("Desc"), category->Description, row.Text("Library"),
                        row.Text("Module")});
  }
}

void TkuvQRMDOCatalog::LoadItems(const std::string& category, const std::string& key, const std::string& docType,
                                 uint8_t level, bool allLevels, bool categoriesOnly) {
  TkuvMDOCatalog::LoadItems(category, key, docType, level, allLevels, categoriesOnly);
  AppendLegacyItems(category, key, docType, categoriesOnly);
}

void TkuvQRMDOCatalog::AppendLegacyItems(const std::string& category, const std::string& key,
                                         const std::string& docType, bool categoriesOnly) {
  if (categoriesOnly) {
    for (const TLegacyCategory& c : categories_) {
      if (!c.HasReport || !CatalogFilterMatches(category, c.Description)) continue;
      auto& entry = *Items.emplace_back(std::make_unique<Reports::TMDOCatalogItemCont>());
      entry.Item.DocType = "folder";
      entry.Item.Category = c.Description;
    }
    return;
  }
  if (!CatalogFilterMatches(docType, kLegacyReportType)) return;
  for (size_t i = 0; i < reports_.size(); ++i) {
    const TLegacyReport& report = reports_[i];
    const std::string id = std::to_string(report.Id);
    // The key filter is compared with the bare id, "12", not with "qr.report:12".
    if (!CatalogFilterMatches(category, report.Category) || (!key.empty() && key != id)) continue;
    auto& entry = *Items.emplace_back(std::make_unique<Reports::TMDOCatalogItemCont>());
    entry.Item.DocType = kLegacyReportType;
    entry.Item.Name = report.Name;
    entry.Item.Category = report.Category;
    entry.Item.Guid = kLegacyKeyPrefix + id;
    entry.Item.AuxText1 = id;
    entry.Item.AuxText2 = report.Module;
    entry.Tag = static_cast<int32_t>(i);
  }
}

void TkuvQRMDOCatalog::LoadItemDetails(Reports::TMDOCatalogItemCont& item) {
  if (item.Item.DocType != kLegacyReportType || item.DetailsLoaded) return;
  // A tag outside the present list leaves the item without details.
  if (item.Tag < 0 || static_cast<size_t>(item.Tag) >= reports_.size()) return;
  TLegacyReport& report = reports_[static_cast<size_t>(item.Tag)];
  // HelpRead is set even when no row comes back, so a report without help is asked for only once
  // per refresh.
  if (!report.HelpRead) {
    const TSPRows help = call_("kuvreports.catalog.ReadLegacyHelp", {"ReportId"}, {Variant(report.Id)});
    report.Description = help.empty() ? "" : help.front().Text("HelpContent");
    report.HelpRead = true;
  }
  item.Item.Description = report.Description;
  item.DetailsLoaded = true;
}

}  // namespace kuv
