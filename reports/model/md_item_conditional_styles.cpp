/*
 * Chooses the styles that apply to an item's value and edits the item's conditional styles by
 * name. Both AddItemValueStyles overloads share one walk and differ only in where each style goes.
 * The editing functions work directly on the item's own list, so what one adds the others find at
 * once. Without an item, adding raises an exception, while finding, deleting and listing quietly
 * give nothing.
 */
#include "reports/model/md_item_conditional_styles.h"

#include "platform/core/exception.h"
#include "server/common/config/variant_conversions.h"

namespace kuv::Reports {

namespace {

// A template, not a std::function: a table takes the styles of each cell.
template <class TTake>
void ForEachItemValueStyle(TMDLayoutItem& item, const TMDConditionEvaluator* evaluator, TTake take) {
  // The item's own style goes first and without a test, so the conditional styles always follow it
  // in the list or merger.
  take(&item.Style());
  TMDConditionalStyleList& conditional = item.ConditionalStyles();
  for (int i = 0; i < conditional.Count(); ++i) {
    TMDConditionalStyleAdapter* style = conditional.GetAdapter(i);
    if (!style) continue;
    // A null evaluator short-circuits the test, so every conditional style is taken. Otherwise the
    // evaluator runs once per style, and its answer is turned into a Boolean here.
    if (evaluator && !VarToBool((*evaluator)(style->GetCondition(), item.GetResultFieldName(), style->ResultFieldName)))
      continue;
    take(style);
  }
}

}  // namespace

void AddItemValueStyles(TMDStyleList& list, TMDLayoutItem& item, const TMDConditionEvaluator* evaluator) {
  ForEachItemValueStyle(item, evaluator, [&list](TMDBasicStyle* style) { list.Add(style); });
}

void AddItemValueStyles(TMDStyleMerger& merger, TMDLayoutItem& item, const TMDConditionEvaluator* evaluator) {
  ForEachItemValueStyle(item, evaluator, [&merger](TMDBasicStyle* style) { merger.Add(style); });
}

IntfPtr<IMDBasicStyle> AddItemConditionalStyle(TMDLayoutItem* item, const std::string& name,
                                               const std::function<void(TMDBasicStyle&)>& onChange) {
  if (!item) throw Exception("No selected item in AddConditionalStyle()");
  auto* style = new TMDConditionalStyleAdapter(new TMDTextStyle(), true);
  style->SetName(name);
  // Both objects get the callback, because a change may be made on the adapter or on the text
  // style inside it. The name is set before the callback, so naming the new style does not reach
  // onChange.
  style->OnChange = onChange;
  style->Style().OnChange = onChange;
  // The name is not looked up first: adding the same name twice makes two entries.
  item->ConditionalStyles().Add(style);
  return IntfPtr<IMDBasicStyle>(static_cast<IMDBasicStyle*>(style));
}

IntfPtr<IMDBasicStyle> FindItemConditionalStyle(TMDLayoutItem* item, const std::string& name) {
  if (!item) return {};
  const int index = item->ConditionalStyles().IndexOfName(name);
  return index < 0 ? IntfPtr<IMDBasicStyle>() : item->ConditionalStyles().GetStyle(index);
}

void DeleteItemConditionalStyle(TMDLayoutItem* item, const std::string& name) {
  if (!item) return;
  const int index = item->ConditionalStyles().IndexOfName(name);
  if (index >= 0) item->ConditionalStyles().Delete(index);
}

IntfPtr<IMDStyleList> ItemConditionalStyles(TMDLayoutItem* item) {
  // Wraps the item's own list, not a copy, so changes made through the result are changes to the
  // item.
  return item ? IntfPtr<IMDStyleList>(&item->ConditionalStyles()) : IntfPtr<IMDStyleList>();
}

IntfPtr<IMDStyleList> NewStyleList(std::initializer_list<TMDBasicStyle*> styles) {
  TMDStyleList* list = TMDStyleList::NewCounted();
  for (TMDBasicStyle* style : styles)
    if (style) list->Add(style);
  return IntfPtr<IMDStyleList>(list);
}

}  // namespace kuv::Reports
