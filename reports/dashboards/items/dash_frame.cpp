/*
 * Leads the generator fields of a dashboard's method frame to customers. The field menu looks up
 * links by a field's link type, which is the customer type for generator fields. When a link is
 * clicked, its command is compared with the row's customer-edit link, and only a match is
 * rewritten, from the row's generator id and the customer the server returns for it. The base
 * class then handles the click with the resulting link.
 */
#include "reports/dashboards/items/dash_frame.h"

#include <array>
#include <vector>

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/text/ansi_case.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {

namespace {

// The generator of generators wins over the row's own generator.
constexpr std::array<const char*, 2> kGeneratorFields = {"CLIENTE_GERADOR", "CLIENTE_GERADOR_GERADOR"};

}  // namespace

std::string ClientEditLink(const std::string& client) {
  return "standard.TCli_Edit&METHOD=\"QUILLOMAR.CLIENTES.Alterar\";CLIENTE=" + client + ",Option=\"CloseOnSubmit\"";
}

std::string GeneratorClientLink(const std::string& command,
                                const std::function<std::string(const std::string& field)>& fieldText,
                                const std::function<std::string(const std::string& id)>& clientOf) {
  // Tested first, so any other link costs neither a field lookup nor a server call.
  if (!SameTextAscii(command, ClientEditLink("data.CLIENTE"))) return command;
  std::string id;
  // There is no break: a later non-empty field replaces an earlier one, so the order of the array
  // decides. With "2" and then "1", the id is "1".
  for (const char* field : kGeneratorFields)
    if (std::string text = fieldText(field); !text.empty()) id = std::move(text);
  // Only a missing id keeps the command. A generator without customers still gives a link, with an
  // empty CLIENTE.
  return id.empty() ? command : ClientEditLink(clientOf(id));
}

std::string FieldLinkType(const std::string& fieldName) {
  for (const char* field : kGeneratorFields)
    if (SameTextAscii(fieldName, field)) return "CLIENTE";
  return fieldName;
}

std::string FirstClientOfGenerator(const std::string& id) {
  const std::array<std::string, 1> names = {"GERADOR"};
  const std::array<Variant, 1> values = {Variant(id)};
  std::vector<Variant> row;
  KuvCallValues(kGeneratorClientsMethod, names, values, row);
  // No row and a null first value both count as no customer.
  return row.empty() || row.front().IsNull() ? std::string() : row.front().ToString();
}

TMDODashFrame::TMDODashFrame() {
  SetCompact(false);
  SetShowExecuteButton(true);
  SetDoubleBuffered(true);
}

void TMDODashFrame::LinkMenuItemClick(const TProcessLink& link) {
  TProcessLink changed = link;
  changed.LinkText = GeneratorClientLink(
      link.LinkText,
      [this](const std::string& name) {
        // Without a data set, or without such a field in it, the text is empty, which the rewrite
        // takes as no generator.
        TField* field = DataSet() ? DataSet()->FindField(name) : nullptr;
        return field ? field->AsString() : std::string();
      },
      FirstClientOfGenerator);
  TkuvMethodFrame::LinkMenuItemClick(changed);
}

std::vector<TProcessLink> TMDODashFrame::FieldMenuLinks(const TFieldInfo& info) {
  const std::string type = FieldLinkType(info.Name);
  auto hasField = [this](const std::string& name) { return DataSet() && DataSet()->FindField(name) != nullptr; };
  return FieldLinks(LinkHost, type, type, hasField);
}

TPopupMenu* TMDODashFrame::FieldPopup(int index, TControl&) { return BuildFieldPopup(index); }

}  // namespace kuv::Reports
