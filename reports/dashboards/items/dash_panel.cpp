/*
 * Runs the open, close, prepare and refresh cycle of a dashboard item and passes the steps on to
 * the items placed inside it. Prepare binds the prompts of the item's own conditions and hands its
 * tags down; Open binds the prompts again and runs the item, unless its prompt frame has fields
 * but is hidden. The opened_ flag, set by Open and cleared by Close, decides whether Refresh does
 * anything. Applied settings close, prepare and open the item again.
 */
#include "reports/dashboards/items/dash_panel.h"

#include "client/methodframe/method_frame.h"
#include "client/methodviews/parameter_view.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/registered_messages.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/items/custom_data_edit.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/dashboards/items/prompt_binding.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

// Registered on the first call and kept, so the post in PutSettingsEditorAway and the test in
// WndProc compare the same number.
uint32_t FreeSettingsEditorMessage() {
  static const uint32_t message = RegisterWindowMessage("TMDODashPanel.FreeSettingsEditor");
  return message;
}

}  // namespace

TMDODashPanel::TMDODashPanel(TComponent* owner)
    : TMDOCustomDashPanel(owner),
      drills_(std::make_unique<TMDODashPopupItems>()) {
  SetAlign(TAlign::alClient);
}

TMDODashPanel::~TMDODashPanel() {
  Destroying();
  // The frame is held through Own and not by a member, so it can outlive promptQuery_; its view is
  // taken away while the query still exists.
  if (promptFrame_) promptFrame_->SetMethodView(nullptr);
}

// The new frame starts hidden, and UpdatePrompt shows it once it has visible fields. Code that
// only asks whether there is a frame must test promptFrame_ or HasPromptFrame, as a call here
// makes one.
TkuvMethodFrame& TMDODashPanel::PromptFrame() {
  if (promptFrame_) return *promptFrame_;
  promptFrame_ = Own(std::make_unique<TkuvMethodFrame>());
  promptFrame_->SetCompact(true);
  promptFrame_->AutoSize = true;
  promptFrame_->SetAlign(TAlign::alTop);
  promptFrame_->SetVisible(false);
  promptFrame_->SetTabStop(false);
  promptFrame_->SetParent(this);
  promptFrame_->OnButtonExecuteClick = [this](TCustomMethodFrame&) { PromptExecute(); };
  return *promptFrame_;
}

TkuvMDQueryView& TMDODashPanel::PromptQuery() {
  if (!promptQuery_) {
    promptQuery_ = std::make_unique<TkuvMDQueryView>();
    // The query is given the address of promptProcessor_, which is declared before promptQuery_
    // and so is destroyed after it. Keep that order.
    promptQuery_->SetMDQuery(&promptProcessor_);
  }
  return *promptQuery_;
}

int32_t TMDODashPanel::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDODashPanel::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDODashPanel, IMDDashViewlet, IMDContextListener, IMDPromptValues, IMDItemSettings>(this, iid, obj) ==
      S_OK)
    return true;
  return TMDOCustomDashPanel::GetInterface(iid, obj);
}

TMDODashboard* TMDODashPanel::GetDashboard() { return FindOutermostDashboard(this); }

void TMDODashPanel::Open() {
  UpdatePrompt();
  // No frame, or a frame with 0 visible fields, runs at once; a frame with 2 fields runs only
  // while it is shown. UpdatePrompt shows a frame with fields whenever the panel has a window, so
  // the hidden case is left for a panel without one.
  const bool run = !promptFrame_ || promptFrame_->VisibleFieldCount() == 0 || promptFrame_->Visible();
  // An item that is already open is closed first, so each further run starts from a closed item.
  if (run && opened_) DoClose();
  // Marked before running: a synchronous answer tells linked items at once,
  // and they must find this one ready.
  opened_ = true;
  if (run) DoOpen();
}

void TMDODashPanel::Close() {
  DoClose();
  opened_ = false;
}

void TMDODashPanel::Prepare() {
  UpdatePrompt();
  DoPrepare();
  UpdateView();
}

void TMDODashPanel::Refresh() {
  if (IsReady()) DoRefresh();
}

void TMDODashPanel::Unprepare() {
  if (promptQuery_) promptQuery_->Unprepare();
  if (promptFrame_) promptFrame_->SetMethodView(nullptr);
}

void TMDODashPanel::DoPrepare() {
  PrepareChildren();
  UpdateView();
}

void TMDODashPanel::UpdatePrompt() {
  // Without a window nothing is bound, as the layout needs the client width. An item with neither
  // a frame nor conditions makes no frame, but an existing frame is bound again even when the
  // conditions are gone, so that it can hide.
  if (!HandleAllocated() || (!promptFrame_ && Conditions().Count() == 0)) return;
  TkuvMethodFrame& frame = PromptFrame();
  BindPrompts({promptProcessor_, PromptQuery(), frame, ClientRect().Width()}, Conditions(), GetUniverse(), tags_);
  frame.SetVisible(frame.VisibleFieldCount() > 0);
  // The height follows the content up to the limit: content of 22 pixels gives 22, content of 50
  // gives 30.
  if (frame.Visible())
    frame.SetBounds(frame.Left(), frame.Top(), frame.Width(), std::min(frame.ContentHeight(), kMaxPromptHeight));
}

// Post commits what is still being typed before Open binds the prompts again; Edit puts the frame
// back into editing.
void TMDODashPanel::PromptExecute() {
  if (promptFrame_ && promptFrame_->Visible()) {
    promptFrame_->Post();
    promptFrame_->Edit();
  }
  Open();
}

// Walks the controls depth first. A viewlet gets the action and is not entered, since it passes
// the call on to its own children; other windowed controls are entered. With panel, plain
// container and view nested in that order, the container is walked through and the view is called
// once.
void TMDODashPanel::ForEachChildViewlet(const std::function<void(IMDDashViewlet&)>& action) {
  const std::function<void(TWinControl&)> walk = [&](TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* control = parent.Controls(i);
      if (const IntfPtr<IMDDashViewlet> viewlet = ComponentAs<IMDDashViewlet>(control)) action(*viewlet);
      else if (auto* windowed = dynamic_cast<TWinControl*>(control)) walk(*windowed);
    }
  };
  walk(*this);
}

void TMDODashPanel::OpenChildren() {
  ForEachChildViewlet([](IMDDashViewlet& viewlet) { viewlet.Open(); });
}

void TMDODashPanel::CloseChildren() {
  ForEachChildViewlet([](IMDDashViewlet& viewlet) { viewlet.Close(); });
}

void TMDODashPanel::PrepareChildren() {
  ForEachChildViewlet([this](IMDDashViewlet& viewlet) {
    // The tags must be there before the child prepares, because a child panel fills its prompts
    // from them in UpdatePrompt and then hands them further down.
    CopyTags(viewlet, tags_);
    viewlet.Prepare();
  });
}

void TMDODashPanel::RefreshChildren() {
  ForEachChildViewlet([](IMDDashViewlet& viewlet) { viewlet.Refresh(); });
}

IntfPtr<IkuvData> TMDODashPanel::FindData(const std::string& name) {
  // A match with the panel's own name ends the search, even when GetData gives nothing.
  if (name == Name()) return GetData();
  IntfPtr<IkuvData> found;
  ForEachChildViewlet([&](IMDDashViewlet& viewlet) {
    // The walk cannot be stopped, so the test on found skips the remaining viewlets and keeps the
    // first match.
    if (!found) found = viewlet.FindData(name);
  });
  return found;
}

void TMDODashPanel::ContextChanged(IMDDashViewlet* source) {
  if (!source) return;
  const std::string name = source->GetName();
  for (const TMDOContextLink& link : ContextLinks())
    if (link.Source == name) {
      // Returning here re-opens the item once, even if two links name the same source.
      Open();
      return;
    }
}

bool TMDODashPanel::HasValue(const std::string& name) {
  return promptFrame_ && promptFrame_->GetMethodView() && promptFrame_->ParamsView() &&
         promptFrame_->ParamsView()->FindField(name);
}

// Call it only after HasValue has returned true for the name; the frame, its view and the field
// are used here without a test.
Variant TMDODashPanel::GetValue(const std::string& name) {
  return promptFrame_->ParamsView()->FindField(name)->AsVariant();
}

// The names are also the keys that LoadSettings fills and ApplySettings reads, so a rename must be
// made in all three.
void TMDODashPanel::DefineSettings(TItemSettings& settings) {
  settings.Fields.push_back({"CAPTION", std::string("Título"_w), 'A', 100});
  settings.Fields.push_back({"INTERVAL_UPDATE", std::string("Intervalo de Atualização(Minutos)"_w), 'N', 10});
}

void TMDODashPanel::LoadSettings(TItemSettings& settings) {
  settings.Values["CAPTION"] = Variant(Caption());
  // The default goes into the member itself, so opening the editor and cancelling still turns an
  // interval of 0 into 60.
  if (refreshInterval_ == 0) refreshInterval_ = 60;
  settings.Values["INTERVAL_UPDATE"] = Variant(refreshInterval_);
}

void TMDODashPanel::ApplySettings(const TItemSettings& settings) {
  const auto value = [&](const char* name) {
    const auto it = settings.Values.find(name);
    return it == settings.Values.end() ? Variant() : it->second;
  };
  SetCaption(value("CAPTION").ToString());
  const std::string intervalText = value("INTERVAL_UPDATE").ToString();
  const int32_t interval = StrToInt(intervalText);
  if (interval <= 0) throw Exception(std::string("Intervalo de atualização não pode ser menor ou igual a 0"_w));
  // The dashboard is told before the member changes and gets the text as typed; if its handler
  // throws, the old interval stays.
  if (TMDODashboard* dashboard = GetDashboard(); dashboard && dashboard->OnIntervalChanged)
    dashboard->OnIntervalChanged(Name(), intervalText);
  refreshInterval_ = interval;
}

void TMDODashPanel::EditSettings() {
  if (settingsEditor_) return;  // one editor at a time
  // An editor left earlier may still be waiting to be freed, so it goes before a new one is made.
  leftEditor_.reset();
  // Both callbacks run after this method may have returned, so they share ownership of the
  // settings.
  auto settings = std::make_shared<TItemSettings>();
  settingsEditor_ = std::make_unique<TMDOCustomDataEdit>();
  TMDOCustomDataEdit& editor = *settingsEditor_;
  editor.SetParent(this);
  editor.SetAlign(TAlign::alClient);
  editor.OnDefineFields = [this, settings](TMDOCustomDataEdit& e) {
    DefineSettings(*settings);
    DeclareSettings(e, *settings);
  };
  editor.OnLoadValues = [this, settings](TMDOCustomDataEdit& e) {
    LoadSettings(*settings);
    for (const auto& [name, value] : settings->Values) e.Values[name] = value.ToString();
  };
  editor.OnOK = [this](TLink*) { SettingsOK(); };
  editor.OnCancel = [this](TLink*) { PutSettingsEditorAway(); };
  editor.OnGetVisible = [this](TCustomMethodFrame&, const std::string& name, bool& visible) {
    IsSettingVisible(name, visible);
  };
  editor.ShowEditor();
}

void TMDODashPanel::DeclareSettings(TMDOCustomDataEdit& editor, const TItemSettings& settings) {
  for (const TItemSettingField& field : settings.Fields) {
    const auto size = static_cast<uint16_t>(field.Size);
    if (!field.List) {
      editor.AddField(field.Name, field.Caption, "", field.Kind, size);
      continue;
    }
    // The callback keeps a reference to the field, so the settings must live, with their fields
    // unmoved, as long as the editor can ask for the list.
    editor.AddListField(field.Name, field.Caption, "", size, field.MultiSelect, this,
                        [&field](TComponent*, TSettingEntries& list) { list = field.Entries; });
  }
}

void TMDODashPanel::SettingsOK() {
  TItemSettings settings;
  for (const auto& [name, text] : settingsEditor_->Values) settings.Values[name] = Variant(text);
  ApplySettings(settings);
  PutSettingsEditorAway();
  SettingsApplied();
}

// settingsEditor_ is null from here on, so a new editor can be opened before the old one is freed.
// Without a window nothing is posted, and the old one stays in leftEditor_ until the next
// EditSettings or the end of the item.
void TMDODashPanel::PutSettingsEditorAway() {
  leftEditor_ = std::move(settingsEditor_);
  leftEditor_->SetVisible(false);
  if (HandleAllocated()) PostMessage(Handle(), FreeSettingsEditorMessage(), 0, 0);
}

void TMDODashPanel::WndProc(TMessage& message) {
  if (message.Msg == FreeSettingsEditorMessage()) {
    leftEditor_.reset();
    return;
  }
  TMDOCustomDashPanel::WndProc(message);
}

void TMDODashPanel::SettingsApplied() {
  Close();
  Prepare();
  Open();
}

void TMDODashPanel::SaveToXML(TXmlElement element) {
  TMDOCustomDashPanel::SaveToXML(element);
  if (drills_->Count() > 0) drills_->SaveToXML(element.AppendElement("drills"));
  if (Conditions().Count() > 0) WriteConditions(Conditions(), element.AppendElement("conditions"));
}

void TMDODashPanel::LoadFromXML(TXmlElement element) {
  TMDOCustomDashPanel::LoadFromXML(element);
  if (const TXmlElement drills = FindChildElement(element, "drills")) {
    // The drills are read twice: into the outermost dashboard's list, which gets its universe
    // first, and into the item's own list, which SaveToXML writes back.
    if (TMDODashboard* dashboard = GetDashboard()) {
      dashboard->Drills().SetUniverse(dashboard->GetUniverse());
      dashboard->Drills().LoadFromXML(drills);
    }
    drills_->LoadFromXML(drills);
  }
  if (const TXmlElement conditions = FindChildElement(element, "conditions")) ReadConditions(Conditions(), conditions);
}

}  // namespace kuv::Reports
