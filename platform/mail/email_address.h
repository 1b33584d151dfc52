#pragma once
// One e-mail address: the server's check of its parts, and the address a
// recipient value names.
#include <optional>
#include <string>

namespace kuv {

// The server's check of an address: user, name, top and country parts. An
// empty text passes.
bool IsValidEmailAddress(const std::string& address);

// The address of a value that names one mailbox: an address, or a display
// name followed by the address in angle brackets ("Fulano <f@x.com.br>");
// none for anything else (a list, a bare name, a bad address).
std::optional<std::string> MailboxAddress(const std::string& value);

}  // namespace kuv
