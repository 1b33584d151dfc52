/*
 * Shows a query's records one at a time in a flow control and pages through them with a prior and
 * a next button. The flow's items define the query's members; when the answer arrives its
 * recordset is given to the flow, and more than one record turns paging on. The buttons' states
 * and steps work on that same recordset. While paging, sizes run from the inside out: the flow
 * takes its height from its content, the card follows the flow, and the dashboard lays its page
 * out again. Settings and XML go to the flow and to the template, which holds the period.
 */
#include "reports/dashboards/items/dash_card_view.h"

#include "platform/controls/messages.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_actions.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/dashboards/items/matrix_template_settings.h"
#include "reports/dashboards/items/matrix_template_view.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "server/common/objects/control_adapter.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

constexpr const char* kLabelPosition = "LABEL_POSITION";
constexpr int32_t kLabelPositionSize = 20;

// Written as digits because LoadFromXML reads these attributes back as integers.
const char* Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

TMDODashCardView::TMDODashCardView(TComponent* owner) : TMDODashDataView(owner) {
  SetStyle(TdmPanelStyle::psTransparent);
  SetAlign(TAlign::alClient);
  flow_ = Own(std::make_unique<TMDODashFlow>());
  flow_->SetParent(this);
  flow_->SetAlign(TAlign::alClient);
  flow_->SetViewMode(false);
  flow_->OnEnter = [this](TControl*) {
    if (TMDODashboard* dashboard = GetDashboard()) dashboard->DoItemEnter(*this, Actions());
  };
  flow_->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    if (paging_) {
      // The flow reports its own coordinates, while the buttons are tracked in the card's. With
      // the flow at (20, 4), a move at (10, 10) is tracked as (30, 14).
      buttons_.Track({x + flow_->Left(), y + flow_->Top()});
      Invalidate();
    }
    if (TMDODashboard* dashboard = GetDashboard()) dashboard->ForwardMouseMove(*flow_, x, y);
  };
}

// Called in this body, while the card's own members still exist.
TMDODashCardView::~TMDODashCardView() { Destroying(); }

int32_t TMDODashCardView::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDODashCardView::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IMDNavButtons::IID) {
    *obj = static_cast<IMDNavButtons*>(this);
    return true;
  }
  return TMDODashDataView::GetInterface(iid, obj);
}

// Records

void TMDODashCardView::BuildMembers() { BuildQueryMembers(flow_->FlowItems()); }

bool TMDODashCardView::IsEmpty() { return flow_->FlowItems().Count() == 0; }

// Stricter than IsEmpty: a card without items that has a query text is empty but does have a
// query.
bool TMDODashCardView::HasNoQuery() { return QueryText().empty() && flow_->FlowItems().Count() == 0; }

bool TMDODashCardView::IsReady() {
  const TkuvRecordset* records = flow_->Recordset();
  // An answer without records leaves the card not ready, even when the base is.
  return TMDODashDataView::IsReady() && records && records->RecordCount() > 0;
}

void TMDODashCardView::DoClose() {
  // The flow lets go of the recordset before the base closes the query it came from.
  flow_->SetRecordset(nullptr);
  TMDODashDataView::DoClose();
}

void TMDODashCardView::DoPrepare() {
  if (TMDODashboard* dashboard = GetDashboard()) flow_->SetViewMode(dashboard->GetLiveMode());
  TMDODashDataView::DoPrepare();
}

void TMDODashCardView::DataArrived() {
  TMDODashDataView::DataArrived();
  TkuvRecordset* records = QueryView().GetResultRecordset();
  flow_->SetRecordset(records);
  // A single record needs no buttons, and a nil recordset counts as none.
  SetPaging(records && records->RecordCount() > 1);
}

// The mode is decided again at every arrival. While paging the flow's
// height follows its content and the card follows the flow.
void TMDODashCardView::SetPaging(bool paging) {
  // Set before any aligning, because AdjustClientRect places the flow only while this is true.
  paging_ = paging;
  flow_->SetAutoHeight(paging);
  if (paging) {
    // Client alignment would give the flow the card's height, but here the card takes its height
    // from the flow; the two would chase each other.
    flow_->SetAlign(TAlign::alNone);
    flow_->OnResize = [this](TControl*) { FlowResized(); };
    AlignControls();
    // Called once directly, since a flow that already has its final size would report no resize.
    FlowResized();
  } else {
    // Removed before the flow fills the card again; otherwise that resize would reach FlowResized
    // and make the card higher by the margin.
    flow_->OnResize = nullptr;
    flow_->SetAlign(TAlign::alClient);
    AlignControls();
  }
  Repaint();
}

void TMDODashCardView::AdjustClientRect(TRect& rect) {
  TMDODashDataView::AdjustClientRect(rect);
  if (!paging_) return;
  // Positions the flow as well as adjusting the rectangle, leaving a strip on both sides: with an
  // inset of 20, a rectangle 300 wide gives a flow 260 wide. The height stays the flow's own.
  flow_->SetBounds(rect.Left + kFlowInset, rect.Top, rect.Width() - 2 * kFlowInset, flow_->Height());
}

void TMDODashCardView::FlowResized() {
  // Nothing to do when the height already fits. This also ends the round trip when resizing the
  // card aligns the flow again.
  if (Height() == flow_->Height() + kFlowMargin) return;
  SetBounds(Left(), Top(), Width(), flow_->Height() + kFlowMargin);
  if (TMDODashboard* dashboard = GetDashboard()) {
    // The card's new height moves what lies around it, so the pages that contain it are laid out
    // anew.
    dashboard->RelayoutPageChain(*dashboard);
    dashboard->Invalidate();
  }
}

// Page buttons

TRect TMDODashCardView::HotArea() const {
  const TRect flow = flow_->BoundsRect();
  // Adds back the inset that AdjustClientRect took from each side, so the area covers the flow and
  // the strips beside it.
  return {flow.Left - kFlowInset, flow.Top, flow.Right + kFlowInset, flow.Bottom};
}

int32_t TMDODashCardView::PriorButtonState() {
  // Worked out from the recordset's position at each call, so no stored state has to follow the
  // steps.
  return buttons_.State(PriorRect(), HotArea(), TDashPageButtons::AtFirst(flow_->Recordset()));
}

int32_t TMDODashCardView::NextButtonState() {
  return buttons_.State(NextRect(), HotArea(), TDashPageButtons::AtLast(flow_->Recordset()));
}

void TMDODashCardView::Step(int32_t direction) {
  TkuvRecordset* records = flow_->Recordset();
  if (!records) return;
  // A negative direction goes back and any other value, 0 included, goes forward; MouseUp
  // therefore filters out 0 before calling.
  if (direction < 0) records->Prior();
  else records->Next();
  Repaint();
}

void TMDODashCardView::Repaint() {
  flow_->Invalidate();
  Invalidate();
}

void TMDODashCardView::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDODashDataView::MouseDown(button, shift, x, y);
  buttons_.Press({x, y});
  if (button != TMouseButton::mbLeft) return;
  if (buttons_.In(PriorRect()) || buttons_.In(NextRect())) Invalidate();
  flow_->Invalidate();
}

void TMDODashCardView::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TMDODashDataView::MouseMove(shift, x, y);
  // Repaints only when tracking reports a change, not on each move.
  if (buttons_.Track({x, y})) Repaint();
}

void TMDODashCardView::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TMDODashDataView::MouseUp(button, shift, x, y);
  buttons_.Release({x, y});
  // The buttons are painted only while paging, so without it a click must not step. The press and
  // its release are still recorded above.
  if (!paging_) return;
  if (const int32_t step = buttons_.StepAt(PriorRect(), PriorButtonState(), NextRect(), NextButtonState())) Step(step);
}

void TMDODashCardView::WndProc(TMessage& message) {
  // No further move arrives once the pointer has left, so the tracked position has to be dropped
  // here. The message still goes on to the base.
  if (message.Msg == WM_MOUSELEAVE) {
    buttons_.Leave();
    Repaint();
  }
  TMDODashDataView::WndProc(message);
}

void TMDODashCardView::RenderBackground(TDeviceContext& dc, int width, int height) {
  TMDODashboard* dashboard = FindOutermostDashboard(this);
  // The painter belongs to the outermost dashboard; a card without one falls back to the base's
  // background.
  if (!dashboard) return TMDODashDataView::RenderBackground(dc, width, height);
  const IntfPtr<IPainter> painter = dashboard->HeaderPanel().Painter();
  const IntfPtr<IControl> self = ControlInterface(this);
  painter->Paint(self.get(), &dc, nullptr, {0, 0, width, height}, "page");
  // Painted after the page so that the buttons lie on top. The painter gets the card as
  // IMDNavButtons to ask for them.
  if (paging_) painter->Paint(self.get(), &dc, static_cast<IMDNavButtons*>(this), HotArea(), "nav");
}

// Settings

std::unique_ptr<TMDOTemplateView> TMDODashCardView::CreateTemplate() {
  // The static casts of Template() in this class rely on this type. Creating another one here
  // would still compile and make them undefined.
  return std::make_unique<TMDOMatrixTemplateView>();
}

std::string TMDODashCardView::GetPeriodSetting() {
  return CardPeriodSetting(static_cast<TMDOMatrixTemplateView&>(Template()));
}

// The editor leaves the period empty when the card has none.
void TMDODashCardView::ApplyPeriod(const std::string& text) {
  auto& view = static_cast<TMDOMatrixTemplateView&>(Template());
  if (text.empty()) view.Parameters.Period = 0;
  else TMDOMatrixTemplateSettings(flow_->FlowItems(), view).ApplyPeriod(text);
}

void TMDODashCardView::BeforePrepareQuery() {
  // The period becomes a condition before each query is prepared, so a period changed in the
  // settings takes effect with the next one.
  Template().ApplyPeriodCondition(static_cast<TMDOMatrixTemplateView&>(Template()).Parameters.Period);
}

void TMDODashCardView::DefineSettings(TItemSettings& settings) {
  TMDODashDataView::DefineSettings(settings);
  settings.Fields.push_back({kLabelPosition, "Legendas", 'A', kLabelPositionSize, true, false,
                             {{"top", "Acima"}, {"left", std::string("À esquerda"_w)}}});
}

void TMDODashCardView::LoadSettings(TItemSettings& settings) {
  TMDODashDataView::LoadSettings(settings);
  settings.Values[kLabelPosition] = Variant(std::string(flow_->CaptionAbove() ? "top" : "left"));
}

void TMDODashCardView::ApplySettings(const TItemSettings& settings) {
  TMDODashDataView::ApplySettings(settings);
  const auto value = [&](const char* name) {
    const auto it = settings.Values.find(name);
    // A missing name reads as an empty text. For the label position that changes nothing, but for
    // PERIOD it sets the period to 0.
    return it == settings.Values.end() ? std::string() : it->second.ToString();
  };
  const std::string position = value(kLabelPosition);
  if (position == "left") flow_->SetCaptionAbove(false);
  else if (position == "top") flow_->SetCaptionAbove(true);
  ApplyPeriod(value("PERIOD"));
}

void TMDODashCardView::IsSettingVisible(const std::string& name, bool& visible) {
  visible = CardFieldVisible(static_cast<TMDOMatrixTemplateView&>(Template()), name);
}

// XML

void TMDODashCardView::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  element.SetAttribute("breakbefore", Flag(flow_->BreakBefore()));
  element.SetAttribute("breakafter", Flag(flow_->BreakAfter()));
  element.SetAttribute("keeptogether", Flag(flow_->KeepTogether()));
  element.SetAttribute("DistinctValues", Flag(flow_->GetDistinctValues()));
  // Written only when it differs from the default: LoadFromXML takes anything but "left" as
  // captions above.
  if (!flow_->CaptionAbove()) element.SetAttribute("labelposition", "left");
  const TXmlElement styles = element.AppendElement("styles");
  flow_->GetStyle(skCaption).SaveToXML(styles.AppendElement("caption"));
  flow_->GetStyle(skData).SaveToXML(styles.AppendElement("data"));
  flow_->Groups().SaveToXML(element.AppendElement("groups"));
  flow_->FlowItems().SaveToXML(element.AppendElement("items"));
  Template().SaveToXML(element.AppendElement("template"));
}

void TMDODashCardView::LoadFromXML(TXmlElement element) {
  try {
    TMDODashDataView::LoadFromXML(element);
    flow_->SetBreakBefore(element.IntAttribute("breakbefore") != 0);
    flow_->SetBreakAfter(element.IntAttribute("breakafter") != 0);
    flow_->SetKeepTogether(element.IntAttribute("keeptogether") != 0);
    // Without the attribute the flag is true; only a stored 0 turns it off.
    flow_->SetDistinctValues(!element.HasAttribute("DistinctValues") || element.IntAttribute("DistinctValues") != 0);
    flow_->SetCaptionAbove(element.Attribute("labelposition") != "left");
    if (const TXmlElement styles = FindChildElement(element, "styles")) {
      if (const TXmlElement caption = FindChildElement(styles, "caption")) flow_->GetStyle(skCaption).LoadFromXML(caption);
      if (const TXmlElement data = FindChildElement(styles, "data")) flow_->GetStyle(skData).LoadFromXML(data);
    }
    flow_->Groups().LoadFromXML(FindChildElement(element, "groups"));
    flow_->FlowItems().LoadFromXML(FindChildElement(element, "items"));
    if (const TXmlElement stored = FindChildElement(element, "template")) Template().LoadFromXML(stored);
    ReadConditions(*flow_->GetConditions(), FindChildElement(element, "conditions"));
    // Runs after the items are read, since it checks their expressions against the universe.
    CheckDataItemExpressions(&flow_->FlowItems(), GetUniverse());
  } catch (...) {
    // What was read before the failure stays in the flow, so its size is adjusted on this way out
    // too, and the exception then goes on to the caller.
    flow_->AdjustSize();
    throw;
  }
  flow_->AdjustSize();
}

}  // namespace kuv::Reports
