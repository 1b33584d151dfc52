#pragma once
// workstations.inf beside the host: every top-level call adds 1 to
// [accesscount] of its workstation and sets its [lastaccess] to the time of
// the call. The workstation is the context's tag "KUVCONTEXT/WORKSTATION/1.0",
// else this machine's name.
//
// The first call of a log is written at once, by its caller; later calls
// count in memory, and the file is written at most once per interval (a
// second) and when the log ends, whole (temporary file and rename) under a
// named mutex, each process adding its counts since its last write to the
// file's and keeping the later of the two last accesses. So hosts of one
// installation do not lose each other's counts, and a crash loses at most
// the last interval's.
//
// A log whose owner outlives the process's end (a host kept to the end of a
// program, or one that is itself a static object) is ended when exit()
// begins: its writer stopped and what is pending written before the static
// objects a write goes through are destroyed, not by a writer that wakes
// while they are.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/values/date_time.h"

namespace kuv {

inline constexpr const char* kContextWorkstationTag = "KUVCONTEXT/WORKSTATION/1.0";
inline constexpr size_t kMaxWorkstationName = 64;

// A tag of the call's context text read as a tag bag; empty when the context
// is of another form or lacks the tag.
std::string ContextTag(const std::string& contextText, const std::string& tag);
// The name becomes a key of an ini file: it must be printable, at most
// kMaxWorkstationName bytes, without "=", "[", "]" or line breaks; raises
// "Nome de estação de trabalho inválido" for any other.
void CheckWorkstationName(const std::string& name);
// The context's workstation, checked, else this machine's name.
std::string ContextWorkstation(const std::string& contextText);

class TWorkstationLog {
 public:
  explicit TWorkstationLog(const std::string& programFolder,
                           std::chrono::milliseconds interval = std::chrono::seconds(1));
  // Writes what is pending (nothing when the process's end ended the log).
  ~TWorkstationLog();
  TWorkstationLog(const TWorkstationLog&) = delete;
  TWorkstationLog& operator=(const TWorkstationLog&) = delete;

  // One call of the workstation, now.
  void Count(const std::string& workstation);
  // Writes the pending counts now; raises when the file cannot be written
  // (the counts stay pending).
  void Save();

 private:
  struct TPending {
    int64_t Calls = 0;
    TDateTime Last = 0;
  };
  using TPendingMap = std::map<std::string, TPending>;
  // The first write, then the writer thread, once the log is listed to be
  // ended at exit.
  void StartWriter();
  // The writer thread: a write at most once per interval while counts come.
  void WriteLater();
  // Stops the writer and writes what is pending; only the first call does.
  void Finish();
  void Unlist();
  // Ends the listed logs: the exit routine.
  static void FinishAtExit();
  // Sets the exit routine after a write has run (written: it succeeded).
  static void FinishAtExitAfterWrite(bool written);
  void SaveOrLog();  // failures go to the log "KUVHOST"
  void Merge(const TPendingMap& counts);  // counts go back to pending_ (lock_ held)
  void Write(const TPendingMap& counts) const;

  const std::string path_, mutex_name_;
  const std::chrono::milliseconds interval_;
  std::mutex save_lock_;  // one write at a time
  std::mutex lock_;       // what follows
  std::condition_variable wake_;
  TPendingMap pending_;
  bool stop_ = false;
  bool finished_ = false;
  bool listed_ = false;  // among the logs ended at exit (their list's lock)
  std::once_flag started_;
  std::thread writer_;  // started by the first count
};

}  // namespace kuv
