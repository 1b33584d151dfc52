/*
 * Turns the report catalogue into access items. FillAccessList builds a fresh catalogue on each
 * call, gives it the deny-list checker made in the constructor and loads it. AddReportItems then
 * lets DescribeEntry choose caption and action by document type, and adds the entries it accepts
 * under a key of their own.
 */
#include "plugins/stdplugin/reports_sp.h"

#include <algorithm>

#include "plugins/stdplugin/name_crc.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/qr_md_catalog.h"
#include "plugins/stdplugin/text_replace.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

namespace {

constexpr TRowItemStyle kReportItem{.Kind = 7, .Flag = 1};
constexpr int kCaptionWhole = 0, kCaptionWords = 1;

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string DashboardCaption(const Reports::TMDOCatalogItem& entry) {
  return entry.Category.empty() ? ExpandMacroCaption(entry.Name, kCaptionWords)
                                : ExpandMacroCaption(entry.Category + "\\" + entry.Name, kCaptionWhole);
}

// Caption and action of an entry; false for entries that give no item.
bool DescribeEntry(const Reports::TMDOCatalogItem& entry, std::string& caption, std::string& action) {
  const TPluginSettings& forms = PluginSettings();
  const std::string guid = "&GUID=" + Quoted(entry.Guid);
  if (entry.DocType == kLegacyReportType) {
    // Category "Vendas", id 12 and name "Mensal" give "Vendas\(12) Mensal" before macro expansion.
    caption = ExpandMacroCaption(entry.Category + "\\(" + entry.AuxText1 + ") " + entry.Name, kCaptionWhole);
    action = "_blank," + forms.ReportPreview + "&ID=" + Quoted(entry.AuxText1);
  } else if (entry.DocType == "mda.dashboard" && !Blank(entry.Name)) {
    caption = DashboardCaption(entry);
    action = "_blank," + forms.DashboardRunner + guid;
  } else if (entry.DocType == "mda.portal") {
    caption = DashboardCaption(entry);
    action = "_blank," + forms.PortletRunner + guid;
  } else if (entry.DocType == "mda.viewlet" || entry.Category.empty() || entry.Name.empty()) {
    // Portals and named dashboards were taken above, so a missing category does not drop them as
    // it does the types that get here.
    return false;
  } else {
    caption = entry.Category + "\\" + entry.Name;
    action = "_blank," + forms.ReportRunner + guid;
  }
  return true;
}

}  // namespace

bool TDeniedCatalogKeys::IsRestricted(const std::string& accessKey) {
  // Whole keys are compared, case included: denying "138.12" leaves "138.120" listed.
  return std::find(keys_.begin(), keys_.end(), accessKey) != keys_.end();
}

TReportsSP::TReportsSP(IInterface* controller) : TBasicSecurityProvider(controller) {
  // With nothing denied no checker is made here, and CheckAccess lets reports through when Access
  // is null.
  if (!PluginSettings().DeniedCatalogKeys.empty())
    Access = std::make_shared<TDeniedCatalogKeys>(PluginSettings().DeniedCatalogKeys);
}

void AddReportItems(TRowListBuilder& items, const std::vector<Reports::TMDOCatalogItem>& entries) {
  for (const Reports::TMDOCatalogItem& entry : entries) {
    std::string caption, action;
    if (!DescribeEntry(entry, caption, action)) continue;
    // This text must stay the same as the prefix the catalogue puts before a legacy id in Guid.
    const bool legacy = entry.Guid.find("qr.report:") != std::string::npos;
    // A legacy report is keyed by its id, other entries by the checksum of their GUID, so renaming
    // a report or moving it to another category keeps its key.
    const std::string id = legacy ? entry.AuxText1 : NameCrcText(entry.Guid);
    items.AddWhole(caption, items.Texts().KeyPrefix + "." + id, action, kReportItem, entry.AuxText2);
  }
}

void TReportsSP::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                                IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  TkuvQRMDOCatalog catalog([this](const std::string& method, const std::vector<std::string>& names,
                                  const std::vector<Variant>& values) { return BusinessCall(method, names, values); });
  // The order matters: RefreshLegacy asks the checker about each report, and the listing draws its
  // legacy items from the list that RefreshLegacy has filled.
  catalog.Access = Access;
  catalog.RefreshLegacy();
  catalog.Refresh("", "", "", 0, true, false);
  std::vector<Reports::TMDOCatalogItem> entries;
  for (const auto& entry : catalog.Items) entries.push_back(entry->Item);
  AddReportItems(items, entries);
  items.Take(list);
}

}  // namespace kuv
