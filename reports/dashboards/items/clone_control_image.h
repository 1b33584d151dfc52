#pragma once
// TMDOCloneControlImage: the overlay a portal page lays over its parent
// while an item is dragged: a still picture of the page (not darkened, no
// animation, no "Cancelar" button) with the drop target marked.
//
// The target cell's bounds moved in by 2 are stroked in orange (2 pixels);
// moved in by 4 more they give the mark rectangle. Over an occupied cell
// the mouse in the left third marks the left half (zone 1), in the right
// third the right half (zone 2), else the whole rectangle (zone 0, also for
// an empty cell). The marked rectangle gets a red triangle at its top-left
// corner and red corner strokes, 15 pixels long, at the other three.
#include "client/ui/status_panel.h"
#include "reports/model/md_body_interfaces.h"

namespace kuv::Reports {

enum class TDashDropZone : int32_t { dzCentre = 0, dzLeft = 1, dzRight = 2 };

// The rectangle whose thirds decide the zone: the cell's bounds moved in by 6.
TRect DropMarkRect(const TRect& cellBounds);
TDashDropZone DropZoneAt(const TRect& markRect, bool occupied, int32_t x);

class TMDOCloneControlImage : public TStatusPanel {
 public:
  explicit TMDOCloneControlImage(TWinControl* page);

  // The cell (nil: none) with its bounds and the mouse, in the overlay's
  // client coordinates; repaints.
  void SetTarget(IMDBodyCol* cell, const TRect& bounds, TPoint mouse);
  IntfPtr<IMDBodyCol> Target() const { return target_; }
  TDashDropZone Zone() const { return zone_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDOCloneControlImage");
    TStatusPanel::AddClassNames(names);
  }
  void Paint() override;

 private:
  IntfPtr<IMDBodyCol> target_;
  TRect bounds_;
  TDashDropZone zone_ = TDashDropZone::dzCentre;
};

}  // namespace kuv::Reports
