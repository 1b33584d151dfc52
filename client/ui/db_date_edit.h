#pragma once
// TDBDateEdit: the date edit bound to a dataset field through a field data
// link. It shows the field in the edit format (empty when null), is read
// only while the link is not editing, writes the typed date back when it
// is left, and Escape puts the field's value back.
#include "client/ui/date_edit.h"
#include "platform/core/exception.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSource;

// "Esta data não é válida. Digite uma data válida ou pressione ESC para cancelar a alteração"
class EDateEditError : public Exception {
 public:
  EDateEditError();
};

class TDBDateEdit : public TDateEdit {
 public:
  TDBDateEdit();

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  TFieldDataLink& DataLink() { return link_; }
  void Loaded() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBDateEdit");
    TDateEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyPressHook(char& key) override;
  void KeyDownHook(uint16_t& key, TShiftState shift) override;
  void EnterHook() override;
  void ExitHook() override;
  void ChangeHook() override;
  void DateSelected(TDateTime date) override;

 private:
  void DataChange();
  void UpdateData();

  TFieldDataLink link_;
};

}  // namespace kuv
