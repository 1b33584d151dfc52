#pragma once
// The orders of the sample: three orders of the first customers, each with
// its items kept whole in one blob column, as a nested record.
//
//   PEDIDO (PEDIDO integer key, CLIENTE integer, DATA date, ITENS blob)
//
// ITENS holds a saved recordset with its definitions (the recordset stream)
// of the record type "quillomar.pedidos.Item": PRODUTO N 10, QUANTIDADE N 10,
// PRECO N 15.2, one row per item.
#include <initializer_list>
#include <string>

#include "host/datasource/firebird_connection.h"

namespace kuv {

// The saved items of one order: (product, quantity, price in cents) each.
struct TOrderItem {
  int Product;
  int Quantity;
  int PriceCents;
};
std::string SavedOrderItems(std::initializer_list<TOrderItem> items);

// Creates the table and its orders, committing as it goes; the connection
// must have no transaction running and the customers 1 to 3 must exist.
void CreateOrdersSample(TFirebirdConnection& connection);

}  // namespace kuv
