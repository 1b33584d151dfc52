#include "server/common/security/access_item.h"

namespace kuv {

void TAccessItem::Give(const std::string& text, IString** out) {
  // Texts hold no NUL: the interface passes them NUL-terminated.
  text_->SetText(text.c_str());
  text_->AddRef();
  *out = text_.get();
}

namespace {

std::string ItemText(IAccessItem& item, void (IAccessItem::*op)(IString**)) {
  IntfPtr<IString> text;
  (item.*op)(text.Receive());
  return IStringToStr(text.get());
}

}  // namespace

TAccessRec AccessRecOf(IAccessItem& item) {
  TAccessRec rec;
  rec.Number = static_cast<uint16_t>(item.Number());
  rec.Kind = item.Kind();
  rec.Marked = item.Marked();
  rec.Caption = ItemText(item, &IAccessItem::Caption);
  rec.Key = ItemText(item, &IAccessItem::Key);
  rec.Action = ItemText(item, &IAccessItem::Action);
  rec.Category = ItemText(item, &IAccessItem::Category);
  rec.Granted = item.Granted();
  rec.ParentKey = ItemText(item, &IAccessItem::ParentKey);
  rec.KeyPrefix = ItemText(item, &IAccessItem::KeyPrefix);
  rec.Note = ItemText(item, &IAccessItem::Note);
  rec.Text1 = ItemText(item, &IAccessItem::Text1);
  rec.Text2 = ItemText(item, &IAccessItem::Text2);
  rec.Condition = ItemText(item, &IAccessItem::Condition);
  rec.Text3 = ItemText(item, &IAccessItem::Text3);
  rec.Option = ItemText(item, &IAccessItem::Option);
  rec.KeyKind = item.KeyKind();
  rec.Level = item.Level();
  rec.Pointer = ItemText(item, &IAccessItem::Pointer);
  return rec;
}

TAccessRec AccessRecAt(IAccessList& list, int32_t index) {
  IntfPtr<IAccessItem> item;
  list.Item(index, item.Receive());
  return AccessRecOf(*item);
}

std::string AccessListName(IAccessList& list) {
  IntfPtr<INamedAccessList> named = Supports<INamedAccessList>(&list);
  if (!named) return {};
  IntfPtr<IString> name;
  named->Name(name.Receive());
  return IStringToStr(name.get());
}

uint8_t KeyKind(const std::string& action) {
  std::string name = action.substr(0, action.find('&'));
  const size_t comma = name.find(',');
  if (comma != std::string::npos) name.erase(0, comma + 1);
  if (name.empty()) return 2;
  return name[0] == '#' ? 1 : 0;
}

}  // namespace kuv
