#pragma once
// TListBox: a list of texts, each with an object, one selected at most
// (ItemIndex, -1 for none), drawn in rows of ItemHeight pixels from
// TopIndex. With IntegralHeight the box's height is cut to whole rows (plus
// its 2-pixel frame on each side).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/custom_control.h"

namespace kuv {

class TListBox : public TCustomControl {
 public:
  TListBox();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const std::string& Items(int32_t index) const { return items_.at(static_cast<size_t>(index)).Text; }
  void* ItemObject(int32_t index) const { return items_.at(static_cast<size_t>(index)).Object; }
  void AddItem(const std::string& text, void* object = nullptr);
  void Clear();

  int32_t ItemIndex() const { return itemIndex_; }
  // Out-of-range values select nothing; the item is scrolled into view.
  void SetItemIndex(int32_t index);
  int32_t TopIndex() const { return topIndex_; }
  void SetTopIndex(int32_t index);
  int32_t ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int32_t height);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool on);
  // The item under a point of the client area, or -1.
  int32_t ItemAtPos(TPoint point) const;
  // The first item after start (wrapping; -1 searches from the top) that
  // begins with prefix, case-insensitive, becomes selected; answers it or -1.
  int32_t SelectString(int32_t start, const std::string& prefix);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TListBox");
    TCustomControl::AddClassNames(names);
  }
  void Paint() override;
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  struct TItem {
    std::string Text;
    void* Object;
  };
  int32_t VisibleItems() const;
  void ApplyIntegralHeight();

  std::vector<TItem> items_;
  int32_t itemIndex_ = -1, topIndex_ = 0, itemHeight_ = 13;
  bool integralHeight_ = false, adjusting_ = false;
};

}  // namespace kuv
