#pragma once
// Tests only: the settings registry of a program outside the server, where a
// document's registry would stand: the server's key scheme and levels, its
// entries read and written through the user-configuration transactions of a
// server, called remotely.
#include <string>
#include <utility>
#include <vector>

#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "server/common/remote/kuv_call.h"
#include "server/system/registry_impl.h"

namespace kuv::test {

class TRemoteRegistry : public TkuvRegistryImpl {
 public:
  TRemoteRegistry(std::string server, std::string context, std::string userName, std::string groupName)
      : TkuvRegistryImpl(std::move(context), std::move(userName), std::move(groupName)), server_(std::move(server)) {}

 protected:
  // The answer is nome, valor_g, valor_s, tipo_v; no row reads empty.
  void Load(const std::string& path, std::string& text, int32_t& type) override {
    std::unique_ptr<TkuvClientRecordset> rows =
        KuvCall("quillomar.users.carregaconf", {}, std::vector<Variant>{Variant(UpperCaseAscii(path))}, server_);
    rows->First();
    text.clear();
    type = 0;
    if (rows->Eof()) return;
    type = StrToIntDef(rows->GetValueByIndex(3).ToString(), 0);
    text = rows->GetValueByIndex(rows->GetValueByIndex(1).IsNull() ? 2 : 1).ToString();
  }
  void Store(const std::string& path, const std::string& text, int32_t type) override {
    const Variant name(UpperCaseAscii(path));
    if (text.empty()) {
      KuvCall("quillomar.users.excluirconf", {}, std::vector<Variant>{name}, server_);
      return;
    }
    KuvCall("quillomar.users.salvaconf", {}, std::vector<Variant>{name, Variant(text), Variant::Null(), Variant(type)},
            server_);
  }

 private:
  std::string server_;
};

}  // namespace kuv::test
