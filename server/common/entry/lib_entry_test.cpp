#include "server/common/entry/lib_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "server/common/entry/method_registry.h"
#include "server/common/entry/quiet_data_pool_for_tests.h"
#include "server/common/log/log_files.h"

using namespace kuv;

namespace {

const ScratchProgramFolder kProgramInTempFolder("host");

class FakePool : public TInterfacedObject, public TQuietDataPoolForTests {
 public:
  KUV_INTERFACED(FakePool, IkuvDataPool)
};

int gFirstRuns = 0, gSecondRuns = 0;
IkuvDataPool* gSeenAfterInner = nullptr;
std::string gLongMessage;

void First(IkuvInput*, IkuvOutput*, IkuvDataPool*) { ++gFirstRuns; }
void Second(IkuvInput*, IkuvOutput*, IkuvDataPool*) { ++gSecondRuns; }
void RaiseLong(IkuvInput*, IkuvOutput*, IkuvDataPool*) { throw Exception(gLongMessage); }
void RaiseOther(IkuvInput*, IkuvOutput*, IkuvDataPool*) { throw 42; }
void Inner(IkuvInput*, IkuvOutput*, IkuvDataPool* ctx) {
  if (KuvGetContext().get() != ctx) throw Exception("inner context not installed");
}
void Outer(IkuvInput*, IkuvOutput*, IkuvDataPool*) {
  IntfPtr<IkuvDataPool> innerCtx(new FakePool);
  char buf[10240];
  if (KuvLibEntry("teste.inner", nullptr, nullptr, innerCtx.get(), buf) != 0) throw Exception(buf);
  gSeenAfterInner = KuvGetContext().get();
}
void QueueExits(IkuvInput*, IkuvOutput*, IkuvDataPool*) {
  KuvQueueThreadExitProc([] { throw Exception("ignored"); });
  KuvQueueThreadExitProc([] { ++gSecondRuns; });
}

const bool kRegistered = [] {
  KuvRegisterMethod("Teste.Um", First);
  KuvRegisterMethod("TESTE.UM", Second);  // same name in another case: ignored
  KuvRegisterMethod("teste.long", RaiseLong);
  KuvRegisterMethod("teste.other", RaiseOther);
  KuvRegisterMethod("teste.inner", Inner);
  KuvRegisterMethod("teste.outer", Outer);
  KuvRegisterMethod("teste.exits", QueueExits);
  return true;
}();

struct Buffer {
  std::vector<char> bytes = std::vector<char>(10241, 'x');
  char* get() { return bytes.data(); }
  std::string text() const { return bytes.data(); }
};

}  // namespace

TEST(LibEntry, FirstRegistrationOfANameWinsInEitherCase) {
  Buffer buf;
  EXPECT_EQ(KuvLibEntry("teste.um", nullptr, nullptr, nullptr, buf.get()), 0);
  EXPECT_EQ(KuvLibEntry("TESTE.UM", nullptr, nullptr, nullptr, buf.get()), 0);
  EXPECT_EQ(gFirstRuns, 2);
  EXPECT_EQ(gSecondRuns, 0);
  EXPECT_EQ(buf.text(), "");
}

TEST(LibEntry, UnregisteredNameGivesTextTwoAndLogsEveryName) {
  Buffer buf;
  EXPECT_EQ(KuvLibEntry("nada.aqui", nullptr, nullptr, nullptr, buf.get()), 100);
  EXPECT_EQ(buf.text(), "Implementação do método nada.aqui não encontrada (2)"_w);
  std::string log = ReadFileBytes(TraceFolder() + "hostMETHOD_NOT_FOUND_" + FormatDateTime("yymmdd_hh", Now()) + ".txt");
  EXPECT_NE(log.find("teste.exits\r\nteste.inner\r\nteste.long\r\nteste.other\r\nteste.outer\r\nTeste.Um\r\n"),
            std::string::npos)
      << log;
  // The list goes out at most once a minute, however many names are tried.
  for (int i = 0; i < 5; ++i) KuvLibEntry("outra.coisa", nullptr, nullptr, nullptr, buf.get());
  EXPECT_EQ(ReadFileBytes(TraceFolder() + "hostMETHOD_NOT_FOUND_" + FormatDateTime("yymmdd_hh", Now()) + ".txt").size(),
            log.size());
}

TEST(LibEntry, NilNameOrBufferStillFailsWithoutCopying) {
  Buffer buf;
  EXPECT_EQ(KuvLibEntry(nullptr, nullptr, nullptr, nullptr, buf.get()), 100);
  EXPECT_EQ(buf.text(), "");  // the first byte is cleared, nothing copied without a name
  EXPECT_EQ(KuvLibEntry("nada", nullptr, nullptr, nullptr, nullptr), 100);
}

TEST(LibEntry, LongMessagesAreCutAt10239Characters) {
  gLongMessage = std::string(20000, 'm');
  Buffer buf;
  EXPECT_EQ(KuvLibEntry("teste.long", nullptr, nullptr, nullptr, buf.get()), 100);
  EXPECT_EQ(std::strlen(buf.get()), 10239u);
  EXPECT_EQ(buf.bytes[10240], 'x');  // nothing written past the terminating NUL
}

TEST(LibEntry, NonExceptionThrowsGiveTheUnknownErrorText) {
  Buffer buf;
  EXPECT_EQ(KuvLibEntry("teste.other", nullptr, nullptr, nullptr, buf.get()), 100);
  EXPECT_EQ(buf.text(), "Erro de SO desconhecido");
}

TEST(LibEntry, NestedCallGetsTheOuterContextBackAndSlotsAreRestored) {
  IntfPtr<IkuvDataPool> ctx(new FakePool);
  Buffer buf;
  EXPECT_EQ(KuvLibEntry("teste.outer", nullptr, nullptr, ctx.get(), buf.get()), 0) << buf.text();
  EXPECT_EQ(gSeenAfterInner, ctx.get());
  EXPECT_FALSE(KuvGetContext());
  EXPECT_FALSE(KuvGetInput());
  EXPECT_EQ(static_cast<FakePool*>(ctx.get())->RefCount(), 1);  // the entry dropped its references
}

TEST(LibEntry, ExitRoutinesRunAfterTheCallAndTheirFailuresAreSwallowed) {
  gSecondRuns = 0;
  Buffer buf;
  EXPECT_EQ(KuvLibEntry("teste.exits", nullptr, nullptr, nullptr, buf.get()), 0);
  EXPECT_EQ(gSecondRuns, 1);
  EXPECT_EQ(buf.text(), "");
}

TEST(LibEntry, DecimalSeparatorIsForcedToPoint) {
  SetDecimalSeparator(',');
  Buffer buf;
  KuvLibEntry("nada", nullptr, nullptr, nullptr, buf.get());
  EXPECT_EQ(DecimalSeparator(), '.');
}

namespace {
std::vector<int> gShutdownOrder;
TLibShutdownProc gPrevA = nullptr, gPrevB = nullptr;
void ShutdownA() {
  gShutdownOrder.push_back(1);
  if (gPrevA) gPrevA();
}
void ShutdownB() {
  gShutdownOrder.push_back(2);
  if (gPrevB) gPrevB();
}
}  // namespace

TEST(LibEntry, ShutdownRoutinesFormAChain) {
  KuvLibShutdown();  // nothing installed: nothing happens
  gPrevA = SetLibShutdownProc(ShutdownA);
  EXPECT_EQ(gPrevA, nullptr);
  gPrevB = SetLibShutdownProc(ShutdownB);
  EXPECT_EQ(gPrevB, ShutdownA);
  KuvLibShutdown();
  EXPECT_EQ(gShutdownOrder, (std::vector<int>{2, 1}));
  SetLibShutdownProc(nullptr);
}
