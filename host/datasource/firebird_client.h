#pragma once
// The process's Firebird client: the master interface, its utility interface
// and the dispatcher provider, and the conversion of Firebird failures into
// the system's exceptions.
//
// Embedded use: a database named by a plain path is opened by the engine
// plugin (Engine12) inside this process, with no server. The engine runs in
// its SuperServer mode there, so one process at a time opens a database file
// (another gets "Database already opened with engine instance, incompatible
// with current": the engine locks the file itself, whatever its lock
// folder); installations whose processes share a database name a Firebird
// server instead. The engine keeps its lock files and sort files in the
// folders that FIREBIRD_LOCK and FIREBIRD_TMP name; they are set, before the
// client library is first used, to "firebird/" in the installation's runtime
// folder (runtime_folder.h: in memory, so that a full data disk never backs
// the pages the engine maps from them) and to "firebird/tmp/" under the
// program folder. So every process of one installation shares its lock files
// and parallel installations (tests) do not collide. The engine reads them
// once: later changes of the program folder in the same process keep the
// first ones.
#include <firebird/Interface.h>

#include <string>
#include <utility>

#include "platform/core/exception.h"

namespace kuv {

// The SQL dialect every connection and statement speaks.
inline constexpr unsigned kDialect = 3;

// A failure reported by Firebird: the formatted status text and its first
// error code (isc_... of iberror.h).
class EFirebirdError : public Exception {
 public:
  EFirebirdError(std::string message, intptr_t code) : Exception(std::move(message)), code_(code) {}
  intptr_t Code() const { return code_; }
  bool Cancelled() const;  // the operation was cancelled from another thread

 private:
  intptr_t code_;
};

class TFirebirdClient {
 public:
  // Made on first use: creates the lock and temporary folders and sets the
  // environment before the client library reads its configuration.
  static TFirebirdClient& Instance();

  Firebird::IMaster* Master() const { return master_; }
  Firebird::IUtil* Util() const { return util_; }
  Firebird::IProvider* Provider() const { return provider_; }
  const std::string& LockFolder() const { return lockFolder_; }

  // Ends the embedded engine's threads and closes what is still attached; the
  // host calls it once at exit, after its attachments are gone.
  void Shutdown();

  [[noreturn]] void Raise(const Firebird::IStatus* status) const;

 private:
  TFirebirdClient();
  Firebird::IMaster* master_ = nullptr;
  Firebird::IUtil* util_ = nullptr;
  Firebird::IProvider* provider_ = nullptr;
  std::string lockFolder_;
};

// A status for one or more API calls, disposed with the scope.
class TFbStatus {
 public:
  TFbStatus() : wrapper_(TFirebirdClient::Instance().Master()->getStatus()) {}
  ~TFbStatus() { wrapper_.dispose(); }
  TFbStatus(const TFbStatus&) = delete;
  TFbStatus& operator=(const TFbStatus&) = delete;
  Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

 private:
  Firebird::ThrowStatusWrapper wrapper_;
};

// Runs API calls with a fresh status; a Firebird failure is raised as EFirebirdError.
template <class F>
auto FbCall(F&& f) {
  TFbStatus status;
  try {
    return f(status.get());
  } catch (const Firebird::FbException& e) {
    TFirebirdClient::Instance().Raise(e.getStatus());
  }
}

}  // namespace kuv
