/*
 * Keeps a width and height for each region a table item can occupy, and stores them with the item
 * together with the style of its totals. Size() is the one place that maps a region to its
 * storage: caption and cells use the layout item's own fields, the rest use extraSizes_. A 0 in
 * extraSizes_ means that no size is known yet. It is replaced by the cells size, either on loading
 * or when the cells size is first set, so the layout item's part must be loaded before the extra
 * sizes.
 */
#include "reports/items/tables/md_table_layout_item.h"

#include <algorithm>

#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// "pos-table": the row-total, column-total and corner sizes, in that order.
constexpr const char* kPosTableAttributes[3][2] = {
    {"width_h", "height_h"}, {"width_v", "height_v"}, {"width_c", "height_c"}};

// A stored 0 means "as the cells".
void ReadSize(TXmlElement element, const char* const names[2], int32_t size[2], const int32_t cells[2]) {
  // Width and height are resolved separately: with cells of 80 by 20, a stored 0 and 30 become 80
  // and 30. Without an element the current size takes the place of the stored one.
  for (int i = 0; i < 2; ++i) {
    const int32_t value = element ? XmlIntegerAttribute(element, names[i]) : size[i];
    size[i] = value == 0 ? cells[i] : value;
  }
}

}  // namespace

TMDTableLayoutItem::TMDTableLayoutItem(TMDDataItemList& owner)
    : TMDLayoutItem(owner), totalStyle_(std::make_unique<TMDTextStyle>()) {
  // Named before the handler is attached, so the naming itself cannot call Changed().
  totalStyle_->SetName("Total Item");
  totalStyle_->OnChange = [this](TMDBasicStyle&) { Changed(); };
}

TMDTableLayoutItem::~TMDTableLayoutItem() = default;

int32_t* TMDTableLayoutItem::Size(TMDTableRegion region) {
  // as_const picks the const overload; without it this method would call itself forever. Casting
  // the const away is valid because the object here is not const.
  return const_cast<int32_t*>(std::as_const(*this).Size(region));
}

// Returns a pair, width first and height second. The extra regions follow trCells in the enum, so
// trTotals maps to entry 0 and trCorner to entry 3; a new region needs its place in both.
const int32_t* TMDTableLayoutItem::Size(TMDTableRegion region) const {
  switch (region) {
    case trCaption:
      return LabelSize;
    case trCells:
      return Position + 2;
    default:
      return extraSizes_[region - trTotals];
  }
}

int32_t TMDTableLayoutItem::RegionWidth(TMDTableRegion region) const { return Size(region)[0]; }
int32_t TMDTableLayoutItem::RegionHeight(TMDTableRegion region) const { return Size(region)[1]; }
void TMDTableLayoutItem::SetRegionWidth(TMDTableRegion region, int32_t width) { SetRegionSize(region, 0, width); }
void TMDTableLayoutItem::SetRegionHeight(TMDTableRegion region, int32_t height) { SetRegionSize(region, 1, height); }

// An item read before its cells had a size (none stored) holds 0 for its
// other regions, which mean "as the cells": they take the cells' first
// size, so that the first save writes what a load of it gives back.
void TMDTableLayoutItem::SetRegionSize(TMDTableRegion region, int dimension, int32_t size) {
  Size(region)[dimension] = size;
  if (region != trCells) return;
  // Only zeros are filled: after a first cells width of 80 the others hold 80, and a later change
  // to 100 leaves them there.
  for (auto& extra : extraSizes_)
    if (extra[dimension] == 0) extra[dimension] = size;
}

void TMDTableLayoutItem::SetAllSizes(int32_t width, int32_t height) {
  for (int region = 0; region < kTableRegionCount; ++region) {
    Size(static_cast<TMDTableRegion>(region))[0] = width;
    Size(static_cast<TMDTableRegion>(region))[1] = height;
  }
}

void TMDTableLayoutItem::Assign(TPersistent& source) {
  TMDLayoutItem::Assign(source);
  auto* other = dynamic_cast<TMDTableLayoutItem*>(&source);
  // A source of another class leaves the region sizes and the total style as they were.
  if (!other) return;
  std::copy(&other->extraSizes_[0][0], &other->extraSizes_[0][0] + 8, &extraSizes_[0][0]);
  totalStyle_->Assign(*other->totalStyle_);
}

void TMDTableLayoutItem::SaveStyles(TXmlElement styles) {
  TMDLayoutItem::SaveStyles(styles);
  totalStyle_->SaveToXML(styles.AppendElement("total"));
}

void TMDTableLayoutItem::LoadStyles(TXmlElement styles) {
  TMDLayoutItem::LoadStyles(styles);
  if (const TXmlElement total = FindChildElement(styles, "total")) totalStyle_->LoadFromXML(total);
}

void TMDTableLayoutItem::SaveToXML(TXmlElement element) {
  TMDLayoutItem::SaveToXML(element);
  const TXmlElement posTable = element.AppendElement("pos-table");
  // Entry 0 of extraSizes_, the totals, has its own element below, hence the shift by one.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) posTable.SetAttribute(kPosTableAttributes[i][j], std::to_string(extraSizes_[i + 1][j]));
  const TXmlElement posTotal = element.AppendElement("pos-total");
  posTotal.SetAttribute("width", std::to_string(extraSizes_[0][0]));
  posTotal.SetAttribute("height", std::to_string(extraSizes_[0][1]));
}

void TMDTableLayoutItem::LoadFromXML(TXmlElement element) {
  TMDLayoutItem::LoadFromXML(element);
  // Points into the item's own position, which the inherited load above has to fill first.
  const int32_t* cells = Size(trCells);
  // An absent "pos-table" reads as zeros, which take the cells size.
  const TXmlElement posTable = FindChildElement(element, "pos-table");
  for (int i = 0; i < 3; ++i) {
    // Cleared so that ReadSize does not keep sizes from before the load.
    if (!posTable) extraSizes_[i + 1][0] = extraSizes_[i + 1][1] = 0;
    ReadSize(posTable, kPosTableAttributes[i], extraSizes_[i + 1], cells);
  }
  static constexpr const char* kTotalAttributes[2] = {"width", "height"};
  ReadSize(FindChildElement(element, "pos-total"), kTotalAttributes, extraSizes_[0], cells);
}

}  // namespace kuv::Reports
