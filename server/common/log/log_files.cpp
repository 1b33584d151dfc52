#include "server/common/log/log_files.h"

#include <atomic>
#include <mutex>

#include "platform/core/guarded_value.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/os/threads.h"
#include "platform/values/date_time.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/hash/hash_list.h"
#include "server/common/log/log_class.h"

namespace kuv {
namespace {

// Set when the registry is destroyed at exit: a host that ends a library from
// its own static objects runs the library's shutdown after this library's
// statics are gone, and entries written then are dropped instead of going to
// a file named from freed memory.
std::atomic<bool> gRegistryEnded{false};

struct LogRegistry {
  std::mutex lock;
  TGuardedValue<TLogSettings> settings;
  THashList logs{255};
  // Made when the first log file is written: a program that logs nothing
  // (kuvupd in a folder it publishes) leaves no empty folder behind.
  std::once_flag trace_folder_made;
  std::string trace_folder;
  LogRegistry() { logs.SetOwnership(THashOwnership::Object); }
  ~LogRegistry() { gRegistryEnded = true; }
};

LogRegistry& Registry() {
  static LogRegistry r;
  return r;
}

TLogClass& LogOf(const std::string& name, int32_t mode) {
  auto& r = Registry();
  std::lock_guard g(r.lock);
  void* data = nullptr;
  if (r.logs.Find(name, data)) return *static_cast<TLogClass*>(static_cast<TObject*>(data));
  auto* log = new TLogClass(name, mode);  // the first entry's mode stays with the log
  r.logs.Add(name, static_cast<TObject*>(log));
  return *log;
}

// The name and mode of an entry, as the request's log mode chooses them.
std::pair<std::string, int32_t> ChooseLog(const std::string& logName, IkuvServerContext* ctx) {
  if (!logName.empty() || !ctx) return {logName, lmPlain};
  int32_t mode = ctx->LogMode();
  if (mode == lmPerMethod) return {ctx->MethodName(), mode};
  if (mode == lmPerUser) return {ctx->UserName(), mode};
  return {"", mode};
}

}  // namespace

TLogSettings GetLogSettings() { return Registry().settings.Get(); }

void SetLogSettings(const TLogSettings& settings) { Registry().settings.Set(settings); }

std::string TraceFolder() {
  LogRegistry& r = Registry();
  std::call_once(r.trace_folder_made, [&r] {
    const std::string folder = ProgramFolder() + "trace";
    ForceDirectories(folder);
    r.trace_folder = DirectoryExists(folder) ? folder + "/" : ProgramFolder();
  });
  return r.trace_folder;
}

void LogWrite(int32_t level, const std::string& text, const std::string& logName) {
  if (gRegistryEnded) return;
  try {
    IntfPtr<IkuvServerContext> ctx = CurrentServerContext();
    if (level > GetLogSettings().LogLevel && !(ctx && ctx->LogLevel() >= level)) return;
    auto [name, mode] = ChooseLog(logName, ctx.get());
    TLogEntry entry{Now(), ctx ? ctx->LinePrefix() : 0, text, GetCurrentThreadId()};
    LogOf(name, mode).Write(entry);
  } catch (...) {
    // Logging never raises to its caller.
  }
}

}  // namespace kuv
