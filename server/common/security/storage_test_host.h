/*
 * Runs the storage's own code against an in-memory server. TFakeStorage overrides the two call
 * methods: the synchronous one gets its answer from TFakeHost at once, the asynchronous one queues
 * it until DeliverAnswers. TFakeHost records the calls and keeps the values, building recordsets
 * whose fields come from TUsersInterfaces. TStorageEnvironment must therefore install that source
 * before a test makes a call.
 */
#pragma once
// Tests only: the security storage over a host of the test's own, which keeps
// the values of the users transactions in memory, and the environment that
// gives the storage its interface definitions and a private program folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/defs/custom_symbol_defs.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/remote/remote_error.h"
#include "server/common/security/kuv_custom_storage.h"

namespace kuv {

class TUsersInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    std::string name(fullName);
    std::vector<std::pair<const char*, char>> fields;
    // Mode 1 gives the fields that are sent, other modes those that are answered. The two special
    // parameter lists must be tested before the general mode 1 case, which would give them NOME
    // alone. A name that matches no branch gets a definition without fields.
    if (name == "quillomar.users.salvagrupo" && mode == 1)
      fields = {{"NOME", kTypeText}, {"DATA", kTypeBlob},  {"CHECKSUM", kTypeNumber},
                {"LOGIN", kTypeText}, {"GRUPO", kTypeText}, {"FUNCIONARIO", kTypeText}};
    else if (name == "quillomar.users.listagrupos" && mode == 1)
      fields = {{"PADRAO", kTypeText}};
    else if (mode == 1)
      fields = {{"NOME", kTypeText}};
    else if (name == "quillomar.users.carregagrupo")
      fields = {{"NOME", kTypeText}, {"DATA", kTypeBlob}};
    else if (name == "quillomar.users.ConsultaChecksum")
      fields = {{"CHECKSUM", kTypeNumber}};
    else if (name == "quillomar.users.listagrupos")
      fields = {{"NOME", kTypeText}};
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(fullName);
    for (auto [field, type] : fields) {
      TKUVSymbolDef& def = defs.AddSymbol(field);
      def.SetDataType(type);
      if (type == kTypeNumber) def.SetSize(10);
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

class TStorageEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("KUV_PROGRAM_PATH", (folder_ / "program").c_str(), 1);
    SetInterfaceDefsSource(&interfaces_);
  }
  // The source is a member of this environment, so the global pointer is cleared before the object
  // goes away.
  void TearDown() override { SetInterfaceDefsSource(nullptr); }

 private:
  ScratchFolder folder_;
  TUsersInterfaces interfaces_;
};

// Registers the environment during static initialization, before the tests run, so no main of its
// own is needed. Being inline, it is registered once however many sources include this header.
// GoogleTest takes ownership of the object.
inline ::testing::Environment* const g_storage_test_environment =
    ::testing::AddGlobalTestEnvironment(new TStorageEnvironment);

// The host's side: values by name with the checksum the storage sent.
struct TFakeHost {
  struct TStored {
    std::string Data;
    int32_t Checksum = 0;
    std::string Login, Group, Employee;
  };
  std::map<std::string, TStored> Values;
  std::vector<std::string> Calls;      // transactions in call order
  std::vector<int32_t> SavedRowCounts;  // per salvagrupo call
  std::string FailWith;                // the callee's error text, when set

  // Records the short name, the part after the last dot, then acts on it. The first parameter
  // field is the value's name or, for listagrupos, the pattern. An unknown name gives a result
  // without rows.
  std::unique_ptr<TkuvRecordset> Answer(const std::string& transaction, TkuvRecordset& params) {
    Calls.push_back(transaction.substr(transaction.rfind('.') + 1));
    auto result = std::make_unique<TkuvRecordset>();
    result->SetResultDefinitions(true);
    result->SetDefinitionName(transaction);
    params.First();
    std::string name = params.IsNull(0) ? "" : params.GetValueByIndex(0).ToString();
    auto found = Values.find(name);
    if (Calls.back() == "carregagrupo" && found != Values.end())
      result->AppendValues(std::vector<Variant>{Variant(name), Variant(found->second.Data)});
    if (Calls.back() == "ConsultaChecksum" && found != Values.end())
      result->AppendValues(std::vector<Variant>{Variant(found->second.Checksum)});
    if (Calls.back() == "excluirnome") Values.erase(name);
    if (Calls.back() == "listagrupos")
      for (const auto& [stored, value] : Values)
        if (name.back() == '%' ? stored.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0 : stored == name)
          result->AppendValues(std::vector<Variant>{Variant(stored)});
    if (Calls.back() == "salvagrupo") {
      SavedRowCounts.push_back(params.RecordCount());
      for (params.First(); !params.Eof(); params.Next()) {
        auto text = [&](int32_t i) { return params.IsNull(i) ? std::string("<null>") : params.GetValueByIndex(i).ToString(); };
        // The indexes follow the order of the salvagrupo fields in TUsersInterfaces, from NOME at
        // 0 to FUNCIONARIO at 5; the two must change together.
        Values[text(0)] = {text(1), params.GetValueByIndex(2).ToInt(), text(3), text(4), text(5)};
      }
    }
    return result;
  }
};

class TFakeStorage : public TkuvCustomStorage {
 public:
  explicit TFakeStorage(TFakeHost& host) : host_(host) {}

  std::unique_ptr<TkuvRecordset> CallRecordset(const std::string& transaction, TkuvRecordset& params) override {
    // Thrown before the host is asked, so a failed synchronous call is not recorded in Calls. The
    // asynchronous path does record it.
    if (!host_.FailWith.empty()) throw EkuvRemoteError(host_.FailWith);
    return host_.Answer(transaction, params);
  }
  // Answers arrive when the test delivers them, as the main thread would.
  int32_t CallRecordsetAsync(const std::string& transaction, std::unique_ptr<TkuvRecordset> params, bool synchronous,
                             TCallDone done, const IntfPtr<IInterface>& token) override {
    Synchronous.push_back(synchronous);
    // std::function needs a copyable callable, which a captured unique_ptr would prevent, so the
    // parameters move into a shared_ptr.
    std::shared_ptr<TkuvRecordset> kept(params.release());
    pending_.push_back([this, transaction, kept, done, token] {
      std::unique_ptr<TkuvRecordset> result = host_.Answer(transaction, *kept);
      // FailWith is read at delivery, so a test may set it after the request was made.
      if (!host_.FailWith.empty()) result->SetError(true, host_.FailWith);
      done(*result, token);
    });
    return ++requests_;
  }
  void DeliverAnswers() {
    while (!pending_.empty()) {
      auto next = std::move(pending_.front());
      // Taken off the queue before it runs, because the routine may queue another request and so
      // reallocate the vector. The loop goes on until those are answered too.
      pending_.erase(pending_.begin());
      next();
    }
  }
  std::vector<bool> Synchronous;

 private:
  TFakeHost& host_;
  std::vector<std::function<void()>> pending_;
  int32_t requests_ = 100;
};

}  // namespace kuv
