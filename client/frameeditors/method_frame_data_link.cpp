/*
 * Chooses one frame operation by testing for a missing data set, then a closed one, then whether
 * the frame is already built.
 */
#include "client/frameeditors/method_frame_data_link.h"

namespace kuv {

void TMethodFrameDataLink::ActiveChanged() {
  if (!enabled_ || !frame_) return;
  TDataSet* dataSet = DataSet();
  if (!dataSet) return frame_->Deactivate();
  if (!Active()) return frame_->TearDown();
  if (frame_->FrameActive()) return frame_->BuildUserInterface();
  frame_->ApplyCustomization();
}

}  // namespace kuv
