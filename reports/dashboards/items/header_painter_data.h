#pragma once
// TDashHeaderPainterData: what the painter of a dashboard's header item
// learns of its page buttons, asked of the header item for each paint.
#include "client/ui/nav_buttons.h"

namespace kuv::Reports {

class TMDODashHeader;

class TDashHeaderPainterData final : public TInterfacedObject, public IMDNavButtons {
 public:
  // The header must outlive the data.
  explicit TDashHeaderPainterData(TMDODashHeader& header) : header_(header) {}
  KUV_INTERFACED(TDashHeaderPainterData, IMDNavButtons)
  int32_t PriorButtonState() override;
  int32_t NextButtonState() override;
  void PriorButtonRect(TRect& rect) override;
  void NextButtonRect(TRect& rect) override;

 private:
  TMDODashHeader& header_;
};

}  // namespace kuv::Reports
