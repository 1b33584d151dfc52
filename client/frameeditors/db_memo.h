#pragma once
// TDBMemo: the data-aware edit of several lines. Enter breaks the line
// ("\r\n"), pasted text keeps its line breaks, and the text is drawn
// wrapped at word boundaries inside the margins, from the top of the
// formatting rectangle down.
#include "client/frameeditors/db_edit.h"

namespace kuv {

class TDBMemo : public TDBEdit {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBMemo");
    TDBEdit::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void KeyPress(char& key) override;
  void PasteText(const std::string& text) override;
  void Paint() override;
  // Where the formatting rectangle begins, below the client area's top.
  void SetFormatTop(int32_t top) { formatTop_ = top; }

 private:
  int32_t formatTop_ = 0;
};

}  // namespace kuv
