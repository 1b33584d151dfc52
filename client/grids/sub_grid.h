#pragma once
// TSubGrid: a side panel of the grid frame for one nested rowset. A header
// of 17 pixels with a box that toggles it and the caption written upwards;
// expanded, it shows its inner frame indented by 12 pixels under the header.
#include <memory>
#include <string>

#include "platform/controls/custom_control.h"

namespace kuv {

class TDataSource;
class TkuvGridFrame;

class TSubGrid : public TCustomControl {
 public:
  static constexpr int32_t kHeaderHeight = 17;
  static constexpr int32_t kIndent = 12;
  static constexpr TRect kToggleBox{2, 2, 11, 11};

  explicit TSubGrid(TkuvGridFrame& owner);
  ~TSubGrid() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool flag);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);
  // What the inner frame shows: DataField of DataSource.
  std::string DataField;
  TDataSource* DataSource = nullptr;
  // Made when the panel gets a parent.
  TkuvGridFrame* Frame() const { return frame_.get(); }
  // The font the caption is written in, derived once from the panel's.
  const TCanvasFont& CaptionFont();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSubGrid");
    TCustomControl::AddClassNames(names);
  }
  void ParentChanged() override;
  // The inner frame sits under the header, indented.
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void EraseBackground(TMessage& message) override { message.Result = 1; }

 private:
  void PaintExpandedArea(TCanvas& canvas);

  TkuvGridFrame& owner_;
  std::unique_ptr<TkuvGridFrame> frame_;
  std::string caption_;
  bool expanded_ = false;
  TColor fixedColor_ = clBtnFace;
  std::unique_ptr<TCanvasFont> captionFont_;
};

}  // namespace kuv
