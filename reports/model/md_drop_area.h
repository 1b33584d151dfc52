#pragma once
// TMDDropArea: a small designer control that shows the items of one data
// item list as chips and takes data items dragged onto it (dimension
// attributes or measures, as it is set). Its chips are dragged on to other
// targets, or moved within the area.
//
// Chips: with h the height of "Ag" in the area's font, each chip is its
// caption's width + the item images' width + 6 wide and h + 7 high; they
// run from (2, 2) left to right and wrap to a new line h + 7 lower when one
// would pass the client width - 2, never before the first chip of a line.
// The area needs at least h + 11 pixels of height, and its last chip's
// bottom + 2.
//
// The screen's inverted rectangles are not the control layer's: the chip
// under a drag gets a double frame in the highlight colour instead.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/custom_control.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_drag_bridge.h"
#include "reports/model/md_interfaces.h"
#include "reports/model/md_object_info.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

// What an area takes.
inline constexpr int32_t dakMeasures = 0;
inline constexpr int32_t dakDimensions = 1;

// Where the chips of an area lie.
struct TDropChipLayout {
  std::vector<TRect> Rects;
  int32_t NeededHeight = 0;
  int32_t WidestChip = 0;
};
TDropChipLayout LayoutDropChips(const std::vector<int32_t>& captionWidths, int32_t textHeight, int32_t imageWidth,
                                int32_t clientWidth);
// The document image of an item of that expression kind; -1 for none.
int32_t DropChipImage(uint8_t exprKind);
// Whether an area that takes acceptedKind takes a dragged item: measures
// but the "measures" item itself, or dimension attributes and "measures".
bool DropAreaAccepts(int32_t acceptedKind, uint8_t kind, const std::string& name);
// The designer's frame of drop targets: a two-pixel hatched band inside the
// rectangle, and the frame: the rectangle less 2 pixels filled with the
// window colour inside such a band.
void PaintHatchBand(TCanvas& canvas, const TRect& rect);
void PaintHatchedFrame(TCanvas& canvas, const TRect& rect);

class TMDDropArea : public TCustomControl, public IMDDataItemDragSource, public IMDDragable {
 public:
  TMDDropArea();

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDDropArea, IMDDataItemDragSource, IMDDragable>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // The list shown (not owned).
  TMDDataItemList* List() const { return list_; }
  void SetList(TMDDataItemList* list);
  int32_t AcceptedKind = dakDimensions;
  std::string Caption;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);

  // Recomputes the chips (and with AutoSize the size), then repaints.
  void UpdateItems();
  const std::vector<TRect>& ItemRects() const { return layout_.Rects; }
  int32_t NeededHeight() const { return layout_.NeededHeight; }
  int32_t WidestChip() const { return layout_.WidestChip; }
  // The chip at a client point; -1 for none.
  int32_t ItemAt(int32_t x, int32_t y) const;
  int32_t ItemIndex() const { return itemIndex_; }
  // Selects a chip (-1: none); the event fires when the selection changed.
  void SetItemIndex(int32_t index);
  int32_t HotIndex() const { return hotIndex_; }
  TNotifyEvent OnSelectionChanged;

  // The universe dropped items are checked against: the owner's; raises
  // "Universe not assigned" here.
  virtual MDModel::TMDUniverse* GetUniverse();

  // IMDDataItemDragSource: the selected item's information (none without one).
  IntfPtr<IMDOInfo> GetDragInfo(int32_t index) override;
  // A moved item leaves the list.
  void EndDrag(const std::string& expression, bool moved) override;
  // IMDDragable (screen coordinates)
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDDropArea");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;
  void FontChanged() override { UpdateItems(); }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override;
  // The chips.
  void PaintItems(TCanvas& canvas);
  void SelectionChanged();

 private:
  int32_t TextHeight() const;
  void SetHotIndex(int32_t index);
  void DropItem(IMDDataItemDragSource& source, IMDOInfo& info, int32_t index);

  TMDDataItemList* list_ = nullptr;
  bool autoSize_ = false;
  bool sizing_ = false;
  TDropChipLayout layout_;
  int32_t itemIndex_ = -1;
  int32_t hotIndex_ = -1;
  TMDDragStarter drag_;
};

}  // namespace kuv::Reports
