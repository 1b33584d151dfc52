#pragma once
// One log name: its mode, its named mutex and the file it has open.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/stream.h"
#include "platform/os/named_mutex.h"
#include "server/common/hash/object.h"

namespace kuv {

enum TLogMode : int32_t { lmPlain = 0, lmPerMethod = 1, lmPerUser = 2 };

struct TLogEntry {
  double Time = 0;           // the platform's date-time
  int32_t LinePrefix = 0;    // 0 when none
  std::string Text;
  uint32_t ThreadId = 0;
};

class TLogClass : public TObject {
 public:
  TLogClass(std::string name, int32_t mode);
  // Writes one entry; drops it when the mutex stays taken for 1000 ms or the file cannot be opened.
  void Write(const TLogEntry& entry);
  const std::string& Name() const { return name_; }
  int32_t Mode() const { return mode_; }

  // The file name of an entry at that time (within the trace folder).
  std::string FileNameAt(double time) const;
  // Whether a file of the trace folder is one of this log's: its name for
  // some date or hour, or the "_BIG.txt" copy of one.
  bool OwnsFile(const std::string& fileName) const;

 private:
  std::string FilePrefix() const;
  const char* DateFormat() const;
  bool OpenFile(const std::string& path);
  void RotateBefore(const std::string& path, int64_t lineSize);
  std::vector<std::string> FilesByAge() const;
  void Prune();

  std::string name_;
  int32_t mode_;
  TMutex mutex_;
  std::unique_ptr<THandleStream> file_;
  std::string file_name_;
};

// A log name reduced to a plain file-name part: names that come from users or
// methods must not leave the trace folder.
std::string SafeLogName(const std::string& name);
// "KUV_LOG_MUTEX_" + signed hash of the program path + "_" + name.
std::string LogMutexName(const std::string& name);
// One line: [prefix "-"] pid "-" tid " " "mm/dd/yy hh:nn:ss:zzz" " " text CR LF.
std::string FormatLogLine(const TLogEntry& entry, uint32_t processId);

}  // namespace kuv
