#pragma once
// The messenger: e-mails built as MIME messages and queued, queued and
// received messages with their recipients, the queue of the calling server
// (told apart by its first MAC address), received e-mails of a user, the
// receive accounts, and the one-time move of the older e-mail settings into
// the account table. The configuration, the tables, the conversion of a
// stored message into an e-mail rowset and the notification event are the
// host's; every method reaches them through scripts.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// Raises text + " não é um endereço de e-mail válido!" unless every item of
// the list (email_list.h) passes IsValidEmailAddress; answers text as given.
std::string CheckEmailList(const std::string& text);
// The template with its first "{BODY}" replaced by the body.
std::string ApplyTemplate(const std::string& templateHtml, const std::string& body);

void MessengerSaveQueue(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MessengerQueueSave(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MessengerListByType(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MessengerToEmail(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MessengerReceivedList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void MessengerGetAccountReceiveList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
