/*
 * Decides by group name whether a call may go on, and raises an error when it may not.
 * RequireGroup tests the caller and RequireWritersInGroup the authors of the stored definitions
 * behind the call; the AtTopLevel forms skip the caller's test for nested calls. The group asked
 * for is either fixed by the method or read from the server settings, with the administrators'
 * group as default.
 */
#include "server/system/caller_rights.h"

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "server/common/entry/definition_writers.h"
#include "server/common/config/server_settings_file.h"

namespace kuv {
namespace {

bool CallerInGroup(IkuvInput* in, const std::string& group) { return SameGroupName(in->GroupName(), group); }

}  // namespace

bool CallerIsAdmin(IkuvInput* in) { return IsAdminGroup(in->GroupName()); }

void RequireGroup(IkuvInput* in, const std::string& method, const std::string& group) {
  if (!CallerInGroup(in, group)) throw Exception("Acesso negado: " + method + " exige o grupo " + group);
}

void RequireWritersInGroup(IkuvInput* in, const std::string& method, const std::string& group) {
  IntfPtr<IkuvRequestInfo> info = Supports<IkuvRequestInfo>(in);
  // Without request information no writers are named, so only the caller's own check can refuse
  // the call.
  if (!info) return;
  // One writer outside the group is enough: with writers ADMIN and VENDAS and group ADMIN, the
  // error names VENDAS.
  for (const std::string& writer : DefinitionWriterGroups(info->Property(kDefinitionWritersTag)))
    if (!SameGroupName(writer, group))
      throw Exception("Acesso negado: " + method + " exige o grupo " + group +
                      (writer.empty() ? std::string(" (definição gravada sem autor)"_w)
                                      : std::string(" (definição gravada pelo grupo "_w) + writer + ")"));
}

void RequireGroupOfCallerAndWriters(IkuvInput* in, const std::string& method, const std::string& group) {
  RequireGroup(in, method, group);
  RequireWritersInGroup(in, method, group);
}

bool IsNestedCall(IkuvInput* in) {
  IntfPtr<IkuvRequestInfo> info = Supports<IkuvRequestInfo>(in);
  // Only the exact text 1 counts as nested; a missing tag leaves the full check in place.
  return info && info->Property(kNestedRequestTag) == "1";
}

void RequireGroupAtTopLevel(IkuvInput* in, const std::string& method, const std::string& group) {
  if (!IsNestedCall(in)) RequireGroup(in, method, group);
}

std::string GroupSettingIn(const std::string& programFolder, const std::string& key) {
  TIniFile ini(ServerSettingsFile(programFolder));
  return ini.ReadString("KUVSYSTEM", key, kAdminGroup);
}

void RequireMetadataGroupAtTopLevel(IkuvInput* in, const std::string& method) {
  // The settings file is read on each top-level call, so a changed METADATA_GROUP applies from the
  // next call.
  if (!IsNestedCall(in)) RequireGroup(in, method, GroupSettingIn(in->ServerFolder(), "METADATA_GROUP"));
}

std::string PassThroughGroupIn(const std::string& programFolder) {
  return GroupSettingIn(programFolder, "PASSTHROUGH_GROUP");
}

const std::string& PassThroughGroup() {
  // A local static is set up once, even with several threads, so a changed PASSTHROUGH_GROUP takes
  // effect only after a restart.
  static const std::string group = PassThroughGroupIn(ProgramFolder());
  return group;
}

}  // namespace kuv
