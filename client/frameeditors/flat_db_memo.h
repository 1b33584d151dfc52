#pragma once
// TFlatDBMemo: the memo of method frames, painted flat like the flat edit,
// its text 2 pixels below the top. It keeps Enter for itself: it always
// answers the filter-keys message with 1.
#include "client/frameeditors/db_memo.h"

namespace kuv {

class TFlatDBMemo : public TDBMemo {
 public:
  TFlatDBMemo() { SetFormatTop(2); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatDBMemo");
    TDBMemo::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  void PaintBackground(TCanvas& canvas) override;
};

}  // namespace kuv
