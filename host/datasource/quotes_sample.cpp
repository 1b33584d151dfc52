#include "host/datasource/quotes_sample.h"

#include <memory>
#include <string_view>
#include <vector>

#include "host/datasource/firebird_statement.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

struct TQuoteItemField {
  const char* Name;
  char Type;
  uint16_t Size;
  uint8_t Decimals;
};
constexpr TQuoteItemField kQuoteItemFields[] = {
    {"ITEM", '+', 10, 0},       {"PRODUTO", 'N', 10, 0},  {"UNIDADE", 'A', 2, 0},  {"QUANTIDADE", 'N', 10, 0},
    {"PRECO", 'N', 15, 2},      {"CATEGORIA", 'A', 30, 0}, {"SUBSTITUTO", 'N', 10, 0}, {"SUGESTAO", 'N', 10, 0},
    {"FOTO", 'I', 0, 0},        {"DETALHES", 'R', 0, 0},  {"OBS", 'A', 0, 0},      {"ENTREGA", 'D', 8, 0}};

std::unique_ptr<TKUVSymbolDefs> QuoteItemSchema() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->SetDefName("quillomar.orcamentos.Item");
  for (const TQuoteItemField& field : kQuoteItemFields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Type);
    def.SetSize(field.Size);
    def.SetDecimals(field.Decimals);
    if (field.Type == 'R') def.SetTypeName("quillomar.orcamentos.Detalhe");
  }
  return defs;
}

struct TQuoteItem {
  int Product;
  std::string_view Unit;
  int Quantity, PriceCents;
  std::string_view Category;
  std::string_view Remark;
  TDateTime Delivery;
};

std::string SavedQuoteItems(std::initializer_list<TQuoteItem> items) {
  TkuvRecordset recordset;
  recordset.SetFieldDefs(QuoteItemSchema());
  int number = 0;
  for (const TQuoteItem& item : items)
    recordset.AppendValues(std::vector<Variant>{
        Variant(++number), Variant(item.Product), Variant(std::string(item.Unit)), Variant(item.Quantity),
        Variant(item.PriceCents / 100.0), Variant(std::string(item.Category)), Variant::Null(), Variant::Null(),
        Variant::Null(), Variant::Null(), Variant(std::string(item.Remark)), Variant::FromDate(item.Delivery)});
  return recordset.SaveToString();
}

}  // namespace

void CreateQuotesSample(TFirebirdConnection& connection) {
  {
    TTransactionScope ddl(connection);
    connection.ExecuteImmediate(
        "CREATE TABLE ORCAMENTO (ORCAMENTO INTEGER NOT NULL PRIMARY KEY, CLIENTE INTEGER NOT NULL REFERENCES CLIENTE, "
        "ITENS BLOB SUB_TYPE 0)");
    ddl.Commit();
  }
  TTransactionScope work(connection);
  TFirebirdStatement insert(connection, "INSERT INTO ORCAMENTO (ORCAMENTO, CLIENTE, ITENS) VALUES (?, ?, ?)");
  insert.Run({Variant(1), Variant(1),
              Variant(SavedQuoteItems({{1, "UN", 2, 1890, "Bebidas", "Entregar pela manhã"_w, EncodeDate(2024, 5, 2)},
                                       {5, "UN", 1, 799, "Padaria", "", EncodeDate(2024, 5, 3)},
                                       {8, "CX", 3, 2490, "Laticínios"_w, "Embalar à parte"_w, EncodeDate(2024, 5, 3)}}))},
             {});
  insert.Run({Variant(2), Variant(2),
              Variant(SavedQuoteItems({{3, "UN", 6, 899, "Bebidas", "", EncodeDate(2024, 6, 10)}}))},
             {});
  work.Commit();
}

}  // namespace kuv
