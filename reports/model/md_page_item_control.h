#pragma once
// TMDPageItemControl: what the page items built on different controls
// (flows, tables, charts) share as page items and data areas: their margins
// and bounds as rectangles, the item that holds them (a body-table cell), a
// name the page chain checks, visibility and bounds through the control,
// and the data area's conditions, description, data-set path and render
// context. Self is the item's own class; it answers GetPage(), the page
// the item lies on.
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

  // IMDDataArea
  bool IsDataArea() override { return true; }
  IntfPtr<IMDDataArea> GetParentDataArea() override { return NearestDataArea(*this); }
  TPersistent* GetRenderContext() override { return renderContext_.get(); }
  void SetRenderContext(std::unique_ptr<TPersistent> context) override { renderContext_ = std::move(context); }
  bool HasOwnQuery() override { return false; }
  std::string GetDescription() override { return description_; }
  MDModel::TMDConditionList* GetConditions() override { return &conditions_; }
  std::string GetDataSetPath() override { return dataSetPath_; }
  void SetDataSetPath(const std::string& path) override { dataSetPath_ = path; }
  bool GetDistinctValues() override { return distinctValues_; }
  void SetDistinctValues(bool value) override { distinctValues_ = value; }

 protected:
  // Copies of the items of the page's headers, the start of a data context.
  static void CopyHeaderItems(TMDPageLayout* page, TMDDataItemList& context) {
    if (!page) return;
    for (int32_t h = 0; h < page->GetDataAreaCount(); ++h)
      if (const IntfPtr<IMDDataItemList> header = page->GetDataArea(h)->GetDataContext()) CopyItems(context, *header);
  }
  static void CopyItems(TMDDataItemList& context, IMDDataItemList& items) {
    for (int32_t i = 0; i < items.GetCount(); ++i) context.AddNew()->CopyFrom(*items.GetItem(i));
  }

  std::unique_ptr<TMDRect> margins_ = std::make_unique<TMDRect>();
  std::unique_ptr<TMDRect> boundsRect_ = std::make_unique<TMDRect>();
  // Let go by the items' destructors before their own parts go.
  IntfPtr<IMDPageItem> containerItem_;
  std::unique_ptr<TPersistent> renderContext_;
  std::string description_;
  MDModel::TMDConditionList conditions_;
  std::string dataSetPath_;
  bool distinctValues_ = true;
};

}  // namespace kuv::Reports
