#pragma once
// TMethodFrameDataLink: tells a method frame when the data set bound to it
// opens or closes. The frame answers the four operations of
// IMethodFrameOperations; the link runs one of them on every change of the
// data set's active state, while it is enabled and bound to a frame.
#include "platform/data/data_link.h"

namespace kuv {

// What a method frame does when its data set comes and goes.
class IMethodFrameOperations {
 public:
  virtual ~IMethodFrameOperations() = default;
  // Whether the frame is showing (built) now.
  virtual bool FrameActive() const = 0;
  // The data source has no data set any more.
  virtual void Deactivate() = 0;
  // The data set opened while the frame is active: the fields are laid out anew.
  virtual void BuildUserInterface() = 0;
  // The data set opened while the frame is not active.
  virtual void ApplyCustomization() = 0;
  // The data set closed.
  virtual void TearDown() = 0;
};

class TMethodFrameDataLink : public TDataLink {
 public:
  explicit TMethodFrameDataLink(IMethodFrameOperations* frame = nullptr) : frame_(frame) {}

  IMethodFrameOperations* Frame() const { return frame_; }
  void SetFrame(IMethodFrameOperations* frame) { frame_ = frame; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 protected:
  void ActiveChanged() override;

 private:
  IMethodFrameOperations* frame_;
  bool enabled_ = true;
};

}  // namespace kuv
