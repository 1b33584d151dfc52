#include "server/common/entry/lib_entry.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "server/common/entry/display_locale_settings.h"
#include "server/common/entry/idle_trim.h"
#include "server/common/entry/method_registry.h"
#include "server/common/log/log_files.h"

namespace kuv {
namespace {

// The call slots belong to this library: each library keeps its own even on one host thread.
thread_local IkuvInput* tInput = nullptr;
thread_local IkuvOutput* tOutput = nullptr;
thread_local IkuvDataPool* tContext = nullptr;
thread_local std::unique_ptr<std::vector<std::function<void()>>> tExitProcs;

std::atomic<TLibShutdownProc> gShutdownProc{nullptr};

// Seconds without a call of this library, after the last one ended, before
// it gives back the memory its calls left free.
constexpr std::chrono::seconds kLibraryIdleTrim{5};

// Counts the library's calls for its idle trim while one runs.
class IdleTrimScope {
 public:
  IdleTrimScope() { Trim().CallStarted(); }
  ~IdleTrimScope() { Trim().CallEnded(); }
  IdleTrimScope(const IdleTrimScope&) = delete;
  IdleTrimScope& operator=(const IdleTrimScope&) = delete;

 private:
  // Destroyed (its thread joined) when the library is unloaded.
  static TIdleTrim& Trim() {
    static TIdleTrim trim(kLibraryIdleTrim);
    return trim;
  }
};

// The names list of an unknown method's log goes out at most once a minute:
// a caller trying names cannot make the log grow with each try.
constexpr uint64_t kNamesLogInterval = 60000;

bool NamesLogDue() {
  static std::atomic<uint64_t> last{0};
  uint64_t now = GetTickCount64() + kNamesLogInterval;  // the first call is always due
  uint64_t before = last.load();
  return now - before >= kNamesLogInterval && last.compare_exchange_strong(before, now);
}

class EntryCall {
 public:
  EntryCall(const char* name, char* errorBuf) : name_(name), errorBuf_(errorBuf) {
    if (errorBuf_) errorBuf_[0] = '\0';
  }
  int32_t Result() const { return result_; }

  // One routine serves every failure path.
  void Fail(const std::string& text) {
    result_ = 100;
    if (!name_ || !errorBuf_) return;
    size_t n = text.size() < kMaxErrorText ? text.size() : kMaxErrorText;
    std::memcpy(errorBuf_, text.data(), n);
    errorBuf_[n] = '\0';
  }

 private:
  const char* name_;
  char* errorBuf_;
  int32_t result_ = 0;
};

// Restores the thread's slots whatever way the routine leaves.
class SlotScope {
 public:
  SlotScope(IkuvInput* in, IkuvOutput* out, IkuvDataPool* ctx) : in_(tInput), out_(tOutput), ctx_(tContext) {
    tInput = in;
    tOutput = out;
    tContext = ctx;
  }
  ~SlotScope() {
    tInput = in_;
    tOutput = out_;
    tContext = ctx_;
  }
  SlotScope(const SlotScope&) = delete;
  SlotScope& operator=(const SlotScope&) = delete;

 private:
  IkuvInput* in_;
  IkuvOutput* out_;
  IkuvDataPool* ctx_;
};

void RunExitProcs() {
  auto procs = std::move(tExitProcs);
  if (!procs) return;
  for (auto& p : *procs) {
    try {
      p();
    } catch (...) {
      // An exit routine changes neither the result nor the error text.
    }
  }
}

void RunMethod(EntryCall& call, const char* name, IkuvInput* input, IkuvOutput* output, IkuvDataPool* context) {
  std::string methodName = name ? name : "";
  TKuvMethodProc routine = method_registry::Find(methodName);
  if (!routine) {
    call.Fail(MethodNotFoundText(methodName, 2));
    if (NamesLogDue()) LogWrite(0, method_registry::Text(), "METHOD_NOT_FOUND");
  }
  SetDecimalSeparator('.');
  // What a method shows to a reader follows the host's settings file, read at the first call.
  static std::once_flag displayLocaleRead;
  std::call_once(displayLocaleRead, LoadDisplayLocale);
  if (routine) {
    SlotScope slots(input, output, context);
    routine(tInput, tOutput, tContext);
  }
}

}  // namespace

std::string MethodNotFoundText(const std::string& name, int which) {
  return std::string("Implementação do método "_w) + name + std::string(" não encontrada ("_w) +
         std::to_string(which) + ")";
}

int32_t KuvLibEntry(const char* name, IkuvInput* input, IkuvOutput* output, IkuvDataPool* context, char* errorBuf) {
  IntfPtr<IkuvInput> holdIn(input);
  IntfPtr<IkuvOutput> holdOut(output);
  IntfPtr<IkuvDataPool> holdCtx(context);
  EntryCall call(name, errorBuf);
  IdleTrimScope idle;
  if (!method_registry::Exists()) {
    call.Fail(MethodNotFoundText(name ? name : "", 1));
    return call.Result();
  }
  try {
    RunMethod(call, name, input, output, context);
  } catch (const std::exception& e) {
    call.Fail(e.what());
  } catch (...) {
    call.Fail("Erro de SO desconhecido");
  }
  RunExitProcs();
  return call.Result();
}

IntfPtr<IkuvDataPool> KuvGetContext() { return IntfPtr<IkuvDataPool>(tContext); }
IntfPtr<IkuvInput> KuvGetInput() { return IntfPtr<IkuvInput>(tInput); }

void KuvQueueThreadExitProc(std::function<void()> proc) {
  if (!tExitProcs) tExitProcs = std::make_unique<std::vector<std::function<void()>>>();
  tExitProcs->push_back(std::move(proc));
}

TLibShutdownProc SetLibShutdownProc(TLibShutdownProc proc) { return gShutdownProc.exchange(proc); }

void KuvLibShutdown() {
  if (auto proc = gShutdownProc.load()) proc();
}

}  // namespace kuv
