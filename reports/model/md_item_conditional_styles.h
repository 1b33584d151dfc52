#pragma once
// What every layout that shows layout items does alike with an item's
// conditional styles: picks those that apply to a value, and adds, finds,
// deletes and lists them for the designer's selected item.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/values/variant.h"
#include "reports/model/md_layout_item.h"
#include "reports/model/md_style_list.h"

namespace kuv::Reports {

// Decides a conditional style at run time: given the style's condition, the
// item's result field and the style's result field, a value read as a
// Boolean.
using TMDConditionEvaluator =
    std::function<Variant(const std::string& condition, const std::string& itemField, const std::string& styleField)>;

// The item's value style, then each of its conditional styles, in list
// order, that the evaluator decides true (every one without an evaluator),
// added to a list, or merged.
void AddItemValueStyles(TMDStyleList& list, TMDLayoutItem& item, const TMDConditionEvaluator* evaluator);
void AddItemValueStyles(TMDStyleMerger& merger, TMDLayoutItem& item, const TMDConditionEvaluator* evaluator);

// A new conditional style of that name over a new text style, whose
// changes (and the adapter's) reach onChange. Raises "No selected item in
// AddConditionalStyle()" without an item.
IntfPtr<IMDBasicStyle> AddItemConditionalStyle(TMDLayoutItem* item, const std::string& name,
                                               const std::function<void(TMDBasicStyle&)>& onChange);
// The item's conditional style of that name; none without one or an item.
IntfPtr<IMDBasicStyle> FindItemConditionalStyle(TMDLayoutItem* item, const std::string& name);
void DeleteItemConditionalStyle(TMDLayoutItem* item, const std::string& name);
IntfPtr<IMDStyleList> ItemConditionalStyles(TMDLayoutItem* item);

// A counted work list of the styles (null entries left out).
IntfPtr<IMDStyleList> NewStyleList(std::initializer_list<TMDBasicStyle*> styles);

}  // namespace kuv::Reports
