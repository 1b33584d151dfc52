#pragma once
// The sender, standing in for the application server's messenger service:
// one pass over this server's e-mail queue ("MESSENGER.QUEUE.ListByType"
// with TYPE "email", which needs the system library loaded). Each listed
// message's stored MIME text goes, without its Bcc header, to its pending
// recipients through the default account of KUVSYS_EMAILS_ACCOUNT, the
// server's certificate checked as mail_settings.h says. Success
// marks the recipients "S"; a failure adds 1 to the message's N_ERROS and
// stores its text in the recipients' MSG, leaving them "P" for a later pass.
// A failed message's DATA_FILA is cleared for that pass to list it again:
// the listing's window, "current_timestamp-(2*1/24)", was written for the
// older dialect's division and is no window at all in dialect 3 (2*1/24 is
// the integer 0), so a message once listed would never be listed again.
// Each message's outcome is committed on its own.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

class THost;

struct TMailOutcome {
  int32_t Message = 0;  // MSG_DADOS
  bool Sent = false;
  std::string Error;
};

std::vector<TMailOutcome> SendQueuedMail(THost& host);

}  // namespace kuv
