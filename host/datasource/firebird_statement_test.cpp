/*
 * Runs statements against a real Firebird database to check binding and reading back values,
 * transaction scopes, kept statements, cancellation and reported column types. The fixture's
 * Execute, Rows and Count each open and commit a scope of their own, while Value and the helpers
 * built on it read in the transaction that is already running. Tests that need a table create it
 * first through Execute, so its definition is committed before any statement is prepared against
 * it.
 */
#include "host/datasource/firebird_statement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/datasource/data_source_pool.h"
#include "host/datasource/firebird_client.h"
#include "host/datasource/test_program_folder.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {
namespace {

class FirebirdStatementTest : public ::testing::Test {
 protected:
  // Declared before db_, which is initialised from it: members are built in declaration order.
  TDataSourcePool pool_{TDataSourceSettings::Load()};
  // The attachment of the test's own thread; another thread that asks the pool for the same name
  // gets a different one.
  TFirebirdConnection& db_ = pool_.Connection("QUILLOMAR");

  // Commits at once, because a new table can be used by later statements only after its definition
  // is committed.
  void Execute(const std::string& sql) {
    TTransactionScope work(db_);
    db_.ExecuteImmediate(sql);
    work.Commit();
  }
  // When Run raises, the scope ends without a commit and its work is rolled back, so tests can
  // expect errors from this helper and go on using the connection.
  std::vector<std::vector<Variant>> Rows(const std::string& sql, const std::vector<Variant>& values = {}) {
    std::vector<std::vector<Variant>> rows;
    TTransactionScope work(db_);
    TFirebirdStatement(db_, sql).Run(values, [&](std::vector<Variant>& row) {
      // Copied, not referenced: the statement reuses the same vector for the next row.
      rows.push_back(row);
      return true;
    });
    work.Commit();
    return rows;
  }
  int Count(const std::string& table) { return Rows("select count(*) from " + table)[0][0].ToInt(); }
  // The first value of a select in the running transaction.
  Variant Value(const std::string& sql) {
    Variant value;
    TFirebirdStatement(db_, sql).Run({}, [&](std::vector<Variant>& row) {
      value = row[0];
      // Stops after the first row; a select without rows leaves the value empty.
      return false;
    });
    return value;
  }
  // rdb$database holds exactly one row, which makes it the usual source for a select of a single
  // expression.
  int64_t TransactionId() { return Value("select current_transaction from rdb$database").ToInt64(); }
  bool ReadOnly() {
    // Asks the engine's monitoring tables about the transaction itself, not the connection's own
    // record of it.
    return Value("select mon$read_only from mon$transactions where mon$transaction_id = current_transaction").ToInt() == 1;
  }
};

// Sends one value of each kind through a single insert and reads the row back, so both directions
// of the message layout are checked together, including a null in the last column.
TEST_F(FirebirdStatementTest, EveryValueTypeIsBoundAndReadBackUnchanged) {
  Execute(
      "create table T_TYPES (I integer, B bigint, N numeric(15,2), D double precision, V varchar(100), "
      "C char(10), BT blob sub_type text, BB blob sub_type binary, DT date, TM time, TS timestamp, "
      "BO boolean, S smallint)");
  // Quotes, a statement separator, a colon name and accented letters in one text: pasted into the
  // SQL it would break or run, but bound it must come back byte for byte.
  std::string tricky = "O'Brien\"; DROP TABLE T_TYPES; -- :X ação "_w.data();
  // Over the 32765 bytes a VARCHAR parameter may carry, so it gets through only because its target
  // is a blob.
  std::string longText(40000, 'x');
  longText += "fim"_w;
  // The explicit length is needed because the first byte is zero, where a C string would end.
  std::string binary("\0\1\2\xFF\x80 bytes", 10);
  // Before day 0 the time of day counts away from zero, so it is subtracted from the date's -1 to
  // give -1.25.
  TDateTime when = EncodeDate(1899, 12, 29) - EncodeTime(6, 0, 0, 0);  // -1.25: 1899-12-29 06:00
  std::vector<Variant> values = {int32_t{42}, int64_t{1} << 40, Variant::FromCurrency(12.34), 1.5, tricky,
                                 "ab", longText, binary, Variant::FromDate(EncodeDate(2024, 2, 29)),
                                 Variant::FromDate(EncodeTime(13, 45, 30, 250)), Variant::FromDate(when), true,
                                 Variant::Null()};
  {
    TTransactionScope work(db_);
    TFirebirdStatement(db_, "insert into T_TYPES values (?,?,?,?,?,?,?,?,?,?,?,?,?)").Run(values, {});
    work.Commit();
  }
  TTransactionScope work(db_);
  TFirebirdStatement select(db_, "select * from T_TYPES");
  std::vector<int32_t> types;
  for (const TDbColumn& c : select.Columns()) types.push_back(c.Type.Type);
  // BIGINT and NUMERIC columns are reported as floating, and TIME shares the date-time type with
  // TIMESTAMP. This is the declared type only: the BIGINT value itself still arrives as a 64-bit
  // integer.
  EXPECT_EQ(types, (std::vector<int32_t>{kuvftInteger, kuvftFloat, kuvftFloat, kuvftFloat, kuvftString, kuvftString,
                                          kuvftMemo, kuvftBlob, kuvftDate, kuvftDateTime, kuvftDateTime,
                                          kuvftBoolean, kuvftInteger}));
  EXPECT_EQ(select.Columns()[4].Name, "V");
  EXPECT_EQ(select.Columns()[4].Type.Size, 100);
  // Counts the handler's calls, as the checks inside it would pass unnoticed if no row came.
  int rows = 0;
  select.Run({}, [&](std::vector<Variant>& row) {
    ++rows;
    EXPECT_EQ(row[0].ToInt(), 42);
    EXPECT_EQ(row[1].ToInt64(), int64_t{1} << 40);
    EXPECT_DOUBLE_EQ(row[2].ToDouble(), 12.34);
    EXPECT_DOUBLE_EQ(row[3].ToDouble(), 1.5);
    EXPECT_EQ(row[4].ToString(), tricky);
    EXPECT_EQ(row[5].ToString(), "ab");  // CHAR without its padding
    EXPECT_EQ(row[6].ToString(), longText);
    EXPECT_EQ(row[7].ToString(), binary);
    EXPECT_EQ(row[8].VarType(), varDate);
    EXPECT_DOUBLE_EQ(row[8].ToDate(), EncodeDate(2024, 2, 29));
    // Compared with a tolerance, since the time goes through whole ten-thousandths of a second and
    // a division on its way back.
    EXPECT_NEAR(row[9].ToDate(), EncodeTime(13, 45, 30, 250), 1e-9);
    EXPECT_NEAR(row[10].ToDate(), -1.25, 1e-9);
    EXPECT_TRUE(row[11].ToBool());
    EXPECT_TRUE(row[12].IsNull());
    return true;
  });
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(Count("T_TYPES"), 1);  // the text with SQL in it did not run
}

TEST_F(FirebirdStatementTest, ValuesConvertToTheParameterTypeAndBadBindingsRaise) {
  Execute("create table T_CONV (N numeric(9,2), F smallint, TS timestamp, V varchar(5))");
  // Each value travels in its own type and the engine converts it: two texts to a number and a
  // timestamp, false as integer 0, and 12345 to a text that just fills varchar(5).
  Rows("insert into T_CONV values (?, ?, ?, ?)", {"3.25", false, "2024-05-06 07:08:09", int32_t{12345}});
  auto rows = Rows("select N, F, TS, V from T_CONV");
  EXPECT_DOUBLE_EQ(rows[0][0].ToDouble(), 3.25);
  EXPECT_EQ(rows[0][1].ToInt(), 0);
  EXPECT_NEAR(rows[0][2].ToDate(), EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0), 1e-9);
  EXPECT_EQ(rows[0][3].ToString(), "12345");
  // A longer text than the column takes is the database's error, not a silent cut.
  EXPECT_THROW(Rows("insert into T_CONV (V) values (?)", {"123456"}), EFirebirdError);
  // One parameter and no values: raised while the input message is built, before the engine
  // executes anything.
  EXPECT_THROW(Rows("select * from T_CONV where N = ?", {}), Exception);
  // An array has no SQL type to travel in, so choosing its form raises.
  EXPECT_THROW(Rows("select * from T_CONV where N = ?", {Variant::ArrayOf({1, 2})}), Exception);
  // Refused by the statement's constructor, so it never runs.
  EXPECT_THROW(Rows("commit"), Exception);
}

TEST_F(FirebirdStatementTest, ScopesCommitRollBackAndNestAsSavePoints) {
  Execute("create table T_WORK (K integer)");
  {
    TTransactionScope outer(db_);
    TFirebirdStatement(db_, "insert into T_WORK values (1)").Run({}, {});
    {
      TTransactionScope inner(db_);
      TFirebirdStatement(db_, "insert into T_WORK values (2)").Run({}, {});
    }  // not committed: back to the save point
    {
      TTransactionScope inner(db_);
      TFirebirdStatement(db_, "insert into T_WORK values (3)").Run({}, {});
      inner.Commit();
    }
    outer.Commit();
  }
  {
    TTransactionScope lost(db_);
    TFirebirdStatement(db_, "insert into T_WORK values (4)").Run({}, {});
  }
  // Row 2 went with its inner scope and row 4 with an outer scope that was never committed; 1 and
  // 3 remain.
  auto rows = Rows("select K from T_WORK order by K");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].ToInt(), 1);
  EXPECT_EQ(rows[1][0].ToInt(), 3);
  // Every scope has ended by now, so no transaction may be left open.
  EXPECT_FALSE(db_.InTransaction());
}

// Reads run in the attachment's one read-only transaction, started once; the
// first write makes it a transaction that writes, keeping the save points.
TEST_F(FirebirdStatementTest, ReadOnlyScopesShareOneReaderAndAWriteUpgradesIt) {
  Execute("create table T_READER (K integer)");
  int64_t reader = 0;
  {
    TTransactionScope read(db_, TTransactionKind::ReadOnly);
    EXPECT_TRUE(ReadOnly());
    // Kept to recognise the same transaction in the later scopes.
    reader = TransactionId();
    read.Commit();
  }
  {
    TTransactionScope read(db_, TTransactionKind::ReadOnly);
    EXPECT_EQ(TransactionId(), reader);  // no transaction started for a read
  }
  {
    TTransactionScope outer(db_, TTransactionKind::ReadOnly);
    {
      TTransactionScope lost(db_, TTransactionKind::ReadOnly);
      // The scope was opened for reading, so this insert is what forces the change to a writing
      // transaction, and the transaction number differs from here on.
      TFirebirdStatement(db_, "insert into T_READER values (1)").Run({}, {});
      EXPECT_FALSE(ReadOnly());
      EXPECT_NE(TransactionId(), reader);
    }  // back to the save point made again in the writing transaction
    // Belongs to the outer scope, so it survives the rollback of the inner one before it.
    TFirebirdStatement(db_, "insert into T_READER values (2)").Run({}, {});
    {
      TTransactionScope kept(db_, TTransactionKind::Write);
      TFirebirdStatement(db_, "insert into T_READER values (3)").Run({}, {});
      kept.Commit();
    }
    outer.Commit();
  }
  // Row 1 was undone with its scope; 2 and 3 were committed together by the outer one.
  auto rows = Rows("select K from T_READER order by K");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].ToInt(), 2);
  EXPECT_EQ(rows[1][0].ToInt(), 3);
  TTransactionScope read(db_, TTransactionKind::ReadOnly);
  EXPECT_EQ(TransactionId(), reader);  // the reader stays for later reads
  EXPECT_EQ(Value("select count(*) from T_READER").ToInt(), 2);  // and sees what others committed
}

// Statements are prepared once per attachment and text; they go when the
// statement fails, and on every attachment of the process when one changes
// a table's definition, so a table another thread's idle statements read
// can still be dropped.
TEST_F(FirebirdStatementTest, KeptStatementsGoOnFailureAndDefinitionChanges) {
  Execute("create table T_KEPT (K integer)");
  Execute("insert into T_KEPT values (7)");
  const std::string select = "select * from T_KEPT";
  auto prepared = [&] {
    TTransactionScope read(db_, TTransactionKind::ReadOnly);
    // The pointer serves only to tell whether the same prepared object came back; it is never
    // dereferenced.
    return db_.Prepared(select).get();
  };
  const TPreparedStatement* first = prepared();
  EXPECT_EQ(prepared(), first);

  std::thread other([&] {  // another attachment of the same process
    TFirebirdConnection& mine = pool_.Connection("QUILLOMAR");
    TTransactionScope work(mine);
    // The same text is prepared separately here, because kept statements belong to one attachment.
    EXPECT_NE(mine.Prepared(select).get(), first);
    mine.ExecuteImmediate("alter table T_KEPT add V integer");
    work.Commit();
    // Gives back this thread's attachment before the thread ends.
    pool_.ReleaseThread();
  });
  other.join();
  // A statement kept from before the change would still describe one column.
  EXPECT_EQ(Rows(select).at(0).size(), 2u);  // prepared again: the new column shows

  std::thread dropper([&] {
    TFirebirdConnection& mine = pool_.Connection("QUILLOMAR");
    TTransactionScope work(mine);
    // Goes through Run, while the alter above used ExecuteImmediate, so both ways of changing a
    // definition are covered.
    TFirebirdStatement(mine, "drop table T_KEPT").Run({}, {});
    work.Commit();
    pool_.ReleaseThread();
  });
  dropper.join();
  EXPECT_THROW(Rows(select), EFirebirdError);  // the table is gone, not a stale statement's rows

  // The cast gives the parameter a type, so the text prepares without error and fails only when
  // run with 0, by dividing by zero.
  const std::string failing = "select 1 / cast(? as integer) from rdb$database";
  TTransactionScope read(db_, TTransactionKind::ReadOnly);
  const TPreparedStatement* before = db_.Prepared(failing).get();
  EXPECT_THROW(TFirebirdStatement(db_, failing).Run({Variant(0)}, {}), EFirebirdError);
  EXPECT_NE(db_.Prepared(failing).get(), before);
}

TEST_F(FirebirdStatementTest, ALongQueryStopsWhenCancelledFromAnotherThread) {
  std::atomic<bool> done = false;
  std::thread canceller([&] {
    // Cancels every 20 ms, as this thread cannot tell when the query has begun to run.
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      db_.CancelOperation();
    }
  });
  try {
    // Joins a system table with itself twice without a condition, so the rows to count grow with
    // the cube of its size and the query runs long enough to be cancelled.
    Rows("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c");
    // Records the failure and carries on, unlike a fatal assertion, which would leave the test
    // with the thread still joinable and end the process.
    ADD_FAILURE() << "the query was not cancelled";
  } catch (const EFirebirdError& e) {
    EXPECT_TRUE(e.Cancelled()) << e.Message();
  }
  // Must come before the join, as the canceller loops until it sees this.
  done = true;
  canceller.join();
  EXPECT_EQ(Rows("select dual from dual")[0][0].ToInt(), 1);  // the attachment still works
}

TEST_F(FirebirdStatementTest, CountsAreIntegersAndOtherBigIntegersFloatingNumbers) {
  TTransactionScope work(db_);
  TFirebirdStatement select(db_, "select count(*) as QTD, count(dual), sum(dual), cast(1 as bigint) as BIG from dual");
  std::vector<int32_t> types;
  for (const TDbColumn& c : select.Columns()) types.push_back(c.Type.Type);
  // Both counts are reported as integers, with or without an alias, while the sum and the explicit
  // BIGINT are reported as floating numbers.
  EXPECT_EQ(types, (std::vector<int32_t>{kuvftInteger, kuvftInteger, kuvftFloat, kuvftFloat}));
  select.Run({}, [&](std::vector<Variant>& row) {
    EXPECT_EQ(row[0].ToInt(), 1);
    return false;
  });
}

}  // namespace
}  // namespace kuv
