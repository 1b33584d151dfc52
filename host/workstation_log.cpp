#include "host/workstation_log.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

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
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  SaveOrLog();
}

void TWorkstationLog::Count(const std::string& workstation) {
  std::lock_guard<std::mutex> hold(lock_);
  const bool first = pending_.empty();
  TPending& pending = pending_[workstation];
  ++pending.Calls;
  pending.Last = Now();
  if (!writer_.joinable() && !stop_) writer_ = std::thread([this] { WriteLater(); });
  // The writer waits for the first count only: waking it for every call
  // would cost each call a switch to it and back.
  if (first) wake_.notify_one();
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
    std::lock_guard<std::mutex> hold(lock_);
    Merge(counts);
    throw;
  }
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
