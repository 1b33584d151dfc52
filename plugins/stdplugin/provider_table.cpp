/*
 * Ties each form name to a class id and to the creator of the provider that serves it. Apart from
 * the data-edit names, the forms come from the plug-in settings, which are read here if nothing
 * has asked for them before. A provider type may stand under several forms.
 */
#include "plugins/stdplugin/provider_table.h"

#include "platform/text/ansi_case.h"
#include "plugins/stdplugin/data_edit_sp.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/reports_sp.h"
#include "plugins/stdplugin/sp_factory.h"
#include "plugins/stdplugin/transaction_providers.h"
#include "server/common/security/default_data_form.h"

namespace kuv {

void RegisterStandardProviders() {
  const TPluginSettings& forms = PluginSettings();
  RegisterSecurityProvider(CLASS_DataEditSP, DefaultDataFormName(), &COMClassOf<TDataEditSP>);
  // The comparison ignores case, so the data-edit provider is not registered twice under one name.
  if (!AnsiSameText(DefaultDataFormName(), "standard.tdataedit"))
    RegisterSecurityProvider(CLASS_DataEditSP, "standard.tdataedit", &COMClassOf<TDataEditSP>);
  RegisterSecurityProvider(CLASS_ReportsSP, forms.ReportList, &COMClassOf<TReportsSP>);
  RegisterSecurityProvider(CLASS_ReportsSP, forms.InfoCatalog, &COMClassOf<TReportsSP>);
  RegisterSecurityProvider(CLASS_EventosSP, forms.EventList, &COMClassOf<TEventosSP>);
  RegisterSecurityProvider(CLASS_LimDescSP, forms.DiscountLimit, &COMClassOf<TLimDescSP>);
  RegisterSecurityProvider(CLASS_HProdutoSP, forms.ProductHistory, &COMClassOf<THProdutoSP>);
  RegisterSecurityProvider(CLASS_AndamentoSP, forms.Production, &COMClassOf<TAndamentoSP>);
  RegisterSecurityProvider(CLASS_TipoPedido, forms.OrderType, &COMClassOf<TTipoPedido>);
  // Shares its class id with the order-type form but creates another type, so the form name, not
  // the id, tells the two apart.
  RegisterSecurityProvider(CLASS_TipoPedido, forms.SalesOrderSettlement, &COMClassOf<TPedidoVendaQuitar>);
  RegisterSecurityProvider(CLASS_FiliaisRecebimentoEntrada, forms.BranchReceipt,
                           &COMClassOf<TFiliaisRecebimentoEntrada>);
  RegisterSecurityProvider(CLASS_RegraSP, forms.WarehouseRule, &COMClassOf<TRegraSP>);
}

}  // namespace kuv
