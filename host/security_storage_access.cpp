#include "host/security_storage_access.h"

#include <array>
#include <optional>
#include <string_view>

#include "host/host.h"
#include "host/host_methods.h"
#include "host/script/script_rows.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/security/admin_group.h"

namespace kuv {
namespace {

constexpr const char* kUserPrefix = "USER=";
// Read by any caller; compared exactly, as the storage matches names, so
// that no "%" pattern behind them reaches a user's record.
constexpr std::array kPublicPrefixes = {"GROUP=", "ACCESSLIST="};
constexpr const char* kRootRecord = "USERROOT=ROOT";

constexpr std::array kReads = {"users.carregagrupo", "users.ConsultaChecksum"};
constexpr const char* kListing = "users.listagrupos";
constexpr std::array kAdministrators = {"users.salvagrupo", "users.excluirnome", "users.carregaconf",
                                        "users.salvaconf", "users.excluirconf"};
constexpr std::array kRecordWrites = {"users.salvagrupo", "users.excluirnome"};
// The interface every name above is of: a method of another is none of them
// (told apart at once, as every call asks).
constexpr std::string_view kStorageInterface = "users";

// Whether the method's interface, the part before its last dot, is the storage's.
bool OfStorageInterface(std::string_view method) {
  const size_t dot = method.rfind('.');
  if (dot == std::string_view::npos || dot < kStorageInterface.size()) return false;
  const std::string_view interfaceName = method.substr(0, dot);
  return IsMethodNamed(interfaceName, kStorageInterface);
}

template <class Names>
bool IsOneOf(const std::string& method, const Names& names) {
  for (const char* name : names)
    if (IsMethodNamed(method, name)) return true;
  return false;
}

[[noreturn]] void RefuseCall(const std::string& method) {
  throw Exception("Acesso negado: " + method + " exige o grupo " + kAdminGroup);
}


// The user a record of that name belongs to ("USER=" in any case, as a
// storage that ignored case would match it); empty for any other record.
std::optional<std::string> OwnerOfRecord(const std::string& name) {
  const std::string_view prefix(kUserPrefix);
  if (name.size() < prefix.size() || !AnsiSameText(std::string_view(name).substr(0, prefix.size()), prefix))
    return std::nullopt;
  return name.substr(prefix.size(), name.find(';') - prefix.size());
}

}  // namespace

bool MayReadSecurityRecord(const std::string& name, const std::string& user) {
  for (const char* prefix : kPublicPrefixes)
    if (name.starts_with(prefix)) return true;
  if (name == kRootRecord) return true;
  const std::optional<std::string> owner = OwnerOfRecord(name);
  return owner && owner->find('%') == std::string::npos && !user.empty() && AnsiSameText(*owner, user);
}

bool IsSecurityStorageMethod(const std::string& method) {
  if (!OfStorageInterface(method)) return false;
  return IsOneOf(method, kReads) || IsMethodNamed(method, kListing) || IsOneOf(method, kAdministrators) ||
         IsOneOf(method, kRecordWrites);
}

std::vector<std::string> UsersChangedBy(const std::string& method, const std::vector<THostValues>& records) {
  std::vector<std::string> users;
  if (!IsOneOf(method, kRecordWrites)) return users;
  for (const THostValues& record : records)
    for (const auto& [name, value] : record)
      if (AnsiSameText(name, "NOME"))
        if (std::optional<std::string> owner = OwnerOfRecord(value.ToString()); owner && !owner->empty())
          users.push_back(*owner);
  return users;
}

void CheckSecurityStorageCall(const std::string& method, const std::vector<THostValues>& records,
                              const std::string& user, bool administrator) {
  if (administrator) return;
  if (IsOneOf(method, kAdministrators)) RefuseCall(method);
  if (!IsOneOf(method, kReads)) return;
  for (const THostValues& record : records)
    for (const auto& [name, value] : record)
      if (AnsiSameText(name, "NOME") && !MayReadSecurityRecord(value.ToString(), user)) RefuseCall(method);
}

void HideSecurityRecords(const std::string& method, const std::string& user, bool administrator, THostOutput& output) {
  if (administrator || !IsMethodNamed(method, kListing)) return;
  TScriptRows rows = RowsOfData(output.ResultRows().get());
  if (!rows) return;
  for (rows->First(); !rows->Eof();) {
    if (MayReadSecurityRecord(rows->FieldText("NOME"), user)) rows->Next();
    else rows->Delete();
  }
  output.SetResult(rows.get());
}

}  // namespace kuv
