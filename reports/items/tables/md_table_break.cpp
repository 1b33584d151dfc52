/*
 * Ties a grouping level to the table it is parented to. Gaining such a parent attaches the break
 * there, and page lookup, conditions, selection and deletion are then passed on to that table.
 * Without one, the lookups give null and the rest is skipped.
 */
#include "reports/items/tables/md_table_break.h"

#include "reports/items/tables/md_table_layout.h"

namespace kuv::Reports {

TMDTableBreak::TMDTableBreak() { SetAutoHeight(true); }

// Called while the object is still a TMDTableBreak, so virtual calls made from it reach this
// class's overrides.
TMDTableBreak::~TMDTableBreak() { Destroying(); }

void TMDTableBreak::ParentChanged() {
  TMDColumnFlowLayout::ParentChanged();
  // A parent of another class, or none, gives null here and so drops the previous table.
  table_ = dynamic_cast<TMDTableLayout*>(Parent());
  if (table_) table_->AttachBreak(*this);
}

TMDPageLayout* TMDTableBreak::GetPage() { return table_ ? table_->GetPage() : nullptr; }

void TMDTableBreak::RemoveDataItem(const std::string& expression) {
  TMDColumnFlowLayout::RemoveDataItem(expression);
  if (TMDPageLayout* page = GetPage()) page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(table_), 1);
}

void TMDTableBreak::Delete() {
  if (table_) table_->DeleteBreak(*this);
}

IntfPtr<IMDPageItem> TMDTableBreak::GetParentItem() {
  return table_ ? IntfPtr<IMDPageItem>(static_cast<IMDDataArea*>(table_)) : IntfPtr<IMDPageItem>();
}

MDModel::TMDConditionList* TMDTableBreak::GetConditions() { return table_ ? table_->GetConditions() : nullptr; }

void TMDTableBreak::DoEnter() {
  if (table_) table_->SelectBreak(this);
}

}  // namespace kuv::Reports
