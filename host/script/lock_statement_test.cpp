#include "host/script/lock_statement.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/script/named_locks.h"
#include "host/script/script_test_fixture.h"

namespace kuv {
namespace {

using namespace std::chrono_literals;

// Whether another thread gets the lock within a short wait (giving it back at once).
bool FreeForAnotherThread(const std::string& name) {
  bool got = false;
  std::thread other([&] {
    try {
      AcquireNamedLock(name, 50ms);
      ReleaseNamedLock(name);
      got = true;
    } catch (const Exception&) {
    }
  });
  other.join();
  return got;
}

TEST_F(ScriptInterpreterTest, ALockIsHeldToTheEndOfTheTransactionAndTakenAgainByItsHolder) {
  std::vector<bool> freeDuringRun;
  calls_.Answer = [&](const TCall&) -> TScriptRows {
    freeDuringRun.push_back(FreeForAnotherThread("fila_teste"));  // names ignore case
    return nullptr;
  };
  Run("#lock(FILA_TESTE); #call sonda(); #lock(Fila_Teste); #call sonda()");
  EXPECT_EQ(freeDuringRun, (std::vector<bool>{false, false}));
  EXPECT_TRUE(FreeForAnotherThread("FILA_TESTE"));

  ErrorOf("#lock(FILA_FALHA); select * from S_NO_SUCH_TABLE");  // rolled back: released too
  EXPECT_TRUE(FreeForAnotherThread("FILA_FALHA"));
}

TEST(NamedLocks, AWaitThatOutlastsItsTimeoutFailsWithTheName) {
  AcquireNamedLock("ocupado", 10ms);
  std::string error;
  std::thread other([&] {
    try {
      AcquireNamedLock("OCUPADO", 20ms);
    } catch (const Exception& e) {
      error = e.what();
    }
  });
  other.join();
  ReleaseNamedLock("ocupado");
  EXPECT_EQ(error, "Tempo esgotado aguardando o bloqueio OCUPADO");
}

}  // namespace
}  // namespace kuv
