#pragma once
// TGmCustomMemoList: the rich-text memos of a page list, compared by
// identity. A memo control here holds its content's bytes: RTF for a
// rich-text control, plain text for a "TMemo"; content moves between
// controls as those bytes.
// List record: a 32-bit count, then per memo
//   flag     i32  1 when the memo is rich text, else 0
//   content  i32 length + bytes
// Loading appends, each memo through AddOrFind (which stores a copy).
#include <functional>
#include <memory>
#include <string>

#include "reports/rendering/pages/gm_resource_list.h"

namespace kuv {

struct TGmRichEdit {
  std::string ClassName = "TRichEdit";
  int Width = 0, Height = 0;
  bool WordWrap = true;
  int32_t MaxLength = 0;
  std::string Content;
};

class TGmCustomMemoList : public TGmResourceList<TGmRichEdit> {
 public:
  // Gives the control for a new memo (nullptr: the list makes its own).
  std::function<std::unique_ptr<TGmRichEdit>()> OnNeedRichEdit;

  TGmRichEdit* Get(int32_t index) const { return Item(index); }
  int32_t IndexOf(const TGmRichEdit* memo) const { return PositionOf(memo); }
  // A control asked of OnNeedRichEdit, sized 0 x 0; without one a rich-text
  // control of 0 x 0 without word wrap, at most 1000000 characters.
  std::unique_ptr<TGmRichEdit> NewRichEdit() const;
  // A control that is itself an entry gets one more reference; any other is
  // copied into a new control, appended with one.
  TGmRichEdit* AddOrFind(const TGmRichEdit& memo);
  void Release(const TGmRichEdit* memo) { ReleaseItem(memo); }
  static bool IsRichText(const TGmRichEdit& memo) { return memo.ClassName != "TMemo"; }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace kuv
