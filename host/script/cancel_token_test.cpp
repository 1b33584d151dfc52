#include "host/script/cancel_token.h"

#include <gtest/gtest.h>

#include "host/datasource/data_source_pool.h"
#include "host/datasource/firebird_client.h"
#include "host/datasource/firebird_statement.h"
#include "host/datasource/test_program_folder.h"
#include "host/script/script_errors.h"

namespace kuv {
namespace {

class CancelTokenTest : public ::testing::Test {
 protected:
  TDataSourcePool pool_{TDataSourceSettings::Load()};
  TFirebirdConnection& db_ = pool_.Connection("");

  // Runs the query in its own transaction; answers the first column of its last row.
  int64_t Query(const std::string& sql) {
    TTransactionScope work(db_);
    int64_t last = -1;
    TFirebirdStatement(db_, sql).Run({}, [&](std::vector<Variant>& row) {
      last = row[0].ToInt64();
      return true;
    });
    work.Commit();
    return last;
  }
};

constexpr const char* kLongQuery = "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c";

TEST_F(CancelTokenTest, ACancelBetweenTheStatementStartAndItsDatabaseOperationIsNotLost) {
  TCancelToken token;
  TCancelToken::TBinding bound(token, db_);
  {
    TCancelToken::TStatement statement(token);
    token.Cancel();  // the statement has checked, the database has not started yet
    try {
      Query(kLongQuery);
      ADD_FAILURE() << "the query was not cancelled";
    } catch (const EFirebirdError& e) {
      EXPECT_TRUE(e.Cancelled()) << e.Message();
    }
  }
  EXPECT_THROW(TCancelToken::TStatement{token}, EScriptCancelled);  // the cancel sticks to the call
  EXPECT_EQ(Query("select 7 from rdb$database"), 7);  // the interrupts stopped with the statement
}

}  // namespace
}  // namespace kuv
