/*
 * Runs the action set on a data view's row and turns the row's values into literals of the query
 * language. ChooseAndRunAction picks the action and Run branches on its type. A link reads the
 * attribute names out of its text, replaces each with the current row's literal and hands the
 * expanded text to the dashboard. A drill is borrowed from the dashboard, shown in a modal window
 * built for it and detached again when that window is done. Actions keep a reference to their
 * view, so they must not outlive it.
 */
#include "reports/dashboards/items/dash_actions.h"

#include "client/ui/dm_panel.h"
#include "client/ui/link.h"
#include "client/ui/link_list.h"
#include "platform/controls/list_box.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/monitors.h"
#include "platform/data/field.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/action_placeholders.h"
#include "reports/dashboards/items/context_literal.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

constexpr int kOk = 1;

// A form without owner: a tool window with only the system menu, centred
// on the desktop.
std::unique_ptr<TForm> NewToolWindow(const std::string& caption, int width, int height) {
  auto form = std::make_unique<TForm>();
  form->SetCaption(caption);
  form->SetBorderStyle(TFormBorderStyle::bsSingle);
  const TRect desktop = WorkAreaRect();
  // Half of the free space is added to the desktop's own origin, which need not be 0: a width of
  // 300 in an area 1000 wide that starts at 40 gives 40 + 350 = 390.
  form->SetBounds(desktop.Left + (desktop.Width() - width) / 2, desktop.Top + (desktop.Height() - height) / 2, width,
                  height);
  return form;
}

}  // namespace

std::string FieldLiteral(TField& field) {
  const Variant value = field.AsVariant();
  // Null and empty values leave here, so the conversions below see only real values.
  if (value.IsNull() || value.IsEmpty()) return {};
  using enum TFieldType;
  switch (field.DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
      return ContextLiteral(value, false);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return IntToStr(value.ToInt64());
    case ftBoolean:
      return value.ToBool() ? "'T'" : "'F'";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return DotFloatText(value.ToDouble());
    case ftDate:
      // The separators stand in double quotes to be taken as plain characters of the format. The
      // month comes first: 5 March 2024 gives '03/05/2024'.
      return QuotedDateText(value.ToDate(), R"(mm"/"dd"/"yyyy)");
    case ftTime:
      return QuotedDateText(value.ToDate(), R"(hh":"nn":"ss)");
    case ftDateTime:
      return QuotedDateText(value.ToDate(), R"(mm"/"dd"/"yyyy hh":"nn":"ss)");
    default:
      return {};
  }
}

std::string AttributeLiteral(TMDODashDataView& view, const std::string& name) {
  TkuvMDQueryView& query = view.QueryView();
  // Keeps two cases apart: no value means that no field carries the attribute and the name is
  // returned, while an empty text means that a field carries it but has no literal.
  std::optional<std::string> literal;
  for (int32_t i = 0; i < query.ResultFieldCount(); ++i) {
    const TKUVSymbolDef& def = query.ResultSymbolDef(i);
    // The loop has no early exit, so a later match replaces an earlier one, even with an empty
    // text.
    if (!SameTextAscii(def.OriginName, name)) continue;
    TField* field = query.FindField(def.Name());
    literal = field ? FieldLiteral(*field) : std::string();
  }
  return literal.value_or(name);
}

void TMDODashAction::LoadFromXML(TXmlElement element) {
  Caption = element.Attribute("caption");
  ActionType = element.Attribute("actiontype");
  Text = element.Attribute("actionText");
  Default = true;
}

void TMDODashAction::SaveToXML(TXmlElement element) const {
  element.SetAttribute("caption", Caption);
  element.SetAttribute("actiontype", ActionType);
  element.SetAttribute("actionText", Text);
  element.SetAttribute("IsDefault", Default ? "'T'" : "'F'");
}

void TMDODashAction::Run() {
  if (ActionType == "drill") RunDrillAction();
  else if (ActionType == "link") RunLinkAction();
}

void TMDODashAction::RunLinkAction() {
  std::vector<std::string> values;
  ParseAttributes(Text, values);
  // Names are overwritten by their literals in place. The order must stay, because
  // ExpandAttributes fills the placeholders by position: for "a=${x}&b=${y}" the first value goes
  // to x and the second to y.
  for (std::string& value : values) value = AttributeLiteral(owner_, value);
  const std::string expanded = ExpandAttributes(Text, values);
  if (TMDODashboard* dashboard = owner_.GetDashboard(); dashboard && dashboard->OnLink)
    dashboard->OnLink(*dashboard, expanded);
}

void TMDODashAction::RunDrillAction() {
  TMDODashboard* dashboard = owner_.GetDashboard();
  const std::unique_ptr<TForm> window =
      NewToolWindow({}, dashboard ? dashboard->Width() : 640, dashboard ? dashboard->Height() : 480);
  if (dashboard) window->SetFont(dashboard->Font());
  auto* background = window->Own(std::make_unique<TdmPanel>());
  background->SetStyle(TdmPanelStyle::psBackground);
  background->SetAlign(TAlign::alClient);
  background->SetParent(window.get());
  auto* header = window->Own(std::make_unique<TdmPanel>());
  header->SetStyle(TdmPanelStyle::psHeader);
  header->SetShowCaption(true);
  header->SetAlign(TAlign::alClient);
  header->SetParent(background);
  auto* bar = window->Own(std::make_unique<TLinkList>());
  bar->SetAlign(TAlign::alBottom);
  bar->SetParent(window.get());
  TLink* close = bar->Links().Add();
  close->SetCaption("Fechar");
  close->OnClick = [form = window.get()](TLink*) { form->Close(); };

  // The dashboard's stored drills come first and OnCreateDrill is asked only when none has the
  // name. Without a dashboard both are skipped and the exception follows.
  IntfPtr<IMDDrillContext> drill = dashboard ? dashboard->Drills().Find(Text) : nullptr;
  if (!drill && dashboard && dashboard->OnCreateDrill) drill = dashboard->OnCreateDrill(*dashboard, Text);
  if (!drill) throw Exception(std::string("Não foi possível criar DrillItem."_w));
  // A drill read with its dashboard keeps its element until first shown.
  if (auto* stored = dynamic_cast<TMDODashDrillItem*>(drill.get())) stored->LoadStoredElement();
  drill->SetParent(header);
  const IntfPtr<IMDLogicalParent> logical = Supports<IMDLogicalParent>(drill.get());
  if (!logical) {
    // Detached by hand, as the guard that does it on the later exits is not declared yet.
    drill->SetParent(nullptr);
    throw Exception("Drills must implement IMDLogicalParent");
  }
  // The drill sits in the window but answers logically to the view whose row was activated.
  logical->SetLogicalParent(&owner_);
  drill->DisableAutoRefresh();
  window->SetCaption(drill->GetCaption());
  header->SetCaption(drill->GetCaption());
  // Detaches the drill on every way out, also when Prepare, Open or ShowModal throws. Being
  // declared after the window, it is destroyed before it, so the drill never keeps a parent that
  // is gone.
  struct TUnparent {
    IMDDrillContext& drill;
    ~TUnparent() { drill.SetParent(nullptr); }
  } unparent{*drill};
  if (const IntfPtr<IMDDashViewlet> viewlet = Supports<IMDDashViewlet>(drill.get())) {
    viewlet->Prepare();
    viewlet->Open();
  }
  header->AlignControls();
  ShowModal(*window);
}

void TMDODashActionList::LoadFromXML(TXmlElement element) {
  if (!element) return;
  // Child elements are taken whatever their tag, and added behind the actions already in the list.
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement()) {
    auto action = std::make_unique<TMDODashAction>(owner_);
    action->LoadFromXML(child);
    Add(std::move(action));
  }
}

void TMDODashActionList::SaveToXML(TXmlElement element) const {
  for (const auto& action : actions_) action->SaveToXML(element.AppendElement("action"));
}

void ChooseAndRunAction(TMDODashActionList& actions, const TCanvasFont& font) {
  if (actions.Count() == 0) return;
  if (actions.Count() == 1) {
    actions.Items(0).Run();
    return;
  }
  const std::unique_ptr<TForm> window = NewToolWindow(std::string("Ações"_w), 300, 200);
  window->SetFont(font);
  auto* list = window->Own(std::make_unique<TListBox>());
  list->SetAlign(TAlign::alClient);
  list->SetParent(window.get());
  for (int32_t i = 0; i < actions.Count(); ++i) list->AddItem(actions.Items(i).Caption);
  // The double click only ends the chooser. The action runs after ShowModal has returned, so a
  // drill's window is not opened from within the list's event.
  list->OnDblClick = [form = window.get()](TControl*) { form->SetModalResult(kOk); };
  ShowModal(*window);
  // The index is -1 when nothing is selected. Otherwise it is the action's index too, because the
  // captions were added in the same order.
  if (window->ModalResult() == kOk && list->ItemIndex() >= 0) actions.Items(list->ItemIndex()).Run();
}

}  // namespace kuv::Reports
