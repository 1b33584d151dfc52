/*
 * Builds the records of one access-list request. The constructor reads the context's texts once
 * and prepares the menu path and key prefix; each added item then becomes a record carrying those
 * texts and the parent key, until the caller takes the records.
 */
#include "plugins/stdplugin/data_edit_request.h"

#include "platform/text/ansi_case.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

namespace {

constexpr int kWordByWord = 1;

}  // namespace

TDataEditRequest::TDataEditRequest(ISPContext* context, int32_t& counter, const char* parentKey)
    : texts_(ReadContextTexts(context)), counter_(counter), parent_key_(parentKey == nullptr ? "" : parentKey) {
  // With the menu path "Cadastros", the caption "Exclui" becomes "Cadastros\Exclui"; an empty path
  // gets no backslash.
  menu_path_ = texts_.MenuPath.empty() ? "" : texts_.MenuPath + "\\";
  item_key_prefix_ = texts_.KeyPrefix + ".";
}

void TDataEditRequest::AddAccessRec(const TDataEditItem& item) {
  TAccessRec& rec = records_.emplace_back();
  // The counter is the caller's variable, so numbering runs on across requests; the record keeps
  // its low 16 bits.
  rec.Number = static_cast<uint16_t>(++counter_);
  rec.Kind = item.Kind;
  rec.Caption = ExpandMacroCaption(item.Caption, kWordByWord);
  rec.Key = item.Key;
  rec.Action = item.Action;
  rec.Category = item.ObjectCaption;
  rec.Granted = SameTextAscii(item.GrantWord, "grant") ? 1 : 0;
  rec.ParentKey = parent_key_;
  rec.KeyPrefix = texts_.KeyPrefix;
  rec.Text1 = item.ObjectName;
  rec.Text2 = item.KeyField;
  rec.Condition = texts_.Text1;
  rec.Text3 = texts_.Text2;
  rec.Option = texts_.Text3;
  rec.KeyKind = KeyKind(item.Action);
  rec.Level = item.LinkFlags;
  rec.Pointer = item.Pointer;
}

void TDataEditRequest::AddKeyItem(const TKeyInfo& key, const std::string& objectName, const std::string& keyField) {
  AddAccessRec({.Key = item_key_prefix_ + key.KeyNumber,
                .Caption = menu_path_ + key.Caption,
                .ObjectCaption = key.ObjectCaption,
                .Kind = key.Kind,
                .Action = key.Action,
                .GrantWord = key.GrantWord,
                .ObjectName = objectName,
                .KeyField = keyField});
}

}  // namespace kuv
