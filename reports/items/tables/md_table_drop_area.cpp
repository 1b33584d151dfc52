/*
 * Looks the universe up in the table at each call, and paints the frame before the chips so that
 * they lie over it.
 */
#include "reports/items/tables/md_table_drop_area.h"

#include "reports/items/tables/md_table_layout.h"

namespace kuv::Reports {

MDModel::TMDUniverse* TMDTableDropArea::GetUniverse() { return fTable.GetUniverse(); }

void TMDTableDropArea::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clSilver;
  canvas.FrameRect(ClientRect());
  PaintItems(canvas);
}

}  // namespace kuv::Reports
