/*
 * Turns the command's arguments into a group path and data filters, and writes them to the
 * security store. The arguments are parsed before the store is entered, so a malformed filter
 * leaves it untouched. Inside it, the filters are applied in their given order, then the group is
 * saved and the storage flushed.
 */
#include "host/group_command.h"

#include "host/user_store.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/security/users/root_key.h"
#include "server/common/security/security_group_root.h"

namespace kuv {
namespace {

const char* const kGroupUsage = "usage: kuvhost group add PATH [--filter NAME=TEXT]...";

[[noreturn]] void GroupUsage() { throw Exception(kGroupUsage); }

TDataFilter ParseFilter(const std::string& text) {
  // The first equals sign splits: "UF=A=B" gives the name UF and the text "A=B", "UF=" an empty
  // text, and "=A" is refused.
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw Exception("kuvhost: --filter takes NAME=TEXT: " + text);
  return {text.substr(0, equals), text.substr(equals + 1), ""};
}

void SetFilter(TSecurityGroup& group, const TDataFilter& filter) {
  const int index = group.IndexOfFilter(filter.Name);
  if (index < 0) return group.AddFilter(filter);
  // Only Text1 changes, the existing filter's other fields stay.
  group.Filter(index).Text1 = filter.Text1;
  group.MarkChanged();
}

}  // namespace

void AddSecurityGroup(THost& host, const std::string& path, const std::vector<TDataFilter>& filters) {
  const std::string groupPath = UserGroupPath(path);
  const TPublicKey key = ReadRootKey();
  InSecurityStore(host, [&](TkuvStorage& storage) {
    CheckGroupIdentity(storage, groupPath);
    TSecurityGroupRoot root;
    root.SetStorage(&storage);
    root.SetKeys(TPrivateKey{}, key, false);
    TSecurityGroup& group = root.GroupByPath(groupPath);
    for (const TDataFilter& filter : filters) SetFilter(group, filter);
    group.Save(false);
    storage.Flush();
  });
}

void RunGroupCommand(THost& host, const std::vector<std::string>& args) {
  if (args.size() < 2 || args[0] != "add") GroupUsage();
  std::vector<TDataFilter> filters;
  for (size_t i = 2; i < args.size(); ++i) {
    // The bounds check lets ++i below take the value.
    if (args[i] != "--filter" || i + 1 >= args.size()) GroupUsage();
    filters.push_back(ParseFilter(Utf8ToCp1252(args[++i])));
  }
  AddSecurityGroup(host, Utf8ToCp1252(args[1]), filters);
}

}  // namespace kuv
