/*
 * Builds a small fixed set of orders whose item lists are serialized recordsets stored in a blob
 * column. Each list goes through an in-memory recordset with the item schema, is saved to a string
 * and becomes one insert parameter. The table is created and committed in a first transaction, and
 * the rows follow in a second one.
 */
#include "host/datasource/orders_sample.h"

#include <memory>
#include <vector>

#include "host/datasource/firebird_statement.h"
#include "platform/values/date_time.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

constexpr const char* kItemType = "quillomar.pedidos.Item";

struct TItemField {
  const char* Name;
  uint16_t Size;
  uint8_t Decimals;
};
// The order matters: SavedOrderItems appends its values by position, so a field added or moved
// here needs the same change there.
constexpr TItemField kItemFields[] = {{"PRODUTO", 10, 0}, {"QUANTIDADE", 10, 0}, {"PRECO", 15, 2}};

std::unique_ptr<TKUVSymbolDefs> ItemSchema() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->SetDefName(kItemType);
  for (const TItemField& field : kItemFields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType('N');
    def.SetSize(field.Size);
    def.SetDecimals(field.Decimals);
  }
  return defs;
}

struct TOrder {
  int Order, Customer;
  TDateTime Date;
  std::string Items;
};

}  // namespace

// Cents become a decimal number on the way in: 1890 is stored as 18.9. An empty list still gives a
// saved recordset with its definitions and no rows.
std::string SavedOrderItems(std::initializer_list<TOrderItem> items) {
  TkuvRecordset recordset;
  recordset.SetFieldDefs(ItemSchema());
  for (const TOrderItem& item : items)
    recordset.AppendValues(std::vector<Variant>{Variant(item.Product), Variant(item.Quantity),
                                                Variant(item.PriceCents / 100.0)});
  return recordset.SaveToString();
}

void CreateOrdersSample(TFirebirdConnection& connection) {
  {
    TTransactionScope ddl(connection);
    connection.ExecuteImmediate(
        "CREATE TABLE PEDIDO (PEDIDO INTEGER NOT NULL PRIMARY KEY, CLIENTE INTEGER NOT NULL REFERENCES CLIENTE, "
        "DATA DATE NOT NULL, ITENS BLOB SUB_TYPE 0)");
    // Firebird lets statements use a new table after the transaction that created it commits, so
    // this must precede the insert below.
    ddl.Commit();
  }
  const TOrder orders[] = {
      {1, 1, EncodeDate(2024, 1, 10), SavedOrderItems({{1, 2, 1890}, {5, 1, 799}})},
      {2, 2, EncodeDate(2024, 2, 15), SavedOrderItems({{3, 6, 899}})},
      {3, 3, EncodeDate(2024, 3, 20), SavedOrderItems({{12, 1, 1690}, {13, 3, 280}, {15, 2, 2790}})},
  };
  TTransactionScope work(connection);
  TFirebirdStatement insert(connection, "INSERT INTO PEDIDO (PEDIDO, CLIENTE, DATA, ITENS) VALUES (?, ?, ?, ?)");
  for (const TOrder& o : orders)
    insert.Run({Variant(o.Order), Variant(o.Customer), Variant::FromDate(o.Date), Variant(o.Items)}, {});
  work.Commit();
}

}  // namespace kuv
