#pragma once
// The sender, standing in for the application server's messenger service:
// one pass over this server's e-mail queue ("MESSENGER.QUEUE.ListByType"
// with TYPE "email", which needs the system library loaded). Each listed
// message's stored MIME text goes, without its Bcc header, to its pending
// recipients through the default account of KUVSYS_EMAILS_ACCOUNT, the
// server's certificate checked as mail_settings.h says. A recipient that is
// a user name goes to that user's recipient address. Each recipient the
// server accepts becomes "S"; one it refuses, one that is neither an address
// nor a user with an address, and every one when the message could not be
// sent at all keep the reason (the server's answer) in MSG and stay "P", so
// a later pass sends to them alone. A recipient row that lists several
// addresses, some accepted and some refused, keeps the accepted ones and
// becomes "S", each refused address a "P" row of its own with the server's
// answer: only those are sent again. A message with any failed recipient adds
// 1 to its N_ERROS, and the failure is written to the log KUVHOST_MAIL.
// The passes of one installation (program folder) exclude each other: a
// pass that does not get the lock "KUV_MAIL_SEND_LOCK:" + program folder
// within 500 ms sends nothing and logs so. So every message an earlier pass
// listed (DATA_FILA set) was listed by a pass that ended, whether it failed
// the message or died before it got to it (a kill, a SIGTERM): each pass
// first clears DATA_FILA of those below [MAIL] MAX_ERRORS failures
// (mail_settings.h; none counted yet is 0), for the listing to take them
// again. The listing's window, "current_timestamp-(2*1/24)", was written for
// the older dialect's division and is no window at all in dialect 3 (2*1/24
// is the integer 0): it lists only what no pass holds, and relisting is this
// release's alone. A message that failed MAX_ERRORS passes stays in the
// queue, listed no more, its last error in MSG, until its N_ERROS is set
// back below MAX_ERRORS. Each message's outcome is committed on its own, so
// a pass that dies resends at most the message it was sending. A pass lists
// at most 50 messages; the rest wait for the next.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

class THost;

struct TMailOutcome {
  int32_t Message = 0;  // MSG_DADOS
  bool Sent = false;  // to every pending recipient
  std::string Error;  // the failed recipients, each with its reason
};

std::vector<TMailOutcome> SendQueuedMail(THost& host);
// Raises "Envio de e-mails: N mensagem(ns) falharam" when any did.
void CheckMailSent(const std::vector<TMailOutcome>& outcomes);

}  // namespace kuv
