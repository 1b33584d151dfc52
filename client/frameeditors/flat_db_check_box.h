#pragma once
// TFlatDBCheckBox: the flat check box bound to a field. A null field shows
// grayed, a Boolean field its value; any other field is checked when its
// text is one of the ValueChecked items (";" between items, case ignored),
// unchecked when it is one of the ValueUnchecked items, grayed otherwise.
// Writing stores the first item of the list the state names (Booleans take
// the state; grayed clears the field).
#include <string>

#include "client/ui/flat_check_box.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSource;

class TFlatDBCheckBox : public TFlatCheckBox {
 public:
  TFlatDBCheckBox();

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(const std::string& name) { link_.SetFieldName(name); }
  TFieldDataLink& DataLink() { return link_; }
  const std::string& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const std::string& value);
  const std::string& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const std::string& value);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBCheckBox");
    TFlatCheckBox::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Click() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DoExit() override;

 private:
  TCheckBoxState FieldState();
  void DataChange() { SetState(FieldState()); }
  void UpdateData();

  TFieldDataLink link_;
  std::string valueChecked_ = "True";
  std::string valueUnchecked_ = "False";
};

}  // namespace kuv
