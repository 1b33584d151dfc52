#pragma once
// A script command on one data source, as the call context hands it to a
// method: parameters are bound by name, the script runs on the calling
// thread's attachment inside the call's transaction (call_work.h), and the
// row operations read the last run's result (no rows before the first run).
#include <string>

#include "host/host_request.h"
#include "host/script/script_rows.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

class THostCommand : public TInterfacedObject, public IkuvCommand {
 public:
  THostCommand(THostRequest& request, std::string dataSource);
  KUV_INTERFACED(THostCommand, IkuvCommand, IkuvData)

  // IkuvData: the result of the last run.
  int32_t FieldCount() override { return result_->FieldCount(); }
  int32_t FieldType(int32_t index) override { return result_->FieldType(index); }
  IntfPtr<IkuvData> NestedRowset(const std::string& field) override { return result_->NestedRowset(field); }
  Variant ValueByIndex(int32_t index) override { return result_->ValueByIndex(index); }
  Variant Value(const std::string& field) override { return result_->Value(field); }
  std::string FieldText(const std::string& field) override { return result_->FieldText(field); }
  void First() override { result_->First(); }
  std::string Position() override { return result_->Position(); }
  void GoTo(const std::string& position) override { result_->GoTo(position); }
  std::string FieldName(int32_t index) override { return result_->FieldName(index); }
  int32_t FieldIndex(const std::string& field) override { return result_->FieldIndex(field); }
  bool Eof() override { return result_->Eof(); }
  void Next() override { result_->Next(); }
  int32_t FieldSize(int32_t index) override { return result_->FieldSize(index); }
  bool IsNestedRowset(int32_t index) override { return result_->IsNestedRowset(index); }

  // IkuvCommand
  void SetRowsetParam(const std::string& name, IkuvData* rowset) override;
  void SetParam(const std::string& name, const Variant& value) override;
  void SetScript(const std::string& script) override { script_ = script; }
  IntfPtr<IkuvData> Result() override { return IntfPtr<IkuvData>(result_.get()); }
  IntfPtr<IkuvData> Run(const std::string& script) override;

 private:
  THostRequest& request_;
  std::string data_source_;
  std::string script_;
  TScriptParams params_;
  TScriptRows result_;
};

}  // namespace kuv
