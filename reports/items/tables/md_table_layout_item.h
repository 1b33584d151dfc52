#pragma once
// TMDTableLayoutItem: a layout item placed in an area of a table. Besides
// the cells size ("pos") and the caption size ("pos-label") it keeps a size
// for each further region it may occupy in the grid (totals, row total,
// column total, corner) and a style for its totals.
//
// Written after the layout item's content:
//   pos-table    width_h, height_h, width_v, height_v, width_c, height_c
//   pos-total    width, height
//   styles       gains a "total" child (the total style)
// A size that reads 0 (absent or 0) takes the "pos" width or height.
#include <cstdint>
#include <memory>

#include "reports/model/md_layout_item.h"

namespace kuv::Reports {

// The regions of an area in the grid, and of an item's stored sizes.
enum TMDTableRegion : uint8_t { trCaption, trCells, trTotals, trRowTotal, trColTotal, trCorner };
inline constexpr int kTableRegionCount = 6;

class TMDTableLayoutItem : public TMDLayoutItem {
 public:
  explicit TMDTableLayoutItem(TMDDataItemList& owner);
  ~TMDTableLayoutItem() override;
  std::string ClassName() const override { return "TMDTableLayoutItem"; }

  // The layout item's copy, then from a table item the region sizes and
  // the total style.
  void Assign(TPersistent& source) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  TMDTextStyle& TotalStyle() const { return *totalStyle_; }
  int32_t RegionWidth(TMDTableRegion region) const;
  int32_t RegionHeight(TMDTableRegion region) const;
  void SetRegionWidth(TMDTableRegion region, int32_t width);
  void SetRegionHeight(TMDTableRegion region, int32_t height);
  // Every region takes the size.
  void SetAllSizes(int32_t width, int32_t height);

 protected:
  void SaveStyles(TXmlElement styles) override;
  void LoadStyles(TXmlElement styles) override;

 private:
  // The stored width and height of a region.
  int32_t* Size(TMDTableRegion region);
  const int32_t* Size(TMDTableRegion region) const;
  void SetRegionSize(TMDTableRegion region, int dimension, int32_t size);

  std::unique_ptr<TMDTextStyle> totalStyle_;
  int32_t extraSizes_[4][2] = {};  // totals, row total, column total, corner
};

}  // namespace kuv::Reports
