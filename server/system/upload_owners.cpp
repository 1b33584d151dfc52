/*
 * Remembers who made each temporary upload and refuses it to other callers: NoteUploadOwner stores
 * the maker in a process-wide, locked map, and CheckUploadAccess looks it up there.
 */
#include "server/system/upload_owners.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/system/caller_rights.h"

namespace kuv {
namespace {

constexpr const char* kTempFolder = "temp";

// Upload name (upper case) -> its maker.
struct TUploadOwners {
  std::mutex Lock;
  std::unordered_map<std::string, std::string> Makers;
};

TUploadOwners& Owners() {
  static TUploadOwners owners;
  return owners;
}

// Without a backslash find returns npos and the whole name is compared, so "temp" itself counts as
// well as "TEMP\kuv1A2B.tmp", but "temporary\x" does not.
bool IsUploadName(const std::string& name) { return AnsiSameText(name.substr(0, name.find('\\')), kTempFolder); }

bool IsMaker(const std::string& name, const std::string& user) {
  TUploadOwners& owners = Owners();
  std::lock_guard hold(owners.Lock);
  auto found = owners.Makers.find(AnsiUpperCase(name));
  return found != owners.Makers.end() && AnsiSameText(found->second, user);
}

}  // namespace

void NoteUploadOwner(IkuvInput* in, const std::string& name) {
  TUploadOwners& owners = Owners();
  std::lock_guard hold(owners.Lock);
  // A name noted again passes to the latest caller.
  owners.Makers[AnsiUpperCase(name)] = in->UserName();
}

void CheckUploadAccess(IkuvInput* in, const std::string& name) {
  if (!IsUploadName(name) || IsNestedCall(in) || CallerIsAdmin(in)) return;
  if (!IsMaker(name, in->UserName()))
    throw Exception(std::string("Acesso negado: arquivo temporário de outro usuário exige o grupo "_w) +
                    kAdminGroup);
}

}  // namespace kuv
