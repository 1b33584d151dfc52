#include "server/common/log/log_class.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/os/threads.h"
#include "platform/values/date_time.h"
#include "server/common/hash/super_fast_hash.h"
#include "server/common/log/log_files.h"

namespace kuv {
namespace {

constexpr uint32_t kMutexWaitMs = 1000;
constexpr mode_t kLogFileMode = 0640;

std::string ProgramBaseName() { return ChangeFileExt(ExtractFileName(ProgramPath()), ""); }

}  // namespace

std::string SafeLogName(const std::string& name) {
  std::string s;
  for (char c : name)
    if (c != '/' && c != '\\' && c != '\0') s.push_back(c);
  for (size_t p; (p = s.find("..")) != std::string::npos;) s.erase(p, 2);
  return s;
}

std::string LogMutexName(const std::string& name) {
  std::string path = ProgramPath();
  auto hash = static_cast<int32_t>(path.empty() ? 0 : SuperFastHash(path.data(), static_cast<int>(path.size())));
  return "KUV_LOG_MUTEX_" + std::to_string(hash) + "_" + name;
}

std::string FormatLogLine(const TLogEntry& entry, uint32_t processId) {
  std::string line;
  line.reserve(entry.Text.size() + 48);
  if (entry.LinePrefix != 0) line += std::to_string(entry.LinePrefix) + "-";
  line += std::to_string(processId) + "-" + std::to_string(entry.ThreadId) + " ";
  line += FormatDateTime("mm/dd/yy hh:nn:ss:zzz", entry.Time) + " ";
  line += entry.Text;
  line += "\r\n";
  return line;
}

TLogClass::TLogClass(std::string name, int32_t mode)
    : name_(SafeLogName(name)), mode_(mode), mutex_(LogMutexName(name_)) {}

std::string TLogClass::FilePrefix() const {
  switch (mode_) {
    case lmPerMethod: return "@M_" + name_ + "_";
    case lmPerUser: return "@U_" + name_ + "_";
    default: return ProgramBaseName() + name_ + "_";
  }
}

const char* TLogClass::DateFormat() const {
  return mode_ == lmPerMethod || mode_ == lmPerUser ? "yymmdd" : "yymmdd_hh";
}

std::string TLogClass::FileNameAt(double time) const {
  return FilePrefix() + FormatDateTime(DateFormat(), time) + ".txt";
}

bool TLogClass::OwnsFile(const std::string& fileName) const {
  std::string prefix = FilePrefix();
  std::string_view format = DateFormat();
  if (!fileName.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(fileName).substr(prefix.size());
  if (rest.size() < format.size()) return false;
  for (size_t i = 0; i < format.size(); ++i)
    if (format[i] == '_' ? rest[i] != '_' : !std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
  rest.remove_prefix(format.size());
  return rest == ".txt" || rest == "_BIG.txt";
}

bool TLogClass::OpenFile(const std::string& path) {
  file_.reset();
  file_name_.clear();
  // Never through a link: the file is created or appended to where it is named.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kLogFileMode);
  if (fd < 0) return false;
  file_ = std::make_unique<THandleStream>(fd, true);
  file_name_ = path;
  return true;
}

// Copies the file to its "_BIG.txt" name and empties it when the line would
// take it past the maximum size, so that no file outgrows it (but for a
// single line longer than the maximum, which is written whole).
void TLogClass::RotateBefore(const std::string& path, int64_t lineSize) {
  int64_t max = GetLogSettings().MaxFileSize;
  if (max <= 0) return;
  int64_t size = file_->GetSize();
  if (size == 0 || size + lineSize <= max) return;
  std::string big = path.substr(0, path.size() - 4) + "_BIG.txt";
  try {
    file_->Seek(0, SeekOrigin::Begin);
    WriteFileAtomic(big, ReadToEnd(file_->Handle(), path), kLogFileMode);
    file_->SetSize(0);
  } catch (const std::exception&) {
    // Logging never fails its caller; the file just keeps growing.
  }
}

void TLogClass::Write(const TLogEntry& entry) {
  if (!mutex_.TryAcquire(kMutexWaitMs)) return;
  std::string path = TraceFolder() + FileNameAt(entry.Time);
  bool opened = false;
  if (!file_ || path != file_name_) {
    if (!OpenFile(path)) {
      mutex_.Release();
      return;
    }
    opened = true;
  }
  std::string line = entry.Text.empty() ? std::string() : FormatLogLine(entry, GetCurrentProcessId());
  RotateBefore(path, static_cast<int64_t>(line.size()));
  if (!line.empty()) file_->Write(line.data(), static_cast<int64_t>(line.size()));
  mutex_.Release();
  if (opened && GetLogSettings().MaxFileSize > 0) Prune();
}

// The log's files, oldest first: by date and hour, a "_BIG.txt" copy before
// the file it was copied from.
std::vector<std::string> TLogClass::FilesByAge() const {
  std::vector<std::string> names = ListFiles(TraceFolder(), FilePrefix() + "*.txt");
  std::erase_if(names, [&](const std::string& n) { return !OwnsFile(n); });
  size_t dateAt = FilePrefix().size(), dateSize = std::string_view(DateFormat()).size();
  auto key = [&](const std::string& n) { return std::make_pair(n.substr(dateAt, dateSize), !n.ends_with("_BIG.txt")); };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  return names;
}

void TLogClass::Prune() {
  std::string folder = TraceFolder();
  std::vector<std::string> names = FilesByAge();
  auto settings = GetLogSettings();
  int64_t limit = std::max(settings.MaxFileSize, settings.TotalSizePerLog);
  int64_t total = 0;
  for (size_t i = names.size(); i-- > 0;) {
    int64_t size = FileSize(folder + names[i]);
    if (size < 0) continue;
    total += size;
    if (total <= limit) continue;
    for (size_t k = 0; k <= i && k + 1 < names.size(); ++k) DeleteFile(folder + names[k]);
    return;
  }
}

}  // namespace kuv
