#pragma once
// The recipient lists that travel as recordset text, saved with their
// definitions so that the host's scripts read them as they are: the
// recipients stored with a result (fields tipo_gu, grupo_usuario) and the
// users a message is saved for (field usuario, record type
// "quillomar.users.usuarios").
#include <string>
#include <vector>

#include "reports/schedule/recipient_groups.h"

namespace kuv::Reports {

std::string RecipientRowsText(const std::vector<TRecipient>& recipients);
// Raises for a text that is no such recordset; an empty text holds none.
std::vector<TRecipient> RecipientsOfRowsText(const std::string& text);

std::string UserRowsText(const std::vector<std::string>& users);

}  // namespace kuv::Reports
