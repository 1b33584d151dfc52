#pragma once
// TMDSparklineDropArea: floats over the page around a table cell that holds
// a sparkline item, with a drop area for each of the item's lists, one
// under the other below the cell: "valores" (measures), "categorias" and
// "séries" (dimension attributes). The cell stays visible through a hole
// in the control's region.
//
// Geometry, from the cell's screen position and size: the areas sit at
// left 5, the first at the cell's height + 24, each next one 18 pixels
// below the previous one's bottom, as wide as the larger of the cell's
// width and the widest area + 4; the control lies 3 pixels up and left of
// the cell, as wide as that width + 10 and as high as the larger of 20 and
// the areas' heights + 18 each, + 3, + the cell's height + 9.
//
// The platform's window regions are the control layer's: the region is
// kept as the client rectangle less the hole (InRegion answers for a point).
#include <cstdint>

#include "platform/controls/custom_control.h"
#include "reports/items/tables/md_table_drop_area.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_data_item.h"

namespace kuv::Reports {

struct IMDSparklineArea : virtual IInterface {
  static constexpr TGUID IID{0x29EE0FA9, 0xF837, 0x4A6A, {0x99, 0x40, 0x63, 0x53, 0x5A, 0xE5, 0x9D, 0xE7}};
  virtual void SetPosition(int32_t x, int32_t y, int32_t cellHeight, int32_t cellWidth) = 0;
  virtual void ShowArea() = 0;
  virtual void HideArea() = 0;
  // The selected item of "séries", else "categorias", else "valores".
  virtual IntfPtr<IMDDataItem> GetSelectedItem() = 0;
  virtual void SetHasSelection(bool value) = 0;
  virtual bool GetHasSelection() = 0;
};

class TMDSparklineDropArea : public TCustomControl, public IMDSparklineArea {
 public:
  TMDSparklineDropArea(TMDTableLayout& table, TMDTableLayoutSparklineItem& item);

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDSparklineDropArea, IMDSparklineArea>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // IMDSparklineArea
  void SetPosition(int32_t x, int32_t y, int32_t cellHeight, int32_t cellWidth) override;
  void ShowArea() override { SetVisible(true); }
  void HideArea() override { SetVisible(false); }
  IntfPtr<IMDDataItem> GetSelectedItem() override;
  void SetHasSelection(bool value) override { hasSelection_ = value; }
  bool GetHasSelection() override { return hasSelection_; }

  TMDTableDropArea& Area(TMDSparklineSection section) const { return *areas_[section]; }
  TMDTableLayoutSparklineItem& Item() const { return item_; }
  // The cell's hole, in client coordinates, and whether a point lies in the region.
  TRect Hole() const { return {3, 3, cellWidth_ + 3, cellHeight_ + 3}; }
  bool InRegion(int32_t x, int32_t y) const;
  TNotifyEvent OnSelectionChanged;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDSparklineDropArea");
    TCustomControl::AddClassNames(names);
  }
  // Nothing: the cell shows through the hole, and Paint covers the rest.
  void EraseBackground(TMessage& message) override;
  void Paint() override;

 private:
  void Arrange();
  void AreaSelected(TMDTableDropArea& selected);

  TMDTableLayoutSparklineItem& item_;
  TMDTableDropArea* areas_[3] = {};  // owned as components; by section
  TPoint cell_;                      // the cell's position in the parent
  int32_t cellWidth_ = 0;
  int32_t cellHeight_ = 0;
  bool hasSelection_ = false;
  bool arranging_ = false;
};

}  // namespace kuv::Reports
