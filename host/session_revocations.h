#pragma once
// Ending a user's sessions when the user's password changes or the user
// goes. The serving process ends them itself for a change made through it;
// `kuvhost user passwd` and `user del` run in a process of their own, so
// they note the user and the time in "revoked_sessions.inf" beside the
// host, and the serving process looks at that file before each call and
// ends the user's sessions opened before the time noted.
//
// File layout (an ini file, written under its named mutex):
//   [REVOKED]
//   <user name>=<the platform's date-time, as a decimal number>
#include <sys/stat.h>

#include <functional>
#include <mutex>
#include <string>

#include "host/host_sessions.h"

namespace kuv {

class THost;

// Ends the sessions that ends picks, and cancels their running calls.
void EndSessions(THost& host, const std::function<bool(const THostSessionInfo&)>& ends);
// Notes in the folder's file that the user's sessions opened until now end.
void RevokeUserSessions(const std::string& programFolder, const std::string& user);

class TSessionRevocations {
 public:
  explicit TSessionRevocations(const std::string& programFolder);
  // Ends the sessions the file revokes, when it changed since the last look.
  void Apply(THost& host);

 private:
  std::string path_;
  std::mutex lock_;
  struct stat seen_ {};  // the file as last read; all zero while it was absent
};

}  // namespace kuv
