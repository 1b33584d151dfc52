#pragma once
// TDBEdit: the edit bound to a field. It shows the field's text, stays read
// only until the user starts typing (which puts the record in edit mode),
// writes its text back when it is left, and Escape puts the field's value
// back. It answers CM_GETDATALINK with its link.
#include <string>

#include "platform/controls/edit.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSource;

class TDBEdit : public TCustomEdit {
 public:
  TDBEdit();

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  TFieldDataLink& DataLink() { return link_; }
  // The bound field's edit mask (empty without one).
  std::string EditMask() const;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBEdit");
    TCustomEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DoExit() override;
  void Change() override;

 private:
  void DataChange();
  void UpdateData();

  TFieldDataLink link_;
  bool showing_ = false;  // the field's value is being put in
};

}  // namespace kuv
