#include "reports/model/md_sub_page_layout.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::Reports {

TMDSubPageLayout::~TMDSubPageLayout() {
  Destroying();
  if (TMDPageLayout* parent = GetParentPage()) parent->RemoveItem(this);
}

void TMDSubPageLayout::ParentChanged() {
  TMDPageLayout::ParentChanged();
  if (TMDPageLayout* parent = GetParentPage()) parent->AddItem(this);
}

void TMDSubPageLayout::ValidateRename(TComponent* component, const std::string& oldName, const std::string& newName) {
  TMDPageLayout::ValidateRename(component, oldName, newName);
  if (TMDPageLayout* parent = GetParentPage()) parent->ValidateRename(component, oldName, newName);
}

std::string TMDPageFactory::GetCaption() const { return std::string("Sub-Página"_w); }

IntfPtr<IMDPageItem> TMDPageFactory::CreateItem(TComponent& page) {
  auto* control = dynamic_cast<TWinControl*>(&page);
  if (!control) throw Exception("Item type base.page not supported");
  auto* subPage = page.Own(std::make_unique<TMDSubPageLayout>());
  subPage->SetParent(control);
  if (TMDPageLayout* parent = PageOfControl(control)) parent->RelayoutPageChain(*subPage);
  return IntfPtr<IMDPageItem>(static_cast<IMDPage*>(subPage));
}

}  // namespace kuv::Reports
