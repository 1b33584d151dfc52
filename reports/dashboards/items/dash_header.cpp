/*
 * Shows one record of a query's answer in a card flow and drives the dashboard's other items from
 * it. When an answer arrives, its recordset goes to the flow and the items are opened; a click on
 * a page button moves that same recordset and opens them again without running the header's query.
 * The flow's recordset is the shared position that button states, readiness and the filter section
 * read. Mouse events feed buttons_, whose state decides both the painting and the stepping.
 */
#include "reports/dashboards/items/dash_header.h"

#include "platform/controls/messages.h"
#include "reports/dashboards/items/dash_actions.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/header_painter_data.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "server/common/objects/control_adapter.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

// The flow fills the client area and finds its own height, so its resize handler makes the header
// follow. Mouse moves over the flow reach the flow and not the header, so a second handler passes
// them on.
TMDODashHeader::TMDODashHeader(TComponent* owner) : TMDODashDataView(owner) {
  SetStyle(TdmPanelStyle::psContent);
  SetTabStop(true);
  flow_ = Own(std::make_unique<TMDODashFlow>());
  flow_->SetAutoHeight(true);
  flow_->SetViewMode(true);
  flow_->SetParent(this);
  flow_->SetAlign(TAlign::alClient);
  flow_->OnResize = [this](TControl*) { FlowResized(); };
  flow_->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    // Into header coordinates, which the button rectangles use: with the flow at Left 20, its x 5
    // becomes 25.
    buttons_.Track({x + flow_->Left(), y + flow_->Top()});
    Invalidate();
  };
}

TMDODashHeader::~TMDODashHeader() { Destroying(); }

int32_t TMDODashHeader::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDODashHeader::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDODashHeader, IMDDashHeaderItem>(this, iid, obj) == S_OK) return true;
  if (iid == IMDNavButtons::IID) {
    // Each request makes a new adapter; data holds it during the query, and the caller's own
    // reference keeps it alive afterwards.
    const IntfPtr<IMDNavButtons> data(new TDashHeaderPainterData(*this));
    return data->QueryInterface(iid, obj) == S_OK;
  }
  return TMDODashDataView::GetInterface(iid, obj);
}

// Page buttons

TRect TMDODashHeader::PriorButtonRect() const { return TDashPageButtons::PriorRect(Width(), Height()); }

TRect TMDODashHeader::NextButtonRect() const { return TDashPageButtons::NextRect(Width(), Height()); }

TRect TMDODashHeader::HotArea() const {
  const TRect flow = flow_->BoundsRect();
  return {flow.Left - kPageButtonWidth, flow.Top, flow.Right + kPageButtonWidth, flow.Bottom};
}

int32_t TMDODashHeader::PriorButtonState() {
  return buttons_.State(PriorButtonRect(), HotArea(), TDashPageButtons::AtFirst(flow_->Recordset()));
}

int32_t TMDODashHeader::NextButtonState() {
  return buttons_.State(NextButtonRect(), HotArea(), TDashPageButtons::AtLast(flow_->Recordset()));
}

// The record must move before OpenItems, because the items take the current record as their
// context. The ends are not checked here: MouseUp gives StepAt the button states, and a disabled
// button yields no step.
void TMDODashHeader::Step(int32_t direction) {
  TkuvRecordset* records = flow_->Recordset();
  if (!records) return;
  if (direction < 0) records->Prior();
  else records->Next();
  if (TMDODashboard* dashboard = GetDashboard()) dashboard->OpenItems();
  Repaint();
}

void TMDODashHeader::Repaint() {
  flow_->Invalidate();
  Invalidate();
}

void TMDODashHeader::AdjustClientRect(TRect& rect) {
  TMDODashDataView::AdjustClientRect(rect);
  rect.Left += kPageButtonWidth;
  rect.Right -= kPageButtonWidth;
}

void TMDODashHeader::RenderBackground(TDeviceContext& dc, int width, int height) {
  const IntfPtr<IPainter> painter = Painter();
  const IntfPtr<IControl> self = ControlInterface(this);
  painter->Paint(self.get(), &dc, nullptr, {0, 0, width, height}, "page");
  const IntfPtr<IMDNavButtons> buttons(new TDashHeaderPainterData(*this));
  painter->Paint(self.get(), &dc, buttons.get(), HotArea(), "nav");
}

// Mouse

void TMDODashHeader::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDODashDataView::MouseDown(button, shift, x, y);
  buttons_.Press({x, y});
  if (button != TMouseButton::mbLeft) return;
  if (buttons_.In(PriorButtonRect()) || buttons_.In(NextButtonRect())) Invalidate();
  flow_->Invalidate();
}

void TMDODashHeader::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TMDODashDataView::MouseMove(shift, x, y);
  if (buttons_.Track({x, y})) Repaint();
}

void TMDODashHeader::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDODashDataView::MouseUp(button, shift, x, y);
  // The press ends first, so the states passed to StepAt are those after the release. A result of
  // 0 means no step.
  buttons_.Release({x, y});
  if (const int32_t step =
          buttons_.StepAt(PriorButtonRect(), PriorButtonState(), NextButtonRect(), NextButtonState()))
    Step(step);
}

void TMDODashHeader::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSELEAVE) {
    buttons_.Leave();
    Repaint();
  }
  TMDODashDataView::WndProc(message);
}

void TMDODashHeader::DoEnter() {
  TMDODashDataView::DoEnter();
  if (flow_->CanFocus()) flow_->SetFocus();
}

void TMDODashHeader::FlowResized() {
  // Keeps the header kFlowMargin higher than the flow, so a flow of 80 gives 100. Stopping when
  // the heights already agree ends the loop that SetBounds could start by resizing the aligned
  // flow again.
  if (Height() == flow_->Height() + kFlowMargin) return;
  SetBounds(Left(), Top(), Width(), flow_->Height() + kFlowMargin);
  if (TMDODashboard* dashboard = GetDashboard()) {
    dashboard->RelayoutPageChain(*dashboard);
    dashboard->Invalidate();
  }
}

// Data

bool TMDODashHeader::AcceptsContextFrom(TControl* control) {
  // Refuses a single control, the logical parent above the header's own parent. Otherwise a second
  // Open would filter the header by the record it is showing.
  return control != GetLogicalParent(Parent());
}

// An answer with no rows counts as not ready, so items that depend on this record do not run.
bool TMDODashHeader::IsReady() {
  const TkuvRecordset* records = flow_->Recordset();
  return TMDODashDataView::IsReady() && records && records->RecordCount() > 0;
}

bool TMDODashHeader::HasNoQuery() { return QueryText().empty() && flow_->FlowItems().Count() == 0; }

void TMDODashHeader::BuildMembers() { BuildQueryMembers(flow_->FlowItems()); }

void TMDODashHeader::DataArrived() {
  TMDODashDataView::DataArrived();
  // The flow needs the new recordset before the items open, since GetFilterSection reads the
  // position from it.
  flow_->SetRecordset(QueryView().GetResultRecordset());
  if (TMDODashboard* dashboard = GetDashboard()) dashboard->OpenItems();
}

IntfPtr<IMDContextValues> TMDODashHeader::GetFilterSection(int32_t index) {
  // Stepping moves the recordset but not the query view, so the view is brought to the same row
  // first. Current counts from 0 and SetRecNo from 1: the first record, 0, becomes 1.
  if (const TkuvRecordset* records = flow_->Recordset()) QueryView().SetRecNo(records->Current() + 1);
  return TMDODashDataView::GetFilterSection(index);
}

void TMDODashHeader::DoClose() {
  // The flow lets go of the recordset before the base closes the data behind it.
  flow_->SetRecordset(nullptr);
  TMDODashDataView::DoClose();
}

void TMDODashHeader::DoPrepare() {
  if (TMDODashboard* dashboard = GetDashboard()) flow_->SetViewMode(dashboard->GetLiveMode());
  TMDODashDataView::DoPrepare();
}

// XML

void TMDODashHeader::SaveToXML(TXmlElement element) {
  flow_->SaveToXML(element.AppendElement(flow_->GetTypeName()).AppendElement("header"));
}

void TMDODashHeader::LoadFromXML(TXmlElement element) {
  const TXmlElement card = FindChildElement(element, flow_->GetTypeName());
  // Without a card element the flow, the actions and the dashboard are left untouched.
  if (!card) return;
  if (const TXmlElement header = FindChildElement(card, "header")) flow_->LoadFromXML(header);
  // Only "left" has an effect; with another value or none the flow keeps the placement it had.
  if (card.Attribute("labelposition") == "left") flow_->SetCaptionAbove(false);
  Actions().LoadFromXML(FindChildElement(card, "actions"));
  // Comes last, so that the dashboard receives the actions just loaded.
  if (TMDODashboard* dashboard = GetDashboard()) dashboard->DoItemEnter(*this, Actions());
}

}  // namespace kuv::Reports
