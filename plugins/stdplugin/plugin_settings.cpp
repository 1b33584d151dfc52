/*
 * Reads the form keys and denied report keys into a settings object that the whole process shares.
 */
#include "plugins/stdplugin/plugin_settings.h"

#include <algorithm>

#include "platform/config/ini_file.h"
#include "platform/os/file_names.h"
#include "server/common/objects/module_class.h"

namespace kuv {

TPluginSettings ReadPluginSettings(const std::string& path) {
  TMemIniFile ini(path);
  TPluginSettings keys;
  // The member's present value goes in as the default, so a key missing from the file leaves it
  // unchanged.
  const auto read = [&ini](const char* name, std::string& value) { value = ini.ReadString("FORMS", name, value); };
  read("REPORT_LIST", keys.ReportList);
  read("INFO_CATALOG", keys.InfoCatalog);
  read("EVENT_LIST", keys.EventList);
  read("DISCOUNT_LIMIT", keys.DiscountLimit);
  read("PRODUCT_HISTORY", keys.ProductHistory);
  read("PRODUCTION", keys.Production);
  read("ORDER_TYPE", keys.OrderType);
  read("SALES_ORDER_SETTLEMENT", keys.SalesOrderSettlement);
  read("BRANCH_RECEIPT", keys.BranchReceipt);
  read("WAREHOUSE_RULE", keys.WarehouseRule);
  read("EVENT_RUNNER", keys.EventRunner);
  read("REPORT_PREVIEW", keys.ReportPreview);
  read("DASHBOARD_RUNNER", keys.DashboardRunner);
  read("PORTLET_RUNNER", keys.PortletRunner);
  read("REPORT_RUNNER", keys.ReportRunner);
  read("WORKFLOW_VIEWER", keys.WorkflowViewer);
  const std::string denied = ini.ReadString("REPORTS", "DENIED", "");
  // Empty pieces are dropped: "138.5;;138.7" gives two keys. After the last piece end is the
  // text's size, so start passes it and the loop stops.
  for (size_t start = 0, end; start <= denied.size(); start = end + 1) {
    end = std::min(denied.find(';', start), denied.size());
    if (end > start) keys.DeniedCatalogKeys.push_back(denied.substr(start, end - start));
  }
  return keys;
}

const TPluginSettings& PluginSettings() {
  // Built on the first call and kept, so later edits of the file show only after the plug-in is
  // loaded again.
  static const TPluginSettings keys = ReadPluginSettings(ExtractFilePath(ModuleFileName()) + kPluginSettingsFile);
  return keys;
}

}  // namespace kuv
