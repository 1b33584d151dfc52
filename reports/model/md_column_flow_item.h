#pragma once
// The items of a column flow: layout items with the options of their box.
//
// After the layout item's attributes an item writes, as integers:
//   linebreakafter   the next item starts a new line; missing reads 0
//   showcaption      the caption is shown; missing or not a number reads 1
//   widthpercent     above 0: the value is that percentage of the flow's width
//   height           above 0: the item's least height in pixels
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_layout_item.h"

namespace kuv::Reports {

class TMDColumnFlowLayoutItem : public TMDLayoutItem {
 public:
  using TMDLayoutItem::TMDLayoutItem;
  std::string ClassName() const override { return "TMDColumnFlowLayoutItem"; }

  bool ShowCaption() const { return showCaption_; }
  int32_t WidthPercent() const { return widthPercent_; }
  int32_t HeightItem() const { return heightItem_; }
  bool LineBreakAfter() const { return lineBreakAfter_; }
  // Each stores a changed value and calls Changed.
  void SetShowCaption(bool value) { Update(showCaption_, value); }
  void SetWidthPercent(int32_t value) { Update(widthPercent_, value); }
  void SetHeightItem(int32_t value) { Update(heightItem_, value); }
  void SetLineBreakAfter(bool value) { Update(lineBreakAfter_, value); }

  // The layout item's copy, then the box options of a column flow item.
  void Assign(TPersistent& source) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

 private:
  template <class T>
  void Update(T& field, T value) {
    if (field != value) Store(field, value);
  }

  bool showCaption_ = true;
  int32_t widthPercent_ = 0;
  int32_t heightItem_ = 0;
  bool lineBreakAfter_ = false;
};

class TMDColumnFlowLayoutList : public TMDLayoutList {
 public:
  using TMDLayoutList::TMDLayoutList;
  std::string ClassName() const override { return "TMDColumnFlowLayoutList"; }
  TMDColumnFlowLayoutItem* FlowItem(int index) const { return static_cast<TMDColumnFlowLayoutItem*>(Item(index)); }

 protected:
  TMDCustomDataItem* CreateItem(const std::string& className) override;
};

}  // namespace kuv::Reports
