#pragma once
// TFlatDBLookupListBox: a list of the rows of a list data set, one text
// (the shown list field) per row, with the row whose key field holds
// KeyValue highlighted. Clicking a row, or Up and Down, makes it current and
// takes its key; a list bound to a field (DataSource, DataField) writes the
// key there. The list has no border style: it paints a one-pixel frame
// (button shadow on a button-face parent, else and always over a painted
// background RGB(127, 157, 185)) and draws its rows 2 pixels inside it.
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSource;

// The name at index of a ";"-separated list of field names, empty past its end.
std::string ListFieldName(const std::string& names, int32_t index);

class TFlatDBLookupListBox : public TCustomControl {
 public:
  static constexpr TColor kFrameColor = RGB(127, 157, 185);

  TFlatDBLookupListBox();

  TDataSource* DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(TDataSource* source) { dataLink_.SetDataSource(source); }
  const std::string& DataField() const { return dataLink_.FieldName(); }
  void SetDataField(const std::string& name) { dataLink_.SetFieldName(name); }
  TDataSource* ListSource() const { return listLink_.DataSource(); }
  void SetListSource(TDataSource* source) { listLink_.SetDataSource(source); }
  TDataSet* ListDataSet() const { return listLink_.Active() ? listLink_.DataSet() : nullptr; }
  const std::string& KeyField() const { return keyField_; }
  void SetKeyField(const std::string& name) { keyField_ = name; }
  // The fields of the list, ";" between them; the one at ListFieldIndex is shown.
  const std::string& ListField() const { return listField_; }
  void SetListField(const std::string& names) { listField_ = names; }
  int32_t ListFieldIndex() const { return listFieldIndex_; }
  void SetListFieldIndex(int32_t index) { listFieldIndex_ = index; }
  // The name of the list field shown (empty without list fields).
  std::string ShownListField() const;
  const Variant& KeyValue() const { return keyValue_; }
  void SetKeyValue(const Variant& value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // Rows shown; the height follows (rows x ItemHeight + 4).
  int32_t RowCount() const { return listLink_.BufferCount(); }
  void SetRowCount(int32_t rows);
  int32_t ItemHeight() const;
  // The colour of the frame, as the parent asks.
  TColor FrameColor() const;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBLookupListBox");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // The current row of the list data set becomes the selection.
  virtual void SelectCurrent();

 private:
  void PaintRows(TCanvas& canvas, const TRect& inside);
  void FieldChanged();

  TFieldDataLink dataLink_;
  TDataLink listLink_;
  std::string keyField_, listField_;
  int32_t listFieldIndex_ = 0;
  Variant keyValue_ = Variant::Null();
  bool readOnly_ = false;
};

// The list that drops down from a lookup combo box: a list box without a
// parent, its bounds on the screen; it is shown without taking the focus.
class TFlatDBPopupDataList : public TFlatDBLookupListBox {
 public:
  TFlatDBPopupDataList();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBPopupDataList");
    TFlatDBLookupListBox::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
};

}  // namespace kuv
