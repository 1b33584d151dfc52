#include "host/workstation_log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <set>

#include "host/log_settings.h"
#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/named_mutex.h"
#include "platform/os/object_names.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/log/log_files.h"
#include "server/common/streams/tag_bag_view.h"

namespace kuv {

std::string ContextTag(const std::string& contextText, const std::string& tag) {
  return TagOfSavedBag(contextText, tag);  // read where it lies: a large context is not copied
}

void CheckWorkstationName(const std::string& name) {
  bool good = name.size() <= kMaxWorkstationName && name.find_first_of("=[]") == std::string::npos &&
              std::none_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
              });
  if (!good) throw Exception(std::string("Nome de estação de trabalho inválido"_w));
}

namespace {

// The logs whose writer runs, ended when exit() begins.
struct TLiveLogs {
  std::mutex Lock;
  std::set<TWorkstationLog*> Logs;
};

TLiveLogs& LiveLogs() {
  static TLiveLogs logs;
  return logs;
}

// Set by the exit routine: the static objects a write goes through may be
// gone from then on, so a log starts no writer and writes nothing more.
std::atomic<bool> gFinishedAtExit{false};

const std::string& MachineName() {
  static const std::string name = [] {
    char text[256] = {};
    gethostname(text, sizeof text - 1);
    return std::string(text);
  }();
  return name;
}

}  // namespace

std::string ContextWorkstation(const std::string& contextText) {
  std::string workstation = ContextTag(contextText, kContextWorkstationTag);
  CheckWorkstationName(workstation);
  return workstation.empty() ? MachineName() : workstation;
}

TWorkstationLog::TWorkstationLog(const std::string& programFolder, std::chrono::milliseconds interval)
    : path_(programFolder + "workstations.inf"),
      mutex_name_("kuvhost.workstations." + NameHashHex(programFolder)),
      interval_(interval) {}

TWorkstationLog::~TWorkstationLog() {
  if (gFinishedAtExit) return;  // ended by the exit routine, or counted since
  if (listed_) Unlist();
  Finish();
}

void TWorkstationLog::Count(const std::string& workstation) {
  bool first;
  {
    std::lock_guard<std::mutex> hold(lock_);
    first = pending_.empty();
    TPending& pending = pending_[workstation];
    ++pending.Calls;
    pending.Last = Now();
  }
  std::call_once(started_, [this] { StartWriter(); });
  // The writer waits for the first count only: waking it for every call
  // would cost each call a switch to it and back.
  if (first) wake_.notify_one();
}

void TWorkstationLog::StartWriter() {
  if (gFinishedAtExit) return;
  // Written by the caller: by the time the writer runs, every static object
  // a write goes through exists, made before the exit routine that ends it.
  SaveOrLog();
  TLiveLogs& live = LiveLogs();
  std::lock_guard<std::mutex> listing(live.Lock);
  std::lock_guard<std::mutex> hold(lock_);
  if (stop_ || gFinishedAtExit) return;
  live.Logs.insert(this);
  listed_ = true;
  writer_ = std::thread([this] { WriteLater(); });
}

void TWorkstationLog::WriteLater() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stop_) {
    wake_.wait(hold, [this] { return stop_ || !pending_.empty(); });
    // The counts of the next interval join these.
    if (wake_.wait_for(hold, interval_, [this] { return stop_; })) break;
    hold.unlock();
    SaveOrLog();  // a failed write is tried again after the next interval
    hold.lock();
  }
}

void TWorkstationLog::Finish() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (finished_) return;
    finished_ = stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  SaveOrLog();
}

void TWorkstationLog::Unlist() {
  TLiveLogs& live = LiveLogs();
  std::lock_guard<std::mutex> listing(live.Lock);
  live.Logs.erase(this);
  listed_ = false;
}

void TWorkstationLog::FinishAtExit() {
  std::set<TWorkstationLog*> logs;
  {
    TLiveLogs& live = LiveLogs();
    std::lock_guard<std::mutex> listing(live.Lock);
    logs.swap(live.Logs);
    gFinishedAtExit = true;
  }
  for (TWorkstationLog* log : logs) log->Finish();
}

// exit() destroys the static objects and runs its routines in the reverse
// order of their making, so the routine set after a write runs before the
// statics that write went through are destroyed. It is set after the first
// write, and again after the first that succeeded: a failed one may have
// stopped before it reached them all.
void TWorkstationLog::FinishAtExitAfterWrite(bool written) {
  static std::once_flag tried, succeeded;
  auto set = [] {
    LiveLogs();  // made before the routine, so destroyed after it
    std::atexit(&TWorkstationLog::FinishAtExit);
  };
  std::call_once(tried, set);
  if (written) std::call_once(succeeded, set);
}

void TWorkstationLog::Save() {
  std::lock_guard<std::mutex> saving(save_lock_);
  TPendingMap counts;
  {
    std::lock_guard<std::mutex> hold(lock_);
    counts.swap(pending_);
  }
  if (counts.empty()) return;
  try {
    Write(counts);
  } catch (...) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      Merge(counts);
    }
    FinishAtExitAfterWrite(false);
    throw;
  }
  FinishAtExitAfterWrite(true);
}

void TWorkstationLog::SaveOrLog() {
  try {
    Save();
  } catch (const std::exception& e) {
    LogWrite(0, e.what(), kHostLog);
  }
}

void TWorkstationLog::Merge(const TPendingMap& counts) {
  for (const auto& [workstation, counted] : counts) {
    TPending& pending = pending_[workstation];
    pending.Calls += counted.Calls;
    pending.Last = std::max(pending.Last, counted.Last);
  }
}

void TWorkstationLog::Write(const TPendingMap& counts) const {
  TMutex mutex(mutex_name_);
  TMutexLock hold(mutex);
  TMemIniFile ini(path_);
  for (const auto& [workstation, counted] : counts) {
    const int64_t calls = ini.ReadInteger("accesscount", workstation, 0) + counted.Calls;
    ini.WriteInteger("accesscount", workstation, static_cast<int32_t>(std::min<int64_t>(calls, INT32_MAX)));
    // Another process may have written a later access.
    TDateTime stored = 0;
    if (!TryStrToDateTime(ini.ReadString("lastaccess", workstation, ""), stored) || stored < counted.Last)
      ini.WriteString("lastaccess", workstation, DateTimeToStr(counted.Last));
  }
  ini.UpdateFile();
}

}  // namespace kuv
