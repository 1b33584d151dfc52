#pragma once
// TMDODashFrame: the method frame of dashboards. A customer link on a
// generator field opens the generating customer: the link names the row's
// customer, but a generator row stands for the customer that generated it,
// found through the server's list of a generator's customers.
#include <functional>
#include <string>

#include "client/methodframe/method_frame.h"

namespace kuv::Reports {

// The customer-edit link of a client value; the rewrite applies to the
// link of "data.CLIENTE", the row's customer.
std::string ClientEditLink(const std::string& client);
// The server method that lists a generator's customers (parameter GERADOR).
inline constexpr const char* kGeneratorClientsMethod = "QUILLOMAR.CLIENTES.LISTA_CLIENTES";

// The customer-edit link (compared ignoring ASCII case) with the customer
// of the generator in place of the row's: the id is the text of
// "CLIENTE_GERADOR_GERADOR" when not empty, else of "CLIENTE_GERADOR";
// clientOf answers that id's first customer ('' when none). Any other
// command, or no id, stays as it is.
std::string GeneratorClientLink(const std::string& command,
                                const std::function<std::string(const std::string& field)>& fieldText,
                                const std::function<std::string(const std::string& id)>& clientOf);

// The link type of a field: its name; the generator fields are customers
// ("CLIENTE").
std::string FieldLinkType(const std::string& fieldName);

// The first customer the server lists for the generator; '' when none.
// The call's failure propagates.
std::string FirstClientOfGenerator(const std::string& id);

// Double-buffered: it paints through the thread's shared back buffer.
class TMDODashFrame : public TkuvMethodFrame {
 public:
  TMDODashFrame();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashFrame");
    TkuvMethodFrame::AddClassNames(names);
  }
  void LinkMenuItemClick(const TProcessLink& link) override;
  // The links of the field's name; generator fields offer the customer's.
  std::vector<TProcessLink> FieldMenuLinks(const TFieldInfo& info) override;
  // Every control of a field offers its links, not only its caption label.
  TPopupMenu* FieldPopup(int index, TControl& control) override;
};

}  // namespace kuv::Reports
