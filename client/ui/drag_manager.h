#pragma once
// Carrying an item of a grid or panel to a drop target, with a translucent
// floating picture of it. The source's mouse handlers drive TDragManager:
// BeginDrag on the press, DragMove on each move, EndDrag on the release.
// Sources and targets take part through CM_DRAG: the source hands out its
// pictures on dmStartDrag; a target is told dmDragOver in the enter, move and
// leave states (clearing Accept to refuse) and dmDragDrop when dropped on.
#include <memory>
#include <vector>

#include "platform/controls/custom_control.h"
#include "platform/graphics/image_list.h"

namespace kuv {

enum class TDragMessage : uint8_t { dmStartDrag, dmDragOver, dmDragDrop };
enum class TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

struct TDragRec {
  TDragMessage Message = TDragMessage::dmDragOver;
  TDragState State = TDragState::dsDragMove;
  TPoint Pos;  // in the receiver's client coordinates
  TControl* Source = nullptr;
  bool Accept = true;
  std::unique_ptr<TCustomImageList> Images;  // made by the source on dmStartDrag
};
// LParam: the TDragRec.
constexpr uint32_t CM_DRAG = 0xB036;

// A top-level, mouse-transparent tool window that never takes activation,
// drawn at constant alpha 180: image ImageIndex of Images, transparent.
class TDragFloatingWindow : public TCustomControl {
 public:
  static constexpr uint8_t kAlpha = 180;
  TDragFloatingWindow();

  void SetImages(TCustomImageList* images);  // not owned
  TCustomImageList* Images() const { return images_; }
  void SetImageIndex(int index);
  int ImageIndex() const { return imageIndex_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDragFloatingWindow");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;

 private:
  void ApplyAlpha();

  TCustomImageList* images_ = nullptr;
  int imageIndex_ = 0;
};

class TDragManager {
 public:
  ~TDragManager();

  // Remembers the item (itemRect in source coordinates) and the press point,
  // captures the mouse for the source and arms.
  void BeginDrag(TControl* source, const TRect& itemRect, int32_t x, int32_t y);
  // Only while armed with the capture on source: tells the targets under the
  // point; starts the drag once the mouse has moved more than the system's
  // drag threshold in x or y; moves the floating picture.
  void DragMove(TControl* source, int32_t x, int32_t y);
  // Drops on an accepting target, then tells it the leave state; ends.
  void EndDrag(TControl* source, int32_t x, int32_t y);
  void CancelDrag();

  bool Armed() const { return armed_; }
  bool Dragging() const { return dragging_; }
  TControl* Target() const { return target_; }
  TDragFloatingWindow* FloatingWindow() const { return floating_.get(); }

 private:
  // The enabled control under the source's point, or nullptr.
  TControl* FindTarget(TControl* source, int32_t x, int32_t y) const;
  // dmDragOver (state) to target at the source's point; answers Accept.
  bool DragOver(TControl* target, TDragState state, int32_t x, int32_t y);
  void StartDrag();
  void MoveFloatingWindow(int32_t x, int32_t y);
  void Finish();

  TControl* source_ = nullptr;
  TControl* target_ = nullptr;
  TRect itemRect_;
  TPoint startPoint_;
  bool armed_ = false;
  bool dragging_ = false;
  std::unique_ptr<TDragFloatingWindow> floating_;
  std::unique_ptr<TCustomImageList> images_;
};

}  // namespace kuv
