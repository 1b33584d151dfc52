#pragma once
// TMDPageItemControl: what the page items built on different controls
// (flows, tables, charts) share as page items: their margins and bounds as
// rectangles, the item that holds them (a body-table cell), a name the page
// chain checks, and visibility and bounds through the control. Self is the
// item's own class; it answers GetPage(), the page the item lies on.
#include <memory>
#include <string>

#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_page_layout.h"
#include "reports/model/md_rect.h"

namespace kuv::Reports {

template <class Self, class Control>
class TMDPageItemControl : public Control, public IMDDataArea {
 public:
  TMDRect& Margins() const { return *margins_; }

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override { return IntfPtr<IMDRect>(margins_.get()); }
  IntfPtr<IMDRect> GetBoundsRect() override {
    boundsRect_->AssignRect(this->BoundsRect());
    return IntfPtr<IMDRect>(boundsRect_.get());
  }
  void SetBoundsRect(IMDRect*) override {}
  IntfPtr<IMDRect> GetScreenRect() override { return ControlScreenRect(*this); }
  IntfPtr<IMDPageItem> GetParentItem() override { return ControlParentItem(*this, containerItem_); }
  void Invalidate() override { Control::Invalidate(); }
  void Show() override { this->SetVisible(true); }
  void Hide() override { this->SetVisible(false); }
  void Deselect() override { Invalidate(); }
  std::string GetName() override { return this->Name(); }
  // Checked by the page chain first.
  void SetName(const std::string& name) override {
    if (TMDPageLayout* page = PageOfControl(this->Parent())) page->ValidateItemName(*this, name);
    TComponent::SetName(name);
  }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    TControl::SetBounds(left, top, width, height);
  }
  TComponent* GetObject() override { return this; }
  // Empties the cell that holds the item, which may free the item: it is
  // kept alive until the call ends.
  void Delete() override {
    const IntfPtr<IMDDataArea> guard(static_cast<IMDDataArea*>(this));
    if (const IntfPtr<IMDBodyCol> cell = Supports<IMDBodyCol>(containerItem_.get())) cell->Clear();
  }
  IntfPtr<IMDPageItem> GetContainerItem() override { return containerItem_; }
  // Clearing it while the item lies in a page takes it out of the page's items.
  void SetContainerItem(IMDPageItem* item) override {
    containerItem_ = item;
    if (!item)
      if (TMDPageLayout* page = static_cast<Self*>(this)->GetPage()) page->RemoveItem(this);
  }

 protected:
  std::unique_ptr<TMDRect> margins_ = std::make_unique<TMDRect>();
  std::unique_ptr<TMDRect> boundsRect_ = std::make_unique<TMDRect>();
  // Let go by the items' destructors before their own parts go.
  IntfPtr<IMDPageItem> containerItem_;
};

}  // namespace kuv::Reports
