#pragma once
// TDBLookupControl: what the lookup list box and the lookup combo box share.
// The value is a key of a list data set (ListSource): KeyValue is the bound
// field's value (DataSource, DataField), the list row whose KeyField holds
// it is the chosen one, and the list field at ListFieldIndex of ListField
// (";" between names) is what the user sees of it.
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSource;

// The name at index of a ";"-separated list of field names, empty past its end.
std::string ListFieldName(const std::string& names, int32_t index);

class TDBLookupControl : public TCustomControl {
 public:
  TDBLookupControl();

  TDataSource* DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(TDataSource* source) { dataLink_.SetDataSource(source); }
  const std::string& DataField() const { return dataLink_.FieldName(); }
  void SetDataField(const std::string& name) { dataLink_.SetFieldName(name); }
  TDataSource* ListSource() const { return listLink_.DataSource(); }
  void SetListSource(TDataSource* source) { listLink_.SetDataSource(source); }
  TDataSet* ListDataSet() const { return listLink_.Active() ? listLink_.DataSet() : nullptr; }
  const std::string& KeyField() const { return keyField_; }
  void SetKeyField(const std::string& name) { keyField_ = name; }
  const std::string& ListField() const { return listField_; }
  void SetListField(const std::string& names) { listField_ = names; }
  int32_t ListFieldIndex() const { return listFieldIndex_; }
  void SetListFieldIndex(int32_t index) { listFieldIndex_ = index; }
  // The name of the list field shown (empty without list fields).
  std::string ShownListField() const { return ListFieldName(listField_, listFieldIndex_); }
  const Variant& KeyValue() const { return keyValue_; }
  void SetKeyValue(const Variant& value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // The list is bound and the value may change (a bound record then edits).
  bool CanModify();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBLookupControl");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  TFieldDataLink& DataLink() { return dataLink_; }
  TDataLink& ListLink() { return listLink_; }
  // The user chose value: the bound field takes it when the record can edit.
  void SelectKeyValue(const Variant& value);
  // KeyValue becomes the bound field's value.
  void FieldChanged();
  virtual void KeyValueChanged() { Invalidate(); }

 private:
  TFieldDataLink dataLink_;
  TDataLink listLink_;
  std::string keyField_, listField_;
  int32_t listFieldIndex_ = 0;
  Variant keyValue_ = Variant::Null();
  bool readOnly_ = false;
};

}  // namespace kuv
