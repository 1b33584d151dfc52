#pragma once
// The sender, standing in for the application server's messenger service:
// one pass over this server's e-mail queue ("MESSENGER.QUEUE.ListByType"
// with TYPE "email", which needs the system library loaded). Each listed
// message's stored MIME text goes, without its Bcc header, to its pending
// recipients through the default account of KUVSYS_EMAILS_ACCOUNT. Success
// marks the recipients "S"; a failure adds 1 to the message's N_ERROS and
// stores its text in the recipients' MSG, leaving them "P" for a later pass.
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
