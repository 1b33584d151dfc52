#pragma once
// TFlatRichEdit: the rich edit of method frames. Rich text is not shown
// here: it keeps its text as a plain memo, painted the memo's own way. It
// keeps Enter for itself: it always answers the filter-keys message with 1.
#include "client/frameeditors/db_memo.h"

namespace kuv {

class TFlatRichEdit : public TDBMemo {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TFlatRichEdit");
    TDBMemo::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
};

}  // namespace kuv
