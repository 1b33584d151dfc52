/*
 * Collects access records for one request and hands them over as a list. The context's texts are
 * read once in the constructor, Add puts the prefixes on and passes to AddWhole, and Take comes
 * last because it moves the records out.
 */
#include "plugins/stdplugin/row_list_builder.h"

#include "server/common/security/plain_access_list.h"

namespace kuv {

TRowListBuilder::TRowListBuilder(ISPContext* context, int32_t& counter, const char* parentKey)
    : texts_(ReadContextTexts(context)), counter_(counter), parent_key_(parentKey == nullptr ? "" : parentKey) {}

void TRowListBuilder::Add(const std::string& caption, const std::string& id, const std::string& action,
                          const TRowItemStyle& style) {
  AddWhole(texts_.MenuPath + "\\" + caption, texts_.KeyPrefix + "." + id, action, style, parent_key_);
}

void TRowListBuilder::AddWhole(const std::string& caption, const std::string& key, const std::string& action,
                               const TRowItemStyle& style, const std::string& parentKey) {
  TAccessRec& rec = records_.emplace_back();
  // Advances the caller's own counter: starting from 3, this record gets 3 and the next provider
  // continues from 4.
  rec.Number = static_cast<uint16_t>(counter_++);
  rec.Kind = style.Kind;
  rec.Marked = style.Flag;
  rec.Caption = caption;
  rec.Key = key;
  rec.Action = action;
  rec.Granted = style.Granted;
  rec.ParentKey = parentKey;
  rec.KeyPrefix = texts_.KeyPrefix;
  rec.Condition = texts_.Text1;
  rec.Text3 = texts_.Text2;
  rec.KeyKind = style.TargetClass;
}

// The caller owns the one reference it receives.
void TRowListBuilder::Take(IAccessList** list) {
  *list = IntfPtr<IAccessList>(new TAccessList(std::move(records_))).Detach();
}

}  // namespace kuv
