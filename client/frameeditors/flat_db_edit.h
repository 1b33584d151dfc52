#pragma once
// TFlatDBEdit: the data-aware edit of method frames, painted flat. Typed
// Enter, line feed and Tab characters are dropped. Pasted text replaces the
// selection: with an edit mask the clipboard's letters, digits and blanks
// are first formatted by the mask and put back on the clipboard; without
// KeepCase control characters go and the text is upper-cased. With KeepCase
// the edit answers the filter-keys message with 1.
#include "client/frameeditors/db_edit.h"

namespace kuv {

class TFlatDBEdit : public TDBEdit {
 public:
  bool KeepCase() const { return keepCase_; }
  void SetKeepCase(bool keepCase) { keepCase_ = keepCase; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBEdit");
    TDBEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void KeyPress(char& key) override;
  void Paint() override;
  void PaintBackground(TCanvas& canvas) override;
  // The painters' border is two pixels wide.
  int32_t BorderInset() const override { return 2; }

 private:
  void Paste();

  bool keepCase_ = false;
};

}  // namespace kuv
