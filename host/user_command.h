#pragma once
// `kuvhost user ...`: the users of the host's security store.
//
//   user add NAME --group G [--recipient TEXT] [--hours FIRST-LAST] [--valid-days N]
//   user passwd NAME
//   user del NAME
//   user list
//
// Passwords come from the terminal (not echoed, asked twice) or, when
// standard input is no terminal, from its first line; never from the
// command line. Arguments are UTF-8 and stored in Windows-1252.
#include <iosfwd>
#include <string>
#include <vector>

namespace kuv {

class THost;

// Raises a usage or a refusal message.
void RunUserCommand(THost& host, const std::vector<std::string>& args, std::istream& in, std::ostream& out);

}  // namespace kuv
