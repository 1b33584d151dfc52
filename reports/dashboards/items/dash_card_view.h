#pragma once
// TMDODashCardView ("dash.card"): the dashboard item that shows one record
// of its query at a time as a column flow of captions and values. With
// more than one record the card pages: the flow stands 30 pixels in from
// either side, the card is the flow's height plus 20, and a prior and a
// next button at its sides step through the records.
//
// XML after the data view's content:
//   breakbefore, breakafter, keeptogether   the flow's; "1"/"0", missing or not a number 0
//   DistinctValues   "1"/"0"; missing reads 1
//   labelposition    "left" when captions stand left of values; written only then
//   styles           "caption" and "data": the flow's text styles
//   groups, items    the flow's groups and data items (missing: empty)
//   template         the period template
//   conditions       read only, into the flow's conditions (the panel's own element)
#include <string>

#include "client/ui/nav_buttons.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dash_page_buttons.h"

namespace kuv::Reports {

class TMDODashFlow;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashCardView : public TMDODashDataView, public IMDNavButtons {
 public:
  // How far the flow stands in from either side while paging.
  static constexpr int32_t kFlowInset = 30;
  // The card is this much higher than its flow while paging.
  static constexpr int32_t kFlowMargin = 20;

  explicit TMDODashCardView(TComponent* owner);
  ~TMDODashCardView() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  std::string GetTypeName() override { return "dash.card"; }
  TMDODashFlow& Flow() const { return *flow_; }
  // More than one record: the page buttons show.
  bool Paging() const { return paging_; }
  TRect HotArea() const;

  // The flow's items stand for the item list.
  void BuildMembers() override;
  bool IsEmpty() override;
  bool HasNoQuery() override;
  // Open and showing a recordset with a record.
  bool IsReady() override;
  void DoClose() override;
  void DoPrepare() override;
  void DataArrived() override;
  void BeforePrepareQuery() override;
  std::unique_ptr<TMDOTemplateView> CreateTemplate() override;
  std::string GetPeriodSetting() override;
  // "PERIOD" with the template's period codes.
  void ApplyPeriod(const std::string& text);
  // "LABEL_POSITION": "top" (captions above values) or "left".
  void DefineSettings(TItemSettings& settings) override;
  void LoadSettings(TItemSettings& settings) override;
  void ApplySettings(const TItemSettings& settings) override;
  void IsSettingVisible(const std::string& name, bool& visible) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  // The dashboard's header painter: the page, then the buttons over the hot area.
  void RenderBackground(TDeviceContext& dc, int width, int height) override;

  // IMDNavButtons
  int32_t PriorButtonState() override;
  int32_t NextButtonState() override;
  void PriorButtonRect(TRect& rect) override { rect = TDashPageButtons::PriorRect(Width(), Height()); }
  void NextButtonRect(TRect& rect) override { rect = TDashPageButtons::NextRect(Width(), Height()); }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashCardView");
    TMDODashDataView::AddClassNames(names);
  }
  void AdjustClientRect(TRect& rect) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void WndProc(TMessage& message) override;

 private:
  void SetPaging(bool paging);
  void FlowResized();
  void Step(int32_t direction);
  void Repaint();
  TRect PriorRect() const { return TDashPageButtons::PriorRect(Width(), Height()); }
  TRect NextRect() const { return TDashPageButtons::NextRect(Width(), Height()); }

  TMDODashFlow* flow_ = nullptr;
  TDashPageButtons buttons_;
  bool paging_ = false;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
