/*
 * Frames a table cell with the three lists of its sparkline item, stacked below a hole through
 * which the cell stays visible. SetPosition stores the cell's place and size and has Arrange lay
 * out the areas and size the whole control; Paint then fills only what lies around the hole. The
 * areas report back: a resize arranges them anew, and a selection in one clears the others, so
 * that the control has one selected item at most.
 */
#include "reports/items/tables/md_sparkline_drop_area.h"

#include <algorithm>

#include "platform/text/cp1252.h"

namespace kuv::Reports {
namespace {

// Top to bottom.
constexpr TMDSparklineSection kArranged[] = {ssValues, ssCategories, ssSeries};

}  // namespace

TMDSparklineDropArea::TMDSparklineDropArea(TMDTableLayout& table, TMDTableLayoutSparklineItem& item) : item_(item) {
  const std::pair<TMDSparklineSection, std::string_view> captions[] = {
      {ssSeries, "séries"_w}, {ssCategories, "categorias"}, {ssValues, "valores"}};
  for (const auto& [section, caption] : captions) {
    TMDTableDropArea& area = *(areas_[section] = Own(std::make_unique<TMDTableDropArea>(table)));
    area.Caption = std::string(caption);
    area.AcceptedKind = section == ssValues ? dakMeasures : dakDimensions;
    area.SetParent(this);
    area.SetList(&item.Section(section));
    area.SetAutoSize(true);
    // The captured reference is bound to the owned area, not to a loop variable, so it stays valid
    // after the loop.
    area.OnSelectionChanged = [this, &area](TControl*) { AreaSelected(area); };
    area.OnResize = [this](TControl*) {
      // Arrange resizes the areas itself; without the flag each of those resizes would start it
      // again.
      if (!arranging_) Arrange();
    };
  }
}

void TMDSparklineDropArea::SetPosition(int32_t x, int32_t y, int32_t cellHeight, int32_t cellWidth) {
  // The position comes in screen coordinates and is turned into the parent's; without a parent it
  // is kept as given.
  cell_ = Parent() ? Parent()->ScreenToClient({x, y}) : TPoint{x, y};
  cellHeight_ = cellHeight;
  cellWidth_ = cellWidth;
  Arrange();
}

void TMDSparklineDropArea::Arrange() {
  arranging_ = true;
  int32_t widest = 0;
  for (const TMDTableDropArea* area : areas_) widest = std::max(widest, area->WidestChip());
  // All areas share one width, the cell's or the widest chip's plus 4: a cell of 100 and a chip of
  // 130 give 134.
  const int32_t width = std::max(cellWidth_, widest + 4);
  // The gaps of 24 and 18 leave room for the captions, painted 16 above each area. With a cell 40
  // high and areas 20 high the tops are 64, 102 and 140, total is 114 and the control becomes 117
  // + 40 + 9 = 166 high.
  int32_t top = cellHeight_ + 24, total = 0;
  for (const TMDSparklineSection section : kArranged) {
    TMDTableDropArea& area = *areas_[section];
    area.SetBounds(5, top, width, area.Height());
    area.UpdateItems();  // sized to its chips at the new width
    total += area.Height() + 18;
    top = area.BoundsRect().Bottom + 18;
  }
  SetBounds(cell_.X - 3, cell_.Y - 3, width + 10, std::max(20, total + 3) + cellHeight_ + 9);
  arranging_ = false;
  Invalidate();
}

// Takes client coordinates. A point in the hole counts as outside, and right and bottom edges are
// exclusive.
bool TMDSparklineDropArea::InRegion(int32_t x, int32_t y) const {
  const TRect client = ClientRect(), hole = Hole();
  const auto inside = [x, y](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
  return inside(client) && !inside(hole);
}

void TMDSparklineDropArea::AreaSelected(TMDTableDropArea& selected) {
  // Clearing another area can call back into this method; returning here keeps that from clearing
  // the new selection or firing the event again.
  if (selected.ItemIndex() < 0) return;  // a selection cleared here
  for (TMDTableDropArea* area : areas_)
    if (area != &selected) area->SetItemIndex(-1);
  if (OnSelectionChanged) OnSelectionChanged(this);
}

IntfPtr<IMDDataItem> TMDSparklineDropArea::GetSelectedItem() {
  for (const TMDSparklineSection section : {ssSeries, ssCategories, ssValues}) {
    const TMDTableDropArea& area = *areas_[section];
    // The index is also checked against the list, which may have become shorter since the
    // selection.
    if (area.ItemIndex() >= 0 && area.ItemIndex() < area.List()->Count())
      return area.List()->GetItemIntf(area.ItemIndex());
  }
  return {};
}

// A result of 1 tells Windows that the background is done, so nothing is painted over the cell in
// the hole.
void TMDSparklineDropArea::EraseBackground(TMessage& message) { message.Result = 1; }

void TMDSparklineDropArea::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect(), hole = Hole();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clWindow;
  // Around the hole only: the cell shows through it.
  for (const TRect& r :
       {TRect{2, 2, client.Right - 2, hole.Top}, TRect{2, hole.Bottom, client.Right - 2, client.Bottom - 2},
        TRect{2, hole.Top, hole.Left, hole.Bottom}, TRect{hole.Right, hole.Top, client.Right - 2, hole.Bottom}})
    canvas.FillRect(r);
  PaintHatchBand(canvas, client);
  PaintHatchBand(canvas, {hole.Left - 2, hole.Top - 2, hole.Right + 2, hole.Bottom + 2});
  canvas.Font = Font();
  canvas.Font.Color = clSilver;
  canvas.Brush.Style = TBrushStyle::bsClear;
  for (const TMDTableDropArea* area : areas_) canvas.TextOut(area->Left(), area->Top() - 16, area->Caption);
}

}  // namespace kuv::Reports
