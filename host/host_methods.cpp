#include "host/host_methods.h"

#include <array>

#include "host/email_rowset.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

struct THostMethodEntry {
  const char* Name;
  THostMethod Run;
};

constexpr std::array kHostMethods = {
    THostMethodEntry{"QUILLOMAR!MAIL.EMAIL.TOEMAIL", &EmailToRowset},
};

constexpr std::array kInternalTransactions = {"KUVSYSTEM.MESSENGER.GetConfig"};

}  // namespace

THostMethod FindHostMethod(const std::string& method) {
  for (const THostMethodEntry& entry : kHostMethods)
    if (AnsiSameText(entry.Name, method)) return entry.Run;
  return nullptr;
}

void CheckTopLevelAccess(const THostRequest& request) {
  if (request.Nested()) return;
  for (const char* name : kInternalTransactions)
    if (AnsiSameText(name, request.Method()))
      throw Exception("Acesso negado: " + request.Method() +
                      std::string(" só pode ser chamado por outro método"_w));
}

}  // namespace kuv
