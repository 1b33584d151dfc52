#pragma once
// Tests only: a method view whose calls the test answers. A call in
// asynchronous mode stays pending until Answer; any other call answers at
// once with Rows customers (CLIENTE N, NOME A 30, UF A 2: 1 Ana SP, 2 Bia
// RJ, 3 Caio MG, 4 Davi BA, then again). What each call
// carried (row limit, mode, parameters) is kept. Cancels of its result
// recordset are counted.
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/method_view.h"
#include "platform/core/exception.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

class TCancelCountingRecordset : public TkuvRecordset {
 public:
  void CancelRequest() override {
    ++Cancels;
    if (!CancelError.empty()) throw Exception(CancelError);
  }
  int Cancels = 0;
  std::string CancelError;
};

struct TAnsweredCall {
  int32_t RowLimit = 0;
  uint8_t ExecMode = 0;
  std::string Params;  // "NAME=value;" per parameter, "-" for null
};

class TAnsweredView : public TkuvMethodView {
 public:
  static constexpr const char* kNames[] = {"Ana", "Bia", "Caio", "Davi"};
  static constexpr const char* kStates[] = {"SP", "RJ", "MG", "BA"};

  TAnsweredView() {
    auto result = std::make_unique<TCancelCountingRecordset>();
    result->CopyFrom(*Table({{"CLIENTE", 'N', 10}, {"NOME", 'A', 30}, {"UF", 'A', 2}}, {}), false, true);
    for (int32_t i = 0; i < result->FieldCount(); ++i) result->FieldDef(i).Flags = kSymbolVisible;
    result_ = result.get();
    SetClientRecordset(result.release());
  }
  // Parameter definitions: name, type, size, flags (bit 0 visible, bit 1 from the form).
  void SetParams(std::initializer_list<std::tuple<const char*, char, uint16_t, uint16_t>> params) {
    auto rs = std::make_unique<TkuvRecordset>();
    auto defs = std::make_unique<TKUVSymbolDefs>();
    uint16_t order = 0;
    for (const auto& [name, type, size, flags] : params) {
      TKUVSymbolDef& def = defs->AddSymbol(name);
      def.SetDataType(type);
      def.SetSize(size);
      def.Flags = flags;
      def.Order = ++order;
    }
    rs->SetFieldDefs(std::move(defs));
    SetParamsRecordset(std::move(rs));
  }

  // Flags of a result field's definition.
  void SetResultFlags(const char* name, uint16_t flags) {
    result_->FieldDef(result_->FieldIndex(name)).Flags |= flags;
  }
  // Parameter definitions of a given version.
  void SetParamsVersion(uint16_t version) { GetParamsRecordset()->Schema()->SetDefVersion(version); }

  void Execute() override {
    if (!ExecuteEnabled) return;
    TAnsweredCall call{RowLimit, ExecMode, {}};
    TkuvRecordset& params = *GetParamsRecordset();
    params.First();
    for (int32_t i = 0; i < params.FieldCount(); ++i) {
      Variant v = params.RecordCount() > 0 ? params.GetValueByIndex(i) : Variant::Null();
      call.Params += params.FieldDef(i).Name() + "=" + (v.IsNull() || v.IsEmpty() ? "-" : v.ToString()) + ";";
    }
    Calls.push_back(call);
    if (ExecMode == 1) {
      pending_ = true;
      return;
    }
    Fill(Rows);
    if (Active()) ExecuteDone();
  }
  void ExecuteDone() override {
    if (!pending_) TkuvMethodView::ExecuteDone();
  }
  bool Pending() const { return pending_; }
  // The pending call ends with rows customers.
  void Answer(int rows) {
    pending_ = false;
    Fill(rows);
    ExecuteDone();
  }
  int Cancels() const { return result_->Cancels; }
  // Cancels raise this error (none when empty).
  void SetCancelError(const std::string& text) { result_->CancelError = text; }

  int Rows = 1;
  std::vector<TAnsweredCall> Calls;

 private:
  void Fill(int rows) {
    result_->Clear();
    for (int i = 0; i < rows; ++i)
      result_->AppendValues(std::vector<Variant>{Variant(i + 1), Variant(kNames[i % 4]), Variant(kStates[i % 4])});
    result_->First();
  }
  TCancelCountingRecordset* result_ = nullptr;
  bool pending_ = false;
};

}  // namespace kuv::test
