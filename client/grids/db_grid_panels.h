#pragma once
// The data grid's two panels, strips of caption items that wrap into lines
// (chip_layout.h). The grouping panel shows the fields the grid's rows are
// grouped by: titles dragged onto it group by their field, its items dragged
// along it reorder the grouping and dragged onto the grid ungroup. The
// selection panel shows one item per checked record, with an "x" that
// unchecks it. A panel is bound to one grid at a time, through the grid's
// GrouppingPanel or SelectionPanel; without a grid it lays out and paints
// its items but fills none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/chip_layout.h"
#include "client/ui/drag_manager.h"
#include "platform/controls/custom_control.h"
#include "platform/data/data_set.h"

namespace kuv {

class TDBGridEx;

class TDBGridCustomPanel : public TCustomControl {
 public:
  TDBGridCustomPanel();
  // A panel freed before its grid unbinds itself.
  ~TDBGridCustomPanel() override;

  TDBGridEx* Grid() const { return grid_; }
  // Binds the panel (nullptr: unbinds it), then GridChanged.
  void SetGrid(TDBGridEx* grid);

  // Each runs inside an update.
  TDBGridPanelItem& AddItem(const std::string& caption, const std::string& key);
  void DeleteItem(int32_t index);
  void RemoveItem(const std::string& key);
  void ClearItems();
  int32_t ItemAt(int32_t x, int32_t y) const;
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  const TDBGridPanelItem& Item(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  int32_t IndexOfKey(const std::string& key) const;
  void SetCapacity(int32_t capacity) { items_.reserve(static_cast<size_t>(capacity)); }
  // The first update remembers the grid's record and disables its dataset's
  // controls; the last relays the items out, repaints, adjusts the size and
  // returns to that record.
  void BeginUpdate();
  void EndUpdate();

  const TChipMetrics& Metrics() const { return metrics_; }
  void SetSpacing(int32_t pixels);
  void SetVerticalInset(int32_t pixels);
  // The height the items need in the current width.
  int32_t MaxHeight() const { return maxHeight_; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  // The least height the panel takes when it sizes itself.
  int32_t MinHeight() const { return minHeight_; }
  void SetMinHeight(int32_t height);
  // The height for an offered width: what the items need, at least MinHeight.
  bool CanAutoSize(int32_t& width, int32_t& height);
  // Text is measured on this device (default: the grid's, else a screen-like one).
  void SetMeasureContext(std::unique_ptr<TDeviceContext> dc) { measure_ = std::move(dc); }

  // The item a drag would drop on (-1 none), its side, and the pressed item (-1 none).
  int32_t DropTarget() const { return dropTarget_; }
  bool DropOnRight() const { return dropRight_; }
  int32_t PressedItem() const { return pressed_; }
  // The pressed item's key, or "".
  std::string PressedKey() const { return pressed_ >= 0 && pressed_ < ItemCount() ? Item(pressed_).Key : ""; }

 protected:
  virtual void AdjustItemRect(int32_t /*index*/, TRect& /*rect*/) {}
  virtual void PaintItem(int32_t /*index*/) {}
  virtual void ItemClick(int32_t /*index*/) {}
  // Fills the client area outside the items with the panel's colour.
  virtual void PaintBackground();
  // Arms the drag with the pressed item's bounds.
  virtual void ItemMouseDown(int32_t index, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void GridChanged() {}
  // With AutoSize the height follows what the items need.
  virtual void AdjustSize();
  virtual void DragOver(TControl* /*source*/, TPoint /*at*/, TDragState /*state*/, bool& accept) { accept = false; }
  virtual void DragDrop(TControl* /*source*/) {}

  void Paint() override;
  void BoundsChanged() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

  // Lays the items out in rect; answers its new bottom.
  int32_t LayoutItems(const TRect& rect, bool store);
  void SetDropTarget(int32_t target, bool right);
  void InvalidateItem(int32_t index);
  TDragManager& DragManager() { return drag_; }
  bool Updating() const { return updates_ > 0; }
  // Keeps the items sorted by key (the selection panel's Sorted).
  bool sorted_ = false;

 private:
  TDeviceContext& MeasureContext();
  void UpdateMaxHeight();
  void Relayout();
  std::unique_ptr<TCustomImageList> GetDragImages();
  TDBGridEx* grid_ = nullptr;
  std::vector<TDBGridPanelItem> items_;
  TChipMetrics metrics_;
  int32_t maxHeight_ = 0;
  int32_t minHeight_ = 0;
  bool autoSize_ = false;
  bool sizing_ = false;
  int32_t updates_ = 0;
  TBookmark remembered_;
  bool controlsOff_ = false;
  TDragManager drag_;
  int32_t pressed_ = -1;
  int32_t dropTarget_ = -1;
  bool dropRight_ = false;
  std::unique_ptr<TDeviceContext> measure_;
};

// One item per group field, outermost first: the field's display label
// (its name when the dataset lacks it), keyed by the name.
class TDBGridGrouppingPanel : public TDBGridCustomPanel {
 public:
  void FillItems();

 protected:
  void PaintItem(int32_t index) override;
  void GridChanged() override { FillItems(); }
  // A title of the grid whose field holds data of a size (blobs have
  // none), or an item of the panel.
  void DragOver(TControl* source, TPoint at, TDragState state, bool& accept) override;
  void DragDrop(TControl* source) override;
};

// One item per checked record: the value of DisplayFieldName, keyed by the
// record's bookmark. A press on an item's "x" (its last 18 pixels) unchecks
// the record; a click moves to it.
class TDBGridSelectionPanel : public TDBGridCustomPanel {
 public:
  static constexpr int32_t kCloseWidth = 10;  // the "x" widens each item
  static constexpr int32_t kCloseHit = 18;    // a press this near the right edge unchecks

  const std::string& DisplayFieldName() const { return displayFieldName_; }
  void SetDisplayFieldName(const std::string& name);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  // Fired after every size adjustment.
  std::function<void(TDBGridCustomPanel&)> OnChange;
  // When set, paints the background in place of the panel's colour.
  std::function<void(TDBGridCustomPanel&, TCanvas&)> OnPaintBkg;

  void AddCurrent();
  void RemoveCurrent();
  // One item per check mark of the grid, the current record kept.
  void Refill();
  // The space after the last item on its line (unchanged without items).
  void GetFreeRect(TRect& rect) const;

 protected:
  void AdjustItemRect(int32_t index, TRect& rect) override;
  void PaintItem(int32_t index) override;
  void ItemClick(int32_t index) override;
  void PaintBackground() override;
  void ItemMouseDown(int32_t index, TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void AdjustSize() override;

 private:
  std::string CurrentCaption();
  std::string displayFieldName_;
};

}  // namespace kuv
