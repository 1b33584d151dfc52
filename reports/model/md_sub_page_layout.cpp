/*
 * Builds a sub-page for the item factory: the layout is owned by the given component, parented to
 * it, then handed to the enclosing page layout, if any, for relayout.
 */
#include "reports/model/md_sub_page_layout.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::Reports {

std::string TMDPageFactory::GetCaption() const { return std::string("Sub-Página"_w); }

IntfPtr<IMDPageItem> TMDPageFactory::CreateItem(TComponent& page) {
  auto* control = dynamic_cast<TWinControl*>(&page);
  // Checked before anything is created, so a refused component gains no child.
  if (!control) throw Exception("Item type base.page not supported");
  auto* subPage = page.Own(std::make_unique<TMDSubPageLayout>());
  subPage->SetParent(control);
  if (TMDPageLayout* parent = PageOfControl(control)) parent->RelayoutPageChain(*subPage);
  return IntfPtr<IMDPageItem>(static_cast<IMDPage*>(subPage));
}

}  // namespace kuv::Reports
