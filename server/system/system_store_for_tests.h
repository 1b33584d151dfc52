#pragma once
// The default data source of the system methods kept in memory: the three
// quillomar.users configuration transactions answered the way the host does,
// and the class table; and a way to run test code inside a call whose
// default data source is this store.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"
#include "server/common/entry/quiet_data_pool_for_tests.h"
#include "server/common/recordset/interface_stream.h"

namespace kuv {

struct TConfigEntry {
  std::string ValorG;
  int32_t TipoV = 0;
};

class TSystemStoreForTests : public TInterfacedObject, public TQuietDataPoolForTests, public IkuvCommand {
 public:
  KUV_INTERFACED(TSystemStoreForTests, IkuvDataPool, IkuvCommand)

  std::map<std::string, TConfigEntry> entries_;  // by name as stored
  std::vector<std::string> classes_;             // KUVSYS_CLASS rows; OID is position + 1
  std::vector<std::string> calls_;               // the scripts run, in order
  bool fail_ = false;                            // every transaction raises

  // IkuvDataPool
  IntfPtr<IkuvCommand> Command(const std::string& dataSource) override {
    if (!dataSource.empty()) throw Exception("unexpected data source " + dataSource);
    params_.clear();
    return IntfPtr<IkuvCommand>(this);
  }

  // IkuvCommand
  void SetRowsetParam(const std::string&, IkuvData*) override {}
  void SetParam(const std::string& name, const Variant& value) override { params_[AnsiUpperCase(name)] = value; }
  void SetScript(const std::string&) override {}
  IntfPtr<IkuvData> Result() override { return IntfPtr<IkuvData>(static_cast<IkuvCommand*>(this)); }
  IntfPtr<IkuvData> Run(const std::string& script) override {
    calls_.push_back(script);
    if (fail_) throw Exception("store is down");
    row_.clear();
    const std::string nome = params_["NOME"].ToString();
    if (script.find("FROM KUVSYS_CLASS") != std::string::npos || script.find("INTO KUVSYS_CLASS") != std::string::npos) {
      const std::string name = params_["KUVSYS_CLASS"].ToString();
      if (script.rfind("INSERT", 0) == 0) classes_.push_back(name);
      for (size_t i = 0; i < classes_.size(); ++i)
        if (AnsiUpperCase(classes_[i]) == name) row_ = {{"OID", Variant(static_cast<int32_t>(i + 1))}};
    } else if (script.find("carregaconf") != std::string::npos) {
      if (auto it = entries_.find(nome); it != entries_.end())
        // The host hands blob columns over as streams.
        row_ = {{"NOME", Variant(nome)}, {"VALOR_G", Variant(BytesToStream(it->second.ValorG))}, {"VALOR_S", Variant::Null()},
                {"TIPO_V", Variant(it->second.TipoV)}};
    } else if (script.find("salvaconf") != std::string::npos) {
      if (!params_["VALOR_S"].IsNull()) throw Exception("valor_s is written null");
      entries_[nome] = {params_["VALOR_G"].ToString(), params_["TIPO_V"].ToInt()};
    } else if (script.find("excluirconf") != std::string::npos) {
      entries_.erase(nome);
    } else {
      throw Exception("unexpected script " + script);
    }
    return Result();
  }

  // IkuvData over the one answer row (none when the entry is missing)
  int32_t FieldCount() override { return static_cast<int32_t>(row_.size()); }
  int32_t FieldType(int32_t) override { return 0; }
  IntfPtr<IkuvData> NestedRowset(const std::string& f) override { throw Exception("no rowset " + f); }
  Variant ValueByIndex(int32_t index) override { return row_.at(static_cast<size_t>(index)).second; }
  Variant Value(const std::string& field) override {
    int32_t i = FieldIndex(field);
    return i < 0 ? Variant() : row_[static_cast<size_t>(i)].second;
  }
  std::string FieldText(const std::string& field) override {
    const Variant value = Value(field);
    std::string bytes;
    if (value.IsInterface() && ReadStreamInterface(value.ToInterface().get(), bytes)) return bytes;
    return value.IsNull() ? std::string() : value.ToString();
  }
  void First() override {}
  std::string Position() override { return {}; }
  void GoTo(const std::string&) override {}
  std::string FieldName(int32_t index) override { return row_.at(static_cast<size_t>(index)).first; }
  int32_t FieldIndex(const std::string& field) override {
    for (size_t i = 0; i < row_.size(); ++i)
      if (AnsiSameText(row_[i].first, field)) return static_cast<int32_t>(i);
    return -1;
  }
  bool Eof() override { return row_.empty(); }
  void Next() override { row_.clear(); }
  int32_t FieldSize(int32_t) override { return 0; }
  bool IsNestedRowset(int32_t) override { return false; }

 private:
  std::map<std::string, Variant> params_;
  std::vector<std::pair<std::string, Variant>> row_;
};

// Runs body as the current call of this thread with store as its context;
// a failure comes back as an Exception with the call's error text.
inline void RunInConfigCall(TSystemStoreForTests& store, const std::function<void()>& body) {
  static thread_local const std::function<void()>* tBody = nullptr;
  static const bool registered = [] {
    KuvRegisterMethod("testes.configcall", [](IkuvInput*, IkuvOutput*, IkuvDataPool*) { (*tBody)(); });
    return true;
  }();
  (void)registered;
  tBody = &body;
  char error[10240] = {};
  if (KuvLibEntry("testes.configcall", nullptr, nullptr, static_cast<IkuvDataPool*>(&store), error) != 0)
    throw Exception(error);
}

}  // namespace kuv
