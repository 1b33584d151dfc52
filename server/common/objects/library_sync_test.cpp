#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "server/common/objects/library_synchronizer.h"
#include "server/common/objects/main_thread.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/objects/module_class.h"

namespace kuv {
namespace {

// Runs the main thread's calls until done is set (at most about 5 s).
template <class Pump>
void PumpUntil(const std::atomic<bool>& done, Pump pump) {
  for (int i = 0; i < 500 && !done; ++i) pump();
}

TEST(MainThread, SynchronizedCallsRunOnTheMainThreadAndRaiseInTheCaller) {
  SetMainThread();
  std::atomic<bool> done{false};
  bool ranOnMain = false;
  std::string error;
  std::thread worker([&] {
    SynchronizeWithMainThread([&] { ranOnMain = IsMainThread(); });
    try {
      SynchronizeWithMainThread([] { throw Exception("falhou"); });
    } catch (const Exception& e) {
      error = e.Message();
    }
    done = true;
  });
  PumpUntil(done, [] { CheckSynchronize(10); });
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(error, "falhou");
}

int g_wakes = 0;
void CountWake() { ++g_wakes; }

// The host's own loop and the routines two libraries were given to post into it.
TMainThreadQueue* g_host = nullptr;
std::atomic<int> g_posted{0};
void PostToHost(void (*call)()) { g_host->Queue(call); }
void CountAndPostToHost(void (*call)()) {
  ++g_posted;
  g_host->Queue(call);
}

TEST(LibrarySynchronizer, HostLoopRunsTheLibraryCallsAndFreeingRestoresTheChain) {
  TWakeMainThreadProc before = SetWakeMainThread(&CountWake);
  TMainThreadQueue host;  // on this thread
  g_host = &host;
  {
    TLibrarySynchronizer outer(&PostToHost);
    TLibrarySynchronizer inner(&CountAndPostToHost);
    EXPECT_EQ(TLibrarySynchronizer::Current(), &inner);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      SynchronizeWithMainThread([] {});
      done = true;
    });
    // Only the host's loop runs here: the library's call reaches it through the wake-up.
    PumpUntil(done, [&] { host.WaitAndProcess(10); });
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(g_posted, 1);
  }
  EXPECT_EQ(TLibrarySynchronizer::Current(), nullptr);
  QueueToMainThread([] {});
  EXPECT_EQ(g_wakes, 1) << "the wake-up routine from before the synchronizers is back";
  CheckSynchronize(0);
  SetWakeMainThread(before);
  g_host = nullptr;
}

int32_t BoxA(const std::string&, const std::string&, uint32_t) { return 7; }
int32_t BoxB(const std::string&, const std::string&, uint32_t) { return 8; }
int32_t Dialog(const std::string&, TMsgDlgType, uint32_t, int32_t) { return 9; }

TEST(RoutineHooks, InstallingAndRemovingLeavesTheRoutineAsItWas) {
  TRoutineSlot<TMessageBoxProc> slot(&BoxA);
  TMessageBoxProc saved = nullptr;
  InstallCodeHook(slot, &BoxB, saved);
  EXPECT_EQ(slot("t", "c", 0), 8);
  RemoveCodeHook(slot, saved);
  EXPECT_EQ(slot.Get(), &BoxA);
}

TEST(RoutineHooks, MessageBoxHooksComeBackOnlyWhenInstalled) {
  TMessageBoxProc original = MessageBoxRoutine().Get();
  RemoveMessageBoxHooks();  // no mark: nothing changes
  EXPECT_EQ(MessageBoxRoutine().Get(), original);
  InstallMessageBoxHooks(&BoxA, &Dialog);
  InstallMessageBoxHooks(&BoxB, &Dialog);
  EXPECT_TRUE(MessageBoxHooksInstalled());
  EXPECT_EQ(MessageBox("texto", "Erro", MB_ICONERROR), 8);
  EXPECT_EQ(MessageDlg("texto", mtError, mbOK), 9);
  RemoveMessageBoxHooks();
  EXPECT_FALSE(MessageBoxHooksInstalled());
  EXPECT_EQ(MessageBoxRoutine().Get(), original);
}

struct IAnswer : IInterface {
  static constexpr TGUID IID{0x5A5A0001, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  virtual int32_t Answer() = 0;
};
class TAnswer : public TCOMObject, public IAnswer {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IAnswer)
  int32_t Answer() override { return 42; }
};
constexpr TGUID kAnswerClass{0x5A5A0002, 0, 0, {}};

TEST(ModuleClass, RegisteredUnderTheModulesOwnPath) {
  EXPECT_EQ(ModuleFileName(), ProgramPath()) << "linked into the program";
  RegisterModuleClass(kAnswerClass, &COMClassOf<TAnswer>);
  IntfPtr<IAnswer> answer;
  ASSERT_TRUE(CreateRegisteredObject(ModuleFileName(), nullptr, kAnswerClass, IIDOf<IAnswer>(),
                                     reinterpret_cast<void**>(answer.Receive())));
  EXPECT_EQ(answer->Answer(), 42);
  ClearClassObjects();
}

}  // namespace
}  // namespace kuv
