/*
 * Keeps rich-text memos in the shared resource list and moves them to and from a stream. Saving
 * and loading go through the records in the same order, and loading hands each memo to AddOrFind,
 * which builds the stored copy with NewRichEdit.
 */
#include "reports/rendering/pages/gm_memo_list.h"

#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {
constexpr int32_t kMemoMaxLength = 1000000;
}  // namespace

std::unique_ptr<TGmRichEdit> TGmCustomMemoList::NewRichEdit() const {
  std::unique_ptr<TGmRichEdit> memo = OnNeedRichEdit ? OnNeedRichEdit() : nullptr;
  if (!memo) {
    memo = std::make_unique<TGmRichEdit>();
    memo->WordWrap = false;
    memo->MaxLength = kMemoMaxLength;
  }
  memo->Width = memo->Height = 0;
  return memo;
}

TGmRichEdit* TGmCustomMemoList::AddOrFind(const TGmRichEdit& memo) {
  int32_t index = IndexOf(&memo);
  if (index >= 0) {
    AddReference(index);
    return Get(index);
  }
  std::unique_ptr<TGmRichEdit> copy = NewRichEdit();
  // Content alone is carried over; class name, size and wrapping stay those NewRichEdit gave the
  // copy.
  copy->Content = memo.Content;
  return Append(std::move(copy), 1);
}

void TGmCustomMemoList::SaveToStream(TStream& stream) {
  TkuvStream out(stream);
  out.WriteInteger(Count());
  for (int32_t i = 0; i < Count(); ++i) {
    out.WriteInteger(IsRichText(*Get(i)) ? 1 : 0);
    out.WriteDataString(Get(i)->Content);
  }
}

void TGmCustomMemoList::LoadFromStream(TStream& stream) {
  TkuvStream in(stream);
  // A record holds at least its flag and length.
  int32_t count = ReadRecordCount(stream, 8, "memo");
  for (int32_t i = 0; i < count; ++i) {
    bool richText = in.ReadInteger() == 1;
    // This temporary is not itself an entry, so AddOrFind appends a copy for each record and the
    // order is kept.
    std::unique_ptr<TGmRichEdit> memo = richText ? NewRichEdit() : std::make_unique<TGmRichEdit>();
    memo->Content = in.ReadDataString();
    AddOrFind(*memo);
  }
}

}  // namespace kuv
