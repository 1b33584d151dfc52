/*
 * Builds two fixed quotes that store whole record lists inside blob columns, together with a table
 * of colours. Field tables describe each record type, RecordSchema turns one into recordset
 * definitions, and the Saved... helpers append rows by position and return the serialized text.
 * CreateQuotesSample commits the tables first, then inserts colours and quotes in one further
 * transaction, so both appear together.
 */
#include "host/datasource/quotes_sample.h"

#include <memory>
#include <span>
#include <utility>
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
// SavedQuoteItems fills these twelve fields by position, so its value list has to follow any
// change of order or number here.
constexpr TQuoteItemField kQuoteItemFields[] = {
    {"ITEM", '+', 10, 0},       {"PRODUTO", 'N', 10, 0},  {"UNIDADE", 'A', 2, 0},  {"QUANTIDADE", 'N', 10, 0},
    {"PRECO", 'N', 15, 2},      {"CATEGORIA", 'A', 30, 0}, {"SUBSTITUTO", 'N', 10, 0}, {"SUGESTAO", 'N', 10, 0},
    {"FOTO", 'I', 0, 0},        {"DETALHES", 'R', 0, 0},  {"OBS", 'A', 0, 0},      {"ENTREGA", 'D', 8, 0}};

// The grade of a quote: quantities and prices per product, size, colour and shop.
constexpr TQuoteItemField kGradeFields[] = {{"PRODUTO", 'N', 10, 0}, {"TAMANHO", 'A', 2, 0}, {"COR", 'N', 10, 0},
                                            {"LOJA", 'N', 10, 0},    {"QUANTIDADE", 'N', 10, 0}, {"PRECO", 'N', 15, 2},
                                            {"OBS", 'A', 40, 0}};
// Which product is on hand in which size and colour.
constexpr TQuoteItemField kAvailableFields[] = {
    {"PRODUTO", 'N', 10, 0}, {"TAMANHO", 'A', 2, 0}, {"COR", 'N', 10, 0}, {"DISPONIVEL", 'B', 1, 0}};

std::unique_ptr<TKUVSymbolDefs> RecordSchema(const char* name, std::span<const TQuoteItemField> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->SetDefName(name);
  for (const TQuoteItemField& field : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Type);
    def.SetSize(field.Size);
    def.SetDecimals(field.Decimals);
    // A field of type R holds nested rows and so also needs the name of their record type; the
    // other types are described by size and decimals alone.
    if (field.Type == 'R') def.SetTypeName("quillomar.orcamentos.Detalhe");
  }
  return defs;
}

// The input for one item. It leaves out the row number, which SavedQuoteItems counts itself, and
// the four fields that it stores as null.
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
  recordset.SetFieldDefs(RecordSchema("quillomar.orcamentos.Item", kQuoteItemFields));
  // Counts anew for each quote: the three items of quote 1 get 1 to 3, the single item of quote 2
  // gets 1 again. The four nulls in each row stand for SUBSTITUTO, SUGESTAO, FOTO and DETALHES, in
  // that order.
  int number = 0;
  for (const TQuoteItem& item : items)
    recordset.AppendValues(std::vector<Variant>{
        Variant(++number), Variant(item.Product), Variant(std::string(item.Unit)), Variant(item.Quantity),
        Variant(item.PriceCents / 100.0), Variant(std::string(item.Category)), Variant::Null(), Variant::Null(),
        Variant::Null(), Variant::Null(), Variant(std::string(item.Remark)), Variant::FromDate(item.Delivery)});
  return recordset.SaveToString();
}

// The general form for rows that are already complete: each row must list its values in the order
// of the fields, nulls included.
std::string SavedRows(const char* name, std::span<const TQuoteItemField> fields,
                      std::initializer_list<std::vector<Variant>> rows) {
  TkuvRecordset recordset;
  recordset.SetFieldDefs(RecordSchema(name, fields));
  for (const std::vector<Variant>& row : rows) recordset.AppendValues(row);
  return recordset.SaveToString();
}

// Quote 1's grade: product 1 in three sizes, colours and both shops, product 5 once.
std::string SavedGrade() {
  // Puts the arguments in the order of kGradeFields and leaves OBS null. The price is given in
  // whole currency units here, 18.9, where TQuoteItem takes 1890 cents.
  auto row = [](int product, const char* size, int colour, int shop, int quantity, double price) {
    return std::vector<Variant>{Variant(product), Variant(std::string(size)), Variant(colour), Variant(shop),
                                Variant(quantity), Variant(price), Variant::Null()};
  };
  return SavedRows("quillomar.orcamentos.Grade", kGradeFields,
                   {row(1, "P", 1, 1, 2, 18.9), row(1, "M", 1, 1, 4, 18.9), row(1, "M", 2, 1, 1, 18.9),
                    row(1, "G", 3, 2, 5, 18.9), row(5, "P", 2, 1, 3, 7.99)});
}

// These rows are written by hand, not derived from the grade, and differ from it: size M in colour
// 2 is quoted once but not available, while size G in colour 1 is available but not quoted.
std::string SavedAvailability() {
  auto row = [](int product, const char* size, int colour, bool available) {
    return std::vector<Variant>{Variant(product), Variant(std::string(size)), Variant(colour), Variant(available)};
  };
  return SavedRows("quillomar.orcamentos.Disponivel", kAvailableFields,
                   {row(1, "P", 1, true), row(1, "M", 2, false), row(1, "G", 1, true)});
}

}  // namespace

void CreateQuotesSample(TFirebirdConnection& connection) {
  {
    TTransactionScope ddl(connection);
    connection.ExecuteImmediate(
        "CREATE TABLE ORCAMENTO (ORCAMENTO INTEGER NOT NULL PRIMARY KEY, CLIENTE INTEGER NOT NULL REFERENCES CLIENTE, "
        "ITENS BLOB SUB_TYPE 0, GRADE BLOB SUB_TYPE 0, DISPONIVEL BLOB SUB_TYPE 0)");
    connection.ExecuteImmediate("CREATE TABLE COR (COR INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20) NOT NULL)");
    // The inserts below are prepared against ORCAMENTO and COR, which Firebird offers to later
    // transactions once this one commits.
    ddl.Commit();
  }
  TTransactionScope work(connection);
  TFirebirdStatement colour(connection, "INSERT INTO COR (COR, NOME) VALUES (?, ?)");
  // The first pair spells out its type, and the bare braces after it convert to the same one. The
  // grades use these codes inside blobs, where no foreign key checks them, so both have to be kept
  // in step by hand.
  for (const auto& [code, name] : {std::pair{1, "Branco"}, {2, "Preto"}, {3, "Azul"}})
    colour.Run({Variant(code), Variant(std::string(name))}, {});
  TFirebirdStatement insert(connection,
                            "INSERT INTO ORCAMENTO (ORCAMENTO, CLIENTE, ITENS, GRADE, DISPONIVEL) VALUES (?, ?, ?, ?, ?)");
  // Product codes inside the items are likewise unchecked numbers. Only CLIENTE is tied to another
  // table, which is why customer 1 must exist before this runs.
  insert.Run({Variant(1), Variant(1),
              Variant(SavedQuoteItems({{1, "UN", 2, 1890, "Bebidas", "Entregar pela manhã"_w, EncodeDate(2024, 5, 2)},
                                       {5, "UN", 1, 799, "Padaria", "", EncodeDate(2024, 5, 3)},
                                       {8, "CX", 3, 2490, "Laticínios"_w, "Embalar à parte"_w, EncodeDate(2024, 5, 3)}})),
              Variant(SavedGrade()), Variant(SavedAvailability())},
             {});
  // The null GRADE and DISPONIVEL give the sample a quote without those blobs, beside one that has
  // them.
  insert.Run({Variant(2), Variant(2),
              Variant(SavedQuoteItems({{3, "UN", 6, 899, "Bebidas", "", EncodeDate(2024, 6, 10)}})), Variant::Null(),
              Variant::Null()},
             {});
  work.Commit();
}

}  // namespace kuv
