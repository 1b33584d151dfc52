/*
 * Gives index-based access to lists of styles, as interfaces or as adapters, and finds conditional
 * styles by name. Conditions are read and written through the interface an entry answers, so an
 * entry without it reads as empty and ignores writes.
 */
#include "reports/model/md_style_list.h"

#include "platform/text/ansi_case.h"

namespace kuv::Reports {

IntfPtr<IMDBasicStyle> TMDStyleList::GetStyle(int32_t index) {
  return Supports<IMDBasicStyle>(static_cast<IInterface*>(Style(index)));
}

// Appends the same pointers in their order, with no copies, so changes to a style show in both
// lists.
void TMDStyleList::AddFrom(const TInterfacedObjectList& list) {
  for (int i = 0; i < list.Count(); ++i) Add(list.Items(i));
}

int TMDConditionalStyleList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Style(i)->GetName(), name)) return i;
  return -1;
}

std::string TMDConditionalStyleList::GetCondition(int index) const {
  const IntfPtr<IMDConditionalStyle> style = GetStyleIntf(index);
  return style ? style->GetCondition() : std::string();
}

void TMDConditionalStyleList::SetCondition(int index, const std::string& condition) {
  if (const IntfPtr<IMDConditionalStyle> style = GetStyleIntf(index)) style->SetCondition(condition);
}

// The cast is checked: an entry of another class gives nullptr.
TMDConditionalStyleAdapter* TMDConditionalStyleList::GetAdapter(int index) const {
  return dynamic_cast<TMDConditionalStyleAdapter*>(Items(index));
}

IntfPtr<IMDConditionalStyle> TMDConditionalStyleList::GetStyleIntf(int index) const {
  return Supports<IMDConditionalStyle>(static_cast<IInterface*>(Style(index)));
}

}  // namespace kuv::Reports
