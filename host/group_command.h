#pragma once
// `kuvhost group add PATH [--filter NAME=TEXT]...`: a security group of the
// host's store, signed with the host's root key, with data filters (a
// filter of that name is replaced). PATH is a group name ("VENDAS":
// "root\VENDAS") or a path starting "root\". Arguments are UTF-8 and stored
// in Windows-1252.
#include <string>
#include <vector>

#include "server/common/security/security_list.h"

namespace kuv {

class THost;

// Writes the group with the filters into the store.
void AddSecurityGroup(THost& host, const std::string& path, const std::vector<TDataFilter>& filters);

// Raises a usage or a refusal message.
void RunGroupCommand(THost& host, const std::vector<std::string>& args);

}  // namespace kuv
