/*
 * Fills an in-memory SQLite table from SalesRecordset while the object is constructed, so db can
 * be queried at once. One prepared insert is rebound for each row inside a single transaction, and
 * the destructor closes the connection, so copying is ruled out.
 */
#pragma once
// Benchmarks only: the sales of sales_rows_for_bench.h in an SQLite database
// in memory (table VENDA), the peer of the grid's benchmarks.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "bench/sales_rows_for_bench.h"

namespace kuv::bench {

inline void SqliteCheck(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

struct TSqliteSales {
  sqlite3* db = nullptr;
  explicit TSqliteSales(int32_t count) {
    SqliteCheck(sqlite3_open(":memory:", &db), db);
    SqliteCheck(sqlite3_exec(db,
                             "CREATE TABLE VENDA (VENDA INTEGER, DATA REAL, CLIENTE INTEGER, PRODUTO INTEGER, "
                             "QUANTIDADE INTEGER, VALOR REAL, SITUACAO TEXT); BEGIN",
                             nullptr, nullptr, nullptr),
                db);
    sqlite3_stmt* insert = nullptr;
    SqliteCheck(sqlite3_prepare_v2(db, "INSERT INTO VENDA VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db);
    auto rs = SalesRecordset(count);
    for (rs->First(); !rs->Eof(); rs->Next()) {
      // Parameters count from 1, fields from 0. An INTEGER column turns a whole double such as 3.0
      // into the integer 3.
      for (int i = 0; i < 6; ++i) sqlite3_bind_double(insert, i + 1, rs->GetValueByIndex(i).ToDouble());
      const std::string situation = rs->GetValueByIndex(6).ToString();
      // SQLITE_TRANSIENT makes SQLite copy the text, since situation is gone after this turn.
      sqlite3_bind_text(insert, 7, situation.c_str(), -1, SQLITE_TRANSIENT);
      SqliteCheck(sqlite3_step(insert), db);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    SqliteCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
  ~TSqliteSales() { sqlite3_close(db); }
  TSqliteSales(const TSqliteSales&) = delete;
  TSqliteSales& operator=(const TSqliteSales&) = delete;
};

}  // namespace kuv::bench
