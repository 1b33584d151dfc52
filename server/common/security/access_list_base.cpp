#include "server/common/security/access_list_base.h"

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/text_lines.h"
#include "server/common/hash/hash_list.h"

namespace kuv {
namespace {

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void TAccessListBase::CheckIndex(int32_t index) {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TAccessListBase::ItemByKey(const char* key, IAccessItem** out) {
  *out = nullptr;
  const std::string wanted = TextOf(key);
  for (int32_t i = 0, n = Count(); i < n; ++i) {
    IntfPtr<IAccessItem> item;
    Item(i, item.Receive());
    IntfPtr<IString> itemKey;
    item->Key(itemKey.Receive());
    if (SameTextAscii(IStringToStr(itemKey.get()), wanted)) {
      *out = item.Detach();
      return;
    }
  }
}

void TAccessListBase::Filter(const std::function<bool(const TAccessRec&)>& matches, IAccessList** out) {
  std::vector<int32_t> indexes;
  for (int32_t i = 0, n = Count(); i < n; ++i)
    if (matches(AccessRecAt(*this, i))) indexes.push_back(i);
  IntfPtr<IAccessList> list(new TSearchList(this, std::move(indexes)));
  *out = list.Detach();
}

void TAccessListBase::FilterByCategory(const char* values, IAccessList** out) {
  THashList set;
  for (const std::string& line : SplitLines(TextOf(values), true)) set.AddKey(line);
  Filter([&](const TAccessRec& rec) { return set.Contains(rec.Category); }, out);
}

void TAccessListBase::FilterByKind(uint8_t kind, IAccessList** out) {
  Filter([&](const TAccessRec& rec) { return rec.Kind == kind; }, out);
}

void TAccessListBase::FilterText(TTextFilter filter, const char* text, IAccessList** out) {
  const std::string wanted = TextOf(text);
  const bool ignoreCase = IgnoresCase(filter);
  Filter(
      [&](const TAccessRec& rec) {
        const std::string& value = filter == TTextFilter::KeyPrefix ? rec.KeyPrefix
                                   : filter == TTextFilter::Text1   ? rec.Text1
                                                                    : rec.Text2;
        return ignoreCase ? SameTextAscii(value, wanted) : value == wanted;
      },
      out);
}

void TAccessListBase::FilterByKeyPrefix(const char* text, IAccessList** out) {
  FilterText(TTextFilter::KeyPrefix, text, out);
}
void TAccessListBase::FilterByText1(const char* text, IAccessList** out) { FilterText(TTextFilter::Text1, text, out); }
void TAccessListBase::FilterByText2(const char* text, IAccessList** out) { FilterText(TTextFilter::Text2, text, out); }

void TAccessListBase::Name(IString** out) {
  IntfPtr<IString> name(new TString);
  *out = name.Detach();
}

TSearchList::TSearchList(IAccessList* source, std::vector<int32_t> indexes)
    : source_(source), indexes_(std::move(indexes)) {}

void TSearchList::Item(int32_t index, IAccessItem** out) {
  CheckIndex(index);
  source_->Item(indexes_[static_cast<size_t>(index)], out);
}

}  // namespace kuv
