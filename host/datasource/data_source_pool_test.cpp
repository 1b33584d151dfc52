/*
 * Tests the pool against real embedded databases made in the test program's folder. The first test
 * covers attachments per thread and the making of the default database, the second the sales
 * sample. Both read their settings from that folder when Load is called, and a database is made at
 * the first Connection to it.
 */
#include "host/datasource/data_source_pool.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/datasource/firebird_statement.h"
#include "host/datasource/test_program_folder.h"
#include "platform/config/ini_file.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

// Stays empty when the query gives no row, so callers that index the result need a query sure to
// return one, such as an aggregate without GROUP BY. The scope is never committed, which suits
// reading.
std::vector<Variant> FirstRow(TFirebirdConnection& db, const std::string& sql) {
  std::vector<Variant> first;
  TTransactionScope work(db);
  TFirebirdStatement(db, sql).Run({}, [&](std::vector<Variant>& row) {
    first = row;
    return false;
  });
  return first;
}

TEST(DataSourcePoolTest, EachThreadHasItsAttachmentToADatabaseMadeOnFirstUse) {
  TDataSourcePool pool(TDataSourceSettings::Load());
  TFirebirdConnection& mine = pool.Connection("");
  // The empty name resolves to the default source and names ignore case, so both calls reach the
  // same key on this thread.
  EXPECT_EQ(&pool.Connection("quillomar"), &mine);
  EXPECT_TRUE(FileExists(TestProgramFolder() / "data/quillomar.fdb"));
  EXPECT_FALSE(FileExists(TestProgramFolder() / "data/quillomar.fdb.new"));
  // Firebird refuses a scalar subquery that yields several rows, so this checks that dual has no
  // second row as well as its value.
  EXPECT_EQ(FirstRow(mine, "select min((select dual from dual)) from dual")[0].ToInt(), 1);
  EXPECT_EQ(FirstRow(mine, "select rdb$character_set_name from rdb$database")[0].ToString(), "WIN1252");
  EXPECT_EQ(FirstRow(mine, "select mon$forced_writes from mon$database")[0].ToInt(), 1);

  TFirebirdConnection* other = nullptr;
  std::thread worker([&] {
    other = &pool.Connection("QUILLOMAR");
    EXPECT_EQ(FirstRow(*other, "select dual from dual")[0].ToInt(), 1);
    // Attachments are keyed by thread, so the worker must release its own before it ends;
    // otherwise the pool would hold it until destroyed.
    pool.ReleaseThread();
  });
  worker.join();
  EXPECT_NE(other, &mine);
  EXPECT_THROW(pool.Connection("NENHUMA"), Exception);
}

TEST(DataSourcePoolTest, TheSampleDataSourceIsCreatedWithTheSameSalesEveryTime) {
  WriteFileAtomic(TestProgramFolder() / "kuvserver.ini",
                  "[DATASOURCES]\r\nVENDAS_A=data/vendas_a.fdb\r\nVENDAS_B=data/vendas_b.fdb\r\n"
                  "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=300\r\nSAMPLE=VENDAS_A\r\n");
  TDataSourcePool first(TDataSourceSettings::Load());
  // The first pool already holds its own copy of the settings, so rewriting the file affects the
  // second alone. The sample now goes to VENDAS_B, with the same 300 sales.
  WriteFileAtomic(TestProgramFolder() / "kuvserver.ini",
                  "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=300\r\nSAMPLE=VENDAS_B\r\n"
                  "[DATASOURCES]\r\nVENDAS_B=data/vendas_b.fdb\r\n");
  TDataSourcePool second(TDataSourceSettings::Load());
  DeleteFile(TestProgramFolder() / "kuvserver.ini");
  const std::string summary =
      "select count(*), sum(v.valor), count(distinct v.cliente), min(v.data), max(c.nome) from venda v "
      "join cliente c on c.cliente = v.cliente";
  auto a = FirstRow(first.Connection("vendas_a"), summary);
  auto b = FirstRow(second.Connection("vendas_b"), summary);
  EXPECT_EQ(a[0].ToInt(), 300);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].ToString(), b[i].ToString());
  auto products = FirstRow(first.Connection("VENDAS_A"),
                           std::string("select count(*), max(nome) from produto where nome like '%ç%'"_w));
  EXPECT_EQ(products[0].ToInt(), 1);  // texts pass in WIN1252
  EXPECT_EQ(products[1].ToString(), std::string("Açúcar 1 kg"_w));
  auto comment = FirstRow(first.Connection("VENDAS_A"),
                          "select rdb$description from rdb$relation_fields "
                          "where rdb$relation_name = 'CLIENTE' and rdb$field_name = 'UF'");
  EXPECT_EQ(comment[0].ToString(), std::string("Unidade da federação"_w));  // stored once encoded
}

}  // namespace
}  // namespace kuv
