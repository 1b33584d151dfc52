#pragma once
// The data grid's two panels. The grouping panel shows the fields the grid's
// rows are grouped by; the selection panel the display field of every
// selected row. Both show their texts as chips and size their height to
// them, no lower than MinHeight.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/chip_layout.h"
#include "client/ui/drag_manager.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TDBGridEx;

class TDBGridChipPanel : public TCustomControl {
 public:
  int32_t MinHeight() const { return minHeight_; }
  void SetMinHeight(int32_t height);
  const std::vector<TChip>& Chips() const { return chips_; }
  // The height of one row of chips: the text height and 6.
  int32_t HighestRowHeight() const;
  std::function<void(TDBGridChipPanel&)> OnChange;
  // Paints the background; without a handler the panel fills with its colour.
  std::function<void(TDBGridChipPanel&, TCanvas&)> OnPaintBackground;

 protected:
  // The grid whose font and device measure the chips; none: no chips.
  virtual TDBGridEx* ChipGrid() const = 0;
  // Lays the texts out as chips and sizes the panel's height to them.
  void ShowTexts(const std::vector<std::string>& texts);
  void Paint() override;
  void BoundsChanged() override;

 private:
  std::vector<std::string> texts_;
  std::vector<TChip> chips_;
  int32_t minHeight_ = 0;
  bool sizing_ = false;
};

// Titles of the grid dragged onto the panel group the rows by their field,
// placed before or after the chip they are dropped on (at the end over no
// chip); chips dragged along the panel reorder the grouping, and dropped on
// the grid's titles ungroup their field.
class TDBGridGrouppingPanel : public TDBGridChipPanel {
 public:
  // A panel freed before its grid unbinds itself.
  ~TDBGridGrouppingPanel() override;
  TDBGridEx* Grid() const { return grid_; }
  const std::vector<std::string>& GroupFields() const { return fields_; }
  // The names of the fields the grid's rows are grouped by, outermost first.
  void SetGroupFields(std::vector<std::string> fields);
  // The field of the pressed chip, or "".
  std::string PressedField() const;
  // The chip a drag would drop on (-1 none), and on which half.
  int32_t DropTarget() const { return dropTarget_; }
  bool DropOnRight() const { return dropRight_; }

 protected:
  TDBGridEx* ChipGrid() const override { return grid_; }
  void Paint() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  friend class TDBGridEx;
  int32_t ChipAt(TPoint at) const;
  void DragOver(TControl* source, TPoint at, TDragState state, bool& accept);
  void DragDrop(TControl* source);
  std::unique_ptr<TCustomImageList> GetDragImages();
  void SetDropTarget(int32_t target, bool right);
  TDBGridEx* grid_ = nullptr;
  std::vector<std::string> fields_;
  TDragManager drag_;
  int32_t pressed_ = -1;
  int32_t dropTarget_ = -1;
  bool dropRight_ = false;
};

class TDBGridSelectionPanel : public TDBGridChipPanel {
 public:
  explicit TDBGridSelectionPanel(TDBGridEx& grid) : grid_(grid) {}
  std::string DisplayFieldName;
  // One chip per selected row: its DisplayFieldName value, in bookmark order.
  void Refresh();

 protected:
  TDBGridEx* ChipGrid() const override { return &grid_; }

 private:
  TDBGridEx& grid_;
};

}  // namespace kuv
