#include "host/remote_call.h"

#include <iostream>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/network_call.h"

namespace kuv {
namespace {

// The client framework logs in as login's user, with the password of its
// file or of standard input's first line.
void UseLogin(const TRemoteLogin& login) {
  TkuvClientSettings settings = TkuvClientCfg::Settings();
  settings.User = login.User;
  settings.PasswordFile = login.PasswordFile;
  TkuvClientCfg::SetSettings(settings);
  if (!login.PasswordFile.empty()) return;
  TkuvClientCfg::SetPasswordSource([] {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Utf8ToCp1252(line);
  });
}

}  // namespace

TScriptRows CallServedHost(const TRemoteLogin& login, const std::string& method, const THostValues& params) {
  if (login.User.empty()) throw Exception("kuvhost: --server needs --user: the user of the server's store to log in as");
  std::vector<std::string> names;
  std::vector<Variant> values;
  for (const auto& [name, value] : params) {
    if (value.IsInterface()) throw Exception("kuvhost: --server takes name=value parameters only: " + name);
    names.push_back(name);
    values.push_back(value);
  }
  UseLogin(login);
  // The person waiting learns that the server does not answer yet (it is
  // tried for 15 s before the call fails).
  SetConnectWaitNotice([](const std::string& address) {
    std::cerr << Cp1252ToUtf8("kuvhost: tentando " + address + "\x85") << std::endl;
  });
  std::unique_ptr<TkuvRecordset> answer = CallServerAt(login.Address, {}, method, names, values);
  return RowsFromSavedText(answer->SaveToString());
}

}  // namespace kuv
