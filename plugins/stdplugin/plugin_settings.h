#pragma once
// The plug-in's deployment data, read once from "stdplugin.ini" beside the
// plug-in: in section [FORMS] the form keys of the host application that it
// names (the forms its providers serve and the forms their items open; a
// key the file lacks keeps the sample default), and in section [REPORTS]
// DENIED, the ";"-separated catalogue access keys ("138." + a legacy report
// id) that the report provider leaves out.
#include <string>
#include <vector>

namespace kuv {

struct TPluginSettings {
  // Forms served (patterns of the provider table).
  std::string ReportList = "relatorios.tfrmrelatorios";
  std::string InfoCatalog = "catalogo.tfrmcatalogo";
  std::string EventList = "eventos.tfrmeventos";
  std::string DiscountLimit = "eventos.tfrmlimitesdesconto";
  std::string ProductHistory = "produtos.tfrmhistoricoproduto";
  std::string Production = "producao.tfrmandamento";
  std::string OrderType = "eventos.tfrmtipospedido";
  std::string SalesOrderSettlement = "eventos.tfrmquitarpedidovenda";
  std::string BranchReceipt = "estoque.tfrmrecebimentoentrada";
  std::string WarehouseRule = "coletor.tfrmregraswms";
  // Forms the items open.
  std::string EventRunner = "eventos.tfrmexecutaevento";
  std::string ReportPreview = "relatorios.tfrmvisualizarelatorio";
  std::string DashboardRunner = "mda.tfrmdashboard";
  std::string PortletRunner = "mda.tfrmportal";
  std::string ReportRunner = "mda.tfrmrelatorio";
  std::string WorkflowViewer = "workflow.tfrmvisualizador";

  std::vector<std::string> DeniedCatalogKeys;
};

inline constexpr char kPluginSettingsFile[] = "stdplugin.ini";

// The settings of the ini file at path (defaults where it has none).
TPluginSettings ReadPluginSettings(const std::string& path);
// The process's settings: those of the file beside the plug-in, read on first use.
const TPluginSettings& PluginSettings();

}  // namespace kuv
