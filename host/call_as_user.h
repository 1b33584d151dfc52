#pragma once
// The host's nested call as another user (IkuvCallAsUser): what the viewlet
// refresh needs to run a stored page's queries as the page's owner, so that
// the request cache keeps their answers for that user.
//
// Granted only to a request whose caller may run the schedulers (an
// administrator or [REPORTS] SCHEDULE_USER, schedule_caller.h); anyone else
// is refused before the store is read. The user must be in the host's
// security store, and the last element of its group path must be the group
// (ignoring case); the nested requests then carry the store's spelling of
// both. Body runs as a request of the host's own nested in the caller's: no
// task, no journal row; the calls it makes are nested requests of it.
//
// The caller's right and each user's record are checked at a request's
// first call as that user and trusted for the rest of the request: a
// refresh of many pages of one owner reads the store once.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/user_login.h"

namespace kuv {

class THostRequest;

class TCallAsUser {
 public:
  explicit TCallAsUser(THostRequest& request) : request_(request) {}
  void Call(const std::string& user, const std::string& group, const std::function<void()>& body);

 private:
  void CheckGranted();
  const std::optional<THostIdentity>& Identity(const std::string& user);

  THostRequest& request_;
  bool granted_ = false;
  std::map<std::string, std::optional<THostIdentity>> identities_;  // by the name asked for
};

// "Usuário da página não confere: <group>\<user>".
std::string PageUserMismatchText(const std::string& user, const std::string& group);

}  // namespace kuv
