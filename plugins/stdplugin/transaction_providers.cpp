/*
 * Fills access lists from business data, one provider per kind of form. The providers follow one
 * path: build a TRowListBuilder for the request, fetch rows (THProdutoSP uses fixed page names
 * instead), add an item per row, and call Take last. Because the list is written only at the end,
 * an exception from a business call leaves the caller's list pointer untouched.
 */
#include "plugins/stdplugin/transaction_providers.h"

#include "platform/text/cp1252.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/proper_case.h"
#include "plugins/stdplugin/row_list_builder.h"
#include "plugins/stdplugin/text_replace.h"

namespace kuv {

namespace {

constexpr uint8_t kTargetNone = 2;
// kListed and kPlain differ only in Kind. A provider that needs a flag, a grant or another target
// class spells out its own style.
constexpr TRowItemStyle kListed{.Kind = 3, .TargetClass = kTargetNone};
constexpr TRowItemStyle kPlain{.Kind = 0, .TargetClass = kTargetNone};

constexpr char kOrderTypes[] = "quillomar.TIPOS_PEDIDO.Lista";

}  // namespace

// Returns the single character that follows the name and one skipped character, such as an opening
// quote: MOSTRAR="A" has the name at 0 and its 8 characters, so position 9 gives A. MOSTRAR= is
// tried first and wins wherever it stands; if the text ends before its value, the result is empty
// and TIPO_EVENTO= is not tried. The search is case-sensitive.
std::string EventTypeOf(const std::string& parameters) {
  for (const char* name : {"MOSTRAR=", "TIPO_EVENTO="}) {
    const size_t at = parameters.find(name);
    if (at == std::string::npos) continue;
    const size_t type = at + std::char_traits<char>::length(name) + 1;
    return type < parameters.size() ? parameters.substr(type, 1) : "";
  }
  return "";
}

void TEventosSP::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                                IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  // The type comes from the launch parameters the builder has already read; when they name none,
  // the call is made with an empty type.
  const TSPRows rows =
      BusinessCall("quillomar.eventos.ListaEventosPorTipo", {"TIPO"}, {Variant(EventTypeOf(items.Texts().Parameters))});
  // The event number serves as both key and argument: event 12 gets the key prefix, "." and 12,
  // and an action ending in &EVENT="12". TargetClass stays 0 here, unlike in the other providers.
  for (const TSPRow& row : rows)
    items.Add(row.Text("codigo") + " - " + row.Text("descricao"), row.Decimal("evento"),
              "_blank," + PluginSettings().EventRunner + "&EVENT=" + Quoted(row.Decimal("evento")), {.Kind = 3});
  items.Take(list);
}

void TAndamentoSP::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                                  IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  // Makes one further call per cycle to fetch its phases. A cycle without phases adds no item,
  // since items are made from phases alone.
  for (const TSPRow& cycle : BusinessCall("quillomar.ciclos.Lista", {}, {Variant(0)})) {
    const std::string id = cycle.Decimal("ciclo");
    const TSPRows phases =
        BusinessCall("quillomar.fases.lista", {"ciclo", "ordem", "finalizar"}, {Variant(id), Variant(0), Variant(false)});
    // The trailing backslash makes the cycle a caption level above its phases. The key joins both
    // numbers, so phase 2 of cycle 7 ends in 7.2 and cannot collide with phase 2 of another cycle.
    const std::string cycleCaption = cycle.Text("cod_ciclo") + " - " + cycle.Text("descricao") + "\\";
    for (const TSPRow& phase : phases)
      items.Add(cycleCaption + phase.Text("cod_fase") + " - " + phase.Text("descricao"), id + "." + phase.Decimal("fase"),
                "", kPlain);
  }
  items.Take(list);
}

void TLimDescSP::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                                IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  for (const TSPRow& row : BusinessCall("quillomar.limites_desconto.Lista"))
    items.Add(row.Text("descricao") + " - " + row.Text("limite") + "%", row.Decimal("limite_desconto"), "", kListed);
  items.Take(list);
}

void THProdutoSP::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                                 IAccessList** list) {
  // An item's key is its position here, from 0 for Detalhes to 5 for Custos. Inserting or
  // reordering names would move existing keys to other pages; new ones belong at the end. The _w
  // literal supplies the accented name in Windows-1252.
  static const std::string pages[] = {"Detalhes", "Pedidos", "Estoque", "Fornecedores", std::string("Preços"_w), "Custos"};
  TRowListBuilder items(context, counter, parentKey);
  for (size_t i = 0; i < std::size(pages); ++i) items.Add(pages[i], std::to_string(i), "", kPlain);
  items.Take(list);
}

void TTipoPedido::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                                 IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  for (const TSPRow& row : BusinessCall(kOrderTypes)) items.Add(row.Text("descricao"), row.Decimal("tipo_pedido"), "", kListed);
  items.Take(list);
}

void TPedidoVendaQuitar::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*,
                                        const char* parentKey, IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  // Lists the same rows with the same ids as TTipoPedido, but with Kind 0 and Granted set to 1.
  for (const TSPRow& row : BusinessCall(kOrderTypes))
    items.Add(row.Text("descricao"), row.Decimal("tipo_pedido"), "", {.Kind = 0, .Granted = 1, .TargetClass = kTargetNone});
  items.Take(list);
}

void TFiliaisRecebimentoEntrada::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*,
                                                const char* parentKey, IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  for (const TSPRow& row : BusinessCall("QUILLOMAR.FILIAIS.LISTA_SIMPLES"))
    items.Add(row.Text("cod_filial") + " - " + row.Text("nome"), row.Decimal("filial"), "", kListed);
  items.Take(list);
}

void TRegraSP::FillAccessList(ISPContext* context, const char*, int32_t& counter, IString*, const char* parentKey,
                              IAccessList** list) {
  TRowListBuilder items(context, counter, parentKey);
  // The rule number is used twice, as the key's id and as the whole action text. Only the
  // description goes through ProperCase; the code keeps its letter case.
  for (const TSPRow& row : BusinessCall("QUILLOMAR.REGRAS_WMS.LISTAR"))
    items.Add(row.Text("COD_REGRA_WMS") + " - " + ProperCase(row.Text("DESCRICAO")), row.Decimal("REGRA_WMS"),
              row.Decimal("REGRA_WMS"), {.Kind = 0, .Flag = 1, .TargetClass = kTargetNone});
  items.Take(list);
}

}  // namespace kuv
