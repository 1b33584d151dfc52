/*
 * Fills an empty database with a repeatable sales sample whose size follows the requested number
 * of sales. The schema is committed first; then customers, products, pictures, sales and calendar
 * days go in, each table after the ones it refers to. One seeded generator is passed by reference
 * through customers and sales, so the order of the draws is part of the result. Rows are built in
 * memory and written by InsertRows, one transaction per call; the orders, quotes and saved
 * parameters come last, on top of the finished tables.
 */
#include "host/datasource/sales_sample.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/datasource/firebird_statement.h"
#include "host/datasource/orders_sample.h"
#include "host/datasource/quotes_sample.h"
#include "host/datasource/saved_parameters_table.h"
#include "host/datasource/sample_images.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {

constexpr int kSalesPerCustomer = 20;
constexpr int kMinCustomers = 20;
constexpr int kMaxCustomers = 5000;
// Bounds both the length of a transaction and the number of sales held in memory at once.
constexpr int kSalesPerTransaction = 10000;
// 365 days of 2023 and 366 of the leap year 2024. Sale and CalendarDays both count from
// 2023-01-01, so each sale's date has its calendar row.
constexpr int kDays = 731;  // 2023-01-01 .. 2024-12-31

// A small deterministic generator (64-bit linear congruential, upper bits out).
class TSampleRandom {
 public:
  // Gives a number from 0 to bound - 1; bound must not be 0. The state wraps at 64 bits by design.
  // The shift keeps the upper 31 bits, because the low bits of such a generator repeat after short
  // periods.
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>((state_ >> 33) % bound);
  }

 private:
  // A fixed seed: each new generator yields the same sequence. Adding or removing a draw changes
  // everything drawn after it.
  uint64_t state_ = 20240101;
};

struct TCity {
  std::string_view Name, Uf;
};
constexpr std::array kCities = {
    TCity{"São Paulo"_w, "SP"}, TCity{"Rio de Janeiro", "RJ"}, TCity{"Belo Horizonte", "MG"},
    TCity{"Porto Alegre", "RS"}, TCity{"Curitiba", "PR"},       TCity{"Salvador", "BA"},
    TCity{"Recife", "PE"},       TCity{"Fortaleza", "CE"},      TCity{"Goiânia"_w, "GO"},
    TCity{"Florianópolis"_w, "SC"}, TCity{"Manaus", "AM"},     TCity{"Belém"_w, "PA"},
    TCity{"Maceió"_w, "AL"},     TCity{"Vitória"_w, "ES"},      TCity{"Ribeirão Preto"_w, "SP"}};
// The size is written out, so a name removed without lowering it would leave an empty entry that
// can be drawn. The same holds for the last names.
constexpr std::array<std::string_view, 16> kFirstNames = {
    "Ana", "Bruno", "Carla", "Diego", "Eduarda", "Fábio"_w, "Gabriela", "Heitor",
    "Isabela", "João"_w, "Larissa", "Marcos", "Natália"_w, "Otávio"_w, "Sônia"_w, "Tiago"};
constexpr std::array<std::string_view, 12> kLastNames = {
    "Silva", "Santos", "Oliveira", "Souza", "Lima", "Pereira",
    "Costa", "Rodrigues", "Almeida", "Araújo"_w, "Ribeiro", "Carvalho"};

struct TProduct {
  std::string_view Name, Category;
  int PriceCents;
};
// A product's code is its position plus one: coffee is 1, cheese is 8. The pictures, orders and
// quotes name products by these codes, so new ones belong at the end.
constexpr std::array kProducts = {
    TProduct{"Café 500 g"_w, "Bebidas", 1890},           TProduct{"Chá mate"_w, "Bebidas", 650},
    TProduct{"Suco de laranja 1 l", "Bebidas", 899},      TProduct{"Água mineral 1,5 l"_w, "Bebidas", 350},
    TProduct{"Pão de forma"_w, "Padaria", 799},           TProduct{"Bolo de fubá"_w, "Padaria", 1500},
    TProduct{"Biscoito de polvilho", "Padaria", 520},     TProduct{"Queijo minas 500 g", "Laticínios"_w, 2490},
    TProduct{"Requeijão"_w, "Laticínios"_w, 890},          TProduct{"Iogurte natural", "Laticínios"_w, 450},
    TProduct{"Manteiga 200 g", "Laticínios"_w, 1190},     TProduct{"Sabão em pó 1 kg"_w, "Limpeza", 1690},
    TProduct{"Detergente", "Limpeza", 280},               TProduct{"Desinfetante", "Limpeza", 990},
    TProduct{"Arroz 5 kg", "Mercearia", 2790},            TProduct{"Feijão carioca 1 kg"_w, "Mercearia", 849},
    TProduct{"Açúcar 1 kg"_w, "Mercearia", 459},          TProduct{"Macarrão 500 g"_w, "Mercearia", 529},
    TProduct{"Óleo de soja 900 ml"_w, "Mercearia", 799},  TProduct{"Farinha de mandioca", "Mercearia", 639}};
// Sale picks from these by index, so their order decides which state is the frequent one.
constexpr std::array<std::string_view, 3> kStates = {"Faturada", "Aberta", "Cancelada"};

// The comments are Windows-1252, as the database stores its texts.
constexpr std::array<std::string_view, 9> kSchema = {
    "CREATE TABLE CLIENTE (CLIENTE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60) NOT NULL, "
    "CIDADE VARCHAR(40), UF CHAR(2), EMAIL VARCHAR(80))",
    "CREATE TABLE PRODUTO (PRODUTO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60) NOT NULL, "
    "CATEGORIA VARCHAR(30), PRECO NUMERIC(15,2))",
    "CREATE TABLE VENDA (VENDA INTEGER NOT NULL PRIMARY KEY, DATA DATE NOT NULL, "
    "CLIENTE INTEGER NOT NULL REFERENCES CLIENTE, PRODUTO INTEGER NOT NULL REFERENCES PRODUTO, "
    "QUANTIDADE INTEGER NOT NULL, VALOR NUMERIC(15,2) NOT NULL, SITUACAO VARCHAR(20) NOT NULL)",
    "CREATE TABLE DATA_CALENDARIO (DATA DATE NOT NULL PRIMARY KEY)",
    "CREATE TABLE PRODUTO_FOTO (PRODUTO INTEGER NOT NULL PRIMARY KEY REFERENCES PRODUTO, FOTO BLOB SUB_TYPE 0)",
    "COMMENT ON COLUMN VENDA.VALOR IS 'Valor total da venda'",
    "COMMENT ON COLUMN VENDA.SITUACAO IS 'Faturada, Aberta ou Cancelada'",
    "COMMENT ON COLUMN CLIENTE.UF IS 'Unidade da federação'"_w,
    "COMMENT ON COLUMN PRODUTO.PRECO IS 'Preço unitário'"_w};

// Runs one prepared statement for each row, so the text is prepared once however many rows follow.
// Each row needs as many values as the statement has parameters, in the same order.
void RunAll(TFirebirdStatement& insert, const std::vector<std::vector<Variant>>& rows) {
  for (const auto& row : rows) insert.Run(row, {});
}

// Commits once for the whole list, and the transaction is over when it returns. The statement is
// declared after the scope and so is destroyed before it.
void InsertRows(TFirebirdConnection& connection, const char* sql, const std::vector<std::vector<Variant>>& rows) {
  TTransactionScope work(connection);
  TFirebirdStatement insert(connection, sql);
  RunAll(insert, rows);
  work.Commit();
}

std::vector<std::vector<Variant>> Customers(int count, TSampleRandom& random) {
  std::vector<std::vector<Variant>> rows;
  for (int id = 1; id <= count; ++id) {
    const TCity& city = kCities[random.Next(kCities.size())];
    // 16 first and 12 last names make 192 combinations, so larger samples repeat names. The key
    // and the e-mail address, both built from id, tell such customers apart.
    std::string name = std::string(kFirstNames[random.Next(kFirstNames.size())]) + " " +
                       std::string(kLastNames[random.Next(kLastNames.size())]);
    // Made-up addresses under a reserved domain: no mail can reach anyone.
    rows.push_back({id, name, city.Name, city.Uf, "cliente" + std::to_string(id) + "@clientes.example"});
  }
  return rows;
}

// Every day of the sales' years, one row each, whether or not anything was sold.
std::vector<std::vector<Variant>> CalendarDays() {
  std::vector<std::vector<Variant>> rows;
  const TDateTime first = EncodeDate(2023, 1, 1);
  // The last day is the first plus 730, 2024-12-31. No draws are made here, so the calendar does
  // not disturb the random sequence.
  for (int day = 0; day < kDays; ++day) rows.push_back({Variant::FromDate(first + day)});
  return rows;
}

std::vector<std::vector<Variant>> Products() {
  std::vector<std::vector<Variant>> rows;
  int id = 0;
  // Currency values count ten-thousandths, so cents are multiplied by 100: 1890 cents become
  // 189000, which is 18.90. The 64-bit factor makes the product 64 bits wide.
  for (const TProduct& p : kProducts) rows.push_back({++id, p.Name, p.Category, Variant::FromCurrency(p.PriceCents * int64_t{100})});
  return rows;
}

// The pictures of coffee, bread and cheese; the tea's stored value is no
// picture, as a damaged one would be.
std::vector<std::vector<Variant>> ProductPictures() {
  constexpr int kCoffee = 1, kTea = 2, kBread = 5, kCheese = 8;
  std::vector<std::vector<Variant>> rows;
  // Paired by index with kSampleImages, whose first three pictures must therefore be coffee, bread
  // and cheese in this order.
  const int products[] = {kCoffee, kBread, kCheese};
  for (size_t i = 0; i < std::size(products); ++i)
    rows.push_back({products[i], std::string(kSampleImages[i].Bytes)});
  rows.push_back({kTea, std::string("not a picture")});
  return rows;
}

// Makes one sale from five draws: product, quantity, state, day and customer. The value is
// quantity times the list price, so three coffees give 3 * 1890 * 100 = 567000 ten-thousandths, or
// 56.70. customers must be at least 1, as it is the bound of a draw.
std::vector<Variant> Sale(int id, int customers, TSampleRandom& random) {
  const TDateTime first = EncodeDate(2023, 1, 1);
  // An index from 0 to 19, used as it is for the price; the stored product code is one higher.
  uint32_t product = random.Next(kProducts.size());
  int quantity = 1 + static_cast<int>(random.Next(10));
  // Exact cents: a currency value counts ten-thousandths.
  Variant value = Variant::FromCurrency(quantity * kProducts[product].PriceCents * int64_t{100});
  uint32_t state = random.Next(10);  // seven in ten invoiced, two open, one cancelled
  // A braced list is evaluated from left to right, so the day is always drawn before the customer.
  // Of the ten state values, 0 to 6 give the first state, 7 and 8 the second and 9 the third.
  return {id, Variant::FromDate(first + random.Next(kDays)), 1 + static_cast<int>(random.Next(customers)),
          static_cast<int>(product) + 1, quantity, value, kStates[state < 7 ? 0 : state < 9 ? 1 : 2]};
}

void InsertSales(TFirebirdConnection& connection, int sales, int customers, TSampleRandom& random) {
  // With 25000 sales this makes three transactions: 1 to 10000, 10001 to 20000 and 20001 to 25000.
  // The second condition of the inner loop cuts the last one short. With zero or fewer sales
  // nothing is inserted.
  for (int first = 1; first <= sales; first += kSalesPerTransaction) {
    std::vector<std::vector<Variant>> rows;
    for (int id = first; id < first + kSalesPerTransaction && id <= sales; ++id)
      rows.push_back(Sale(id, customers, random));
    InsertRows(connection,
               "INSERT INTO VENDA (VENDA, DATA, CLIENTE, PRODUTO, QUANTIDADE, VALOR, SITUACAO) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               rows);
  }
}

}  // namespace

void CreateSalesSample(TFirebirdConnection& connection, int sales) {
  {
    TTransactionScope ddl(connection);
    // Runs in the order of the array: CLIENTE and PRODUTO come before the tables that reference
    // them, and the column comments after the tables they describe.
    for (std::string_view statement : kSchema) connection.ExecuteImmediate(std::string(statement));
    ddl.Commit();
  }
  TSampleRandom random;
  // One customer per 20 sales within limits: 1000 sales give 50 customers, 100 give 20 instead of
  // 5, and 200000 give 5000 instead of 10000. The lower limit also ensures the customers 1 to 3
  // that the orders and quotes refer to.
  int customers = std::clamp(sales / kSalesPerCustomer, kMinCustomers, kMaxCustomers);
  InsertRows(connection, "INSERT INTO CLIENTE (CLIENTE, NOME, CIDADE, UF, EMAIL) VALUES (?, ?, ?, ?, ?)",
             Customers(customers, random));
  InsertRows(connection, "INSERT INTO PRODUTO (PRODUTO, NOME, CATEGORIA, PRECO) VALUES (?, ?, ?, ?)", Products());
  InsertRows(connection, "INSERT INTO PRODUTO_FOTO (PRODUTO, FOTO) VALUES (?, ?)", ProductPictures());
  // Customers and products must be committed by now, as every sale references one of each. The
  // customer count has to be the one used above, or sales could name customers that do not exist.
  InsertSales(connection, sales, customers, random);
  InsertRows(connection, "INSERT INTO DATA_CALENDARIO (DATA) VALUES (?)", CalendarDays());
  // These open transactions of their own, which works because each InsertRows call has already
  // ended its transaction.
  CreateOrdersSample(connection);
  CreateQuotesSample(connection);
  CreateSavedParametersTable(connection);
}

}  // namespace kuv
