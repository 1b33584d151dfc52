#pragma once
// One message handed to a mail server over SMTP, through libcurl. The
// connection uses TLS with the server's certificate checked (implicit TLS on
// port 465, STARTTLS required elsewhere); plain SMTP only to a server whose
// every address is a loopback one. Credentials go to the server only: no
// error text carries them.
#include <string>
#include <vector>

namespace kuv {

struct TSmtpAccount {
  std::string Server;
  int Port = 25;
  bool Ssl = false;  // the account asks for TLS (always used off loopback)
  std::string User;
  std::string Password;  // none: no login
};

// True when every address the name resolves to is a loopback address.
bool IsLoopbackHost(const std::string& host);

// Sends the MIME text (lines ending in CR LF) from the envelope sender to
// the envelope recipients; raises the transport's error text.
void SendSmtp(const TSmtpAccount& account, const std::string& from, const std::vector<std::string>& recipients,
              const std::string& mime);

}  // namespace kuv
