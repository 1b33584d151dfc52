#pragma once
// TMDODashHeader: the header item of a dashboard, shown in its header band.
// It runs its query like any data view and shows one record of the answer
// at a time in a card flow, with a prior and a next page button on either
// side. Each record it arrives at re-opens the dashboard's other items,
// whose context is that record; the header itself never takes context
// from its own dashboard, which would be its own record.
//
// XML, inside the element the dashboard gives it:
//   dash.card        the flow's type name
//     header         the flow's content (items, styles, groups)
//     labelposition  read only: "left" puts captions left of values
//     actions        read only: the item's actions
// The query, measures, drills and conditions are neither written nor read.
#include <string>

#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dash_page_buttons.h"

namespace kuv::Reports {

class TMDODashFlow;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashHeader : public TMDODashDataView, public IMDDashHeaderItem {
 public:
  // Beside the flow on either side.
  static constexpr int32_t kPageButtonWidth = TDashPageButtons::kWidth;
  // The header is this much higher than its flow.
  static constexpr int32_t kFlowMargin = 20;

  explicit TMDODashHeader(TComponent* owner);
  ~TMDODashHeader() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  // Adds the marker of a header and the page buttons (IMDNavButtons).
  bool GetInterface(const TGUID& iid, void** obj) override;

  TMDODashFlow& Flow() const { return *flow_; }
  bool MouseIsDown() const { return buttons_.Down(); }

  // The page buttons, in the header's coordinates.
  TRect PriorButtonRect() const;
  TRect NextButtonRect() const;
  // The flow widened by the buttons.
  TRect HotArea() const;
  // TNavButtonState: disabled at the first (last) record or without one.
  int32_t PriorButtonState();
  int32_t NextButtonState();
  // Moves to the prior (-1) or next (1) record and re-opens the items.
  void Step(int32_t direction);

  // Never from its own dashboard.
  bool AcceptsContextFrom(TControl* control) override;
  void RenderBackground(TDeviceContext& dc, int width, int height) override;
  // Open, and showing a record.
  bool IsReady() override;
  bool HasNoQuery() override;
  void BuildMembers() override;
  void DataArrived() override;
  // The section of the record the flow shows.
  IntfPtr<IMDContextValues> GetFilterSection(int32_t index) override;
  void DoClose() override;
  void DoPrepare() override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashHeader");
    TMDODashDataView::AddClassNames(names);
  }
  void AdjustClientRect(TRect& rect) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void WndProc(TMessage& message) override;
  void DoEnter() override;

 private:
  void FlowResized();
  void Repaint();

  TMDODashFlow* flow_ = nullptr;
  TDashPageButtons buttons_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
