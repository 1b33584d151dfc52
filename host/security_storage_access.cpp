#include "host/security_storage_access.h"

#include <array>
#include <string_view>

#include "host/host.h"
#include "host/host_methods.h"
#include "host/script/script_rows.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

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

template <class Names>
bool IsOneOf(const std::string& method, const Names& names) {
  for (const char* name : names)
    if (IsMethodNamed(method, name)) return true;
  return false;
}

[[noreturn]] void RefuseCall(const std::string& method) {
  throw Exception("Acesso negado: " + method + " exige o grupo " + kAdministratorGroup);
}

}  // namespace

bool MayReadSecurityRecord(const std::string& name, const std::string& user) {
  for (const char* prefix : kPublicPrefixes)
    if (name.starts_with(prefix)) return true;
  if (name == kRootRecord) return true;
  // "USER=" in any case, as a storage that ignored case would match it.
  const std::string_view prefix(kUserPrefix);
  if (name.size() < prefix.size() || !AnsiSameText(std::string_view(name).substr(0, prefix.size()), prefix)) return false;
  const std::string owner = name.substr(prefix.size(), name.find(';') - prefix.size());
  return owner.find('%') == std::string::npos && !user.empty() && AnsiSameText(owner, user);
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
