#pragma once
// The two marks of the report designer. The page selector frames the
// selected page item: a hatched band around it, a grip square at its
// top-left corner and a tab under its bottom-left corner with the item's
// caption; when another item lies under that corner, the tab stands above
// the item's top-left corner beside the grip, so that it hides nothing the
// grip does not. A press on the grip fires OnGripClick; a press elsewhere on the
// frame becomes a drag of the item once the pointer moved 5 pixels. The
// drop selector is the flat aqua marker of where a dragged item would
// land; it lets the mouse through to the control beneath.
//
// The control's shape (its window region) is kept as rectangles: the mouse
// reaches the selector only inside them.
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/custom_control.h"
#include "reports/model/md_drag_bridge.h"
#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

inline constexpr TColor clAqua = RGB(0, 255, 255);

class TMDPageSelector : public TWinControl, public IMDSelectorSource {
 public:
  TMDPageSelector();
  ~TMDPageSelector() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDPageSelector, IMDSelectorSource>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // The target as a data area, when it is one.
  IntfPtr<IMDDataArea> GetSelectedDataArea() override;

  // In client coordinates: the frame band, the tab and the grip.
  virtual std::vector<TRect> GetRegion();
  virtual TRect GetGripRect() { return {0, 0, GripSize, GripSize}; }
  // The item's rectangle grown by 3, its left and top by the grip size
  // more and, with the tab below, its bottom by the tab height.
  virtual TRect GetFrameRect(const TRect& itemRect);
  // In client coordinates, below the frame band or above it beside the grip.
  TRect GetTabRect() const;
  // Called when the page realigns; nothing here.
  virtual void PageRealigned() {}
  // Frames the item (in the selector's parent's coordinates); no item hides it.
  void ShowFor(const std::string& caption, IMDPageItem* item, const TRect& itemRect);

  IMDPageItem* Target() const { return target_.get(); }
  const std::string& TabCaption() const { return tabCaption_; }
  bool TabAbove() const { return tabAbove_; }
  const std::vector<TRect>& Region() const { return region_; }
  bool InRegion(TPoint point) const;

  int32_t GripSize = 13;
  int32_t TabHeight = 11;
  int32_t TabWidth = 40;
  std::function<void(TMDPageSelector& sender)> OnGripClick;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPageSelector");
    TWinControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;
  void EraseBackground(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  void PaintSelector(TDeviceContext& dc);
  // Whether a tab under the item would lie on a control other than the item
  // and those that hold it (item rectangle in the parent's coordinates).
  bool TabBelowCovers(const TRect& itemRect, const TControl* item) const;

  IntfPtr<IMDPageItem> target_;
  std::string tabCaption_;
  bool tabAbove_ = false;
  std::vector<TRect> region_;
  TMDDragStarter drag_;
};

class TMDDropSelector : public TCustomControl {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDDropSelector");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
};

// The font of the selector's tab: "Small Fonts", 6 points.
TCanvasFont SelectorTabFont();

}  // namespace kuv::Reports
