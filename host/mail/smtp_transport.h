#pragma once
// One message handed to a mail server over SMTP, through libcurl. The
// connection uses TLS with the server's certificate checked (implicit TLS on
// port 465, STARTTLS required elsewhere); plain SMTP only to a server whose
// every address is a loopback one. Credentials go to the server only: no
// error text carries them.
//
// The server's certificate is checked against the certificates of the PEM
// file CaFile, or the system's store when it is empty (mail_settings.h).
#include <map>
#include <string>
#include <vector>

namespace kuv {

struct TSmtpAccount {
  std::string Server;
  int Port = 25;
  bool Ssl = false;  // the account asks for TLS (always used off loopback)
  std::string User;
  std::string Password;  // none: no login
  std::string CaFile;    // certificates that verify the server; empty: the system's store
};

enum class TSmtpSecurity {
  Plain,        // in the clear: a loopback server, no TLS asked
  StartTls,     // STARTTLS required
  ImplicitTls,  // TLS from the first byte (port 465)
};

// How the connection to the account's server is made.
TSmtpSecurity SmtpSecurity(const TSmtpAccount& account);

// True when every address the name resolves to is a loopback address.
bool IsLoopbackHost(const std::string& host);

// Sends the MIME text (lines ending in CR LF) from the envelope sender to
// the envelope recipients the server accepts, and answers those it refused,
// each with the server's answer to it. Raises the transport's error text
// when nothing was sent for another reason than every recipient refused.
std::map<std::string, std::string> SendSmtp(const TSmtpAccount& account, const std::string& from,
                                            const std::vector<std::string>& recipients, const std::string& mime);

}  // namespace kuv
