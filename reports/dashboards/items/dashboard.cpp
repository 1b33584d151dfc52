/*
 * Runs a dashboard page: it binds the prompt to the page's conditions, prepares and opens the
 * items, and offers the sections of its headers as one context. Prepare closes everything, builds
 * the prompts and then prepares the items; Open starts the headers first and the other items once
 * the data areas are ready. Both reach the items through ForEachViewlet. SetLiveMode switches
 * between the prepared and the unprepared state and passes the switch on to the controls inside.
 * Layout is held back while alignment is disabled and caught up once afterwards.
 */
#include "reports/dashboards/items/dashboard.h"

#include <libxml/tree.h>

#include "client/methodviews/parameter_view.h"
#include "client/ui/pager.h"
#include "platform/core/exception.h"
#include "reports/dashboards/items/dash_header.h"
#include "reports/dashboards/items/dash_panel.h"
#include "reports/dashboards/items/dash_prompt.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/dashboards/items/prompt_binding.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

constexpr uint16_t kEnterKey = 13;

bool IsHeader(TControl* control) { return static_cast<bool>(ComponentAs<IMDDashHeaderItem>(control)); }

// A header that offers no context is a fault of the page's make-up.
IntfPtr<IMDContextFilter> ContextOf(const IntfPtr<IMDDataArea>& area) {
  IntfPtr<IMDContextFilter> filter = Supports<IMDContextFilter>(area.get());
  if (!filter) throw Exception("Interface not supported");
  return filter;
}

}  // namespace

TMDODashboard::TMDODashboard()
    : drills_(std::make_unique<TMDODashPopupItems>()), promptQuery_(std::make_unique<TkuvMDQueryView>()) {
  SetStyle(TdmPanelStyle::psTransparent);
  SetAbsoluteLayout(false);
  promptQuery_->SetMDQuery(&promptProcessor_);
  // Until this assignment prompt_ is null, and PlaceHeaders returns early for any alignment the
  // calls above may cause.
  prompt_ = Own(std::make_unique<TMDODashPrompt>(promptProcessor_.Conditions));
  prompt_->SetParent(&HeaderPanel());
  prompt_->SetAlign(TAlign::alTop);
  prompt_->SetVisible(false);
  prompt_->AutoSize = true;
  prompt_->OnResize = [this](TControl*) { AlignPage(); };
  prompt_->OnButtonExecuteClick = [this](TCustomMethodFrame&) { Open(); };
  // Enter does the same as the Execute button, after moving the focus to the prompt frame where it
  // can take it.
  prompt_->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState) {
    if (key != kEnterKey) return;
    if (prompt_->CanFocus()) prompt_->SetFocus();
    Open();
  };
}

TMDODashboard::~TMDODashboard() {
  Destroying();
  // The prompt lets go of its method view while the members of this class still exist; they are
  // destroyed only after this body.
  prompt_->SetMethodView(nullptr);
  // A libxml2 document has no destructor, so it must be freed by hand.
  if (stored_) xmlFreeDoc(stored_);
}

int32_t TMDODashboard::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDODashboard::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDODashboard, IMDPromptHost, IMDContextFilter, IMDPromptValues, IMDDashViewlet>(this, iid, obj) == S_OK)
    return true;
  return TMDPageLayout::GetInterface(iid, obj);
}

TMDODashHeaderPanel& TMDODashboard::HeaderPanel() {
  if (!headerPanel_) {
    headerPanel_ = Own(std::make_unique<TMDODashHeaderPanel>());
    headerPanel_->SetParent(this);
  }
  return *headerPanel_;
}

// The header counts only while it lies on the header band. One moved to another parent is no
// longer reported, though header_ still points to it.
TControl* TMDODashboard::Header() const {
  return header_ && header_->Parent() == static_cast<TWinControl*>(headerPanel_) ? header_ : nullptr;
}

// Decided by the owner, not the parent: a dashboard owned by a pager is a notebook page and gets
// no caption or gaps in PlaceHeaders.
bool TMDODashboard::IsStandAlone() const { return !dynamic_cast<TPager*>(Owner()); }

// The nearest enclosing panel that has a universe wins, then the one set here, then the page
// layout's. A nested dashboard thus follows its surroundings even when it has a universe of its
// own.
MDModel::TMDUniverse* TMDODashboard::GetUniverse() {
  for (TControl* control = GetLogicalParent(this); control; control = GetLogicalParent(control))
    if (auto* panel = dynamic_cast<TMDODashPanel*>(control))
      if (MDModel::TMDUniverse* universe = panel->GetUniverse()) return universe;
  return universe_ ? universe_ : TMDPageLayout::GetUniverse();
}

TMDPageLayout* TMDODashboard::GetParentPage() {
  TWinControl* parent = Parent();
  // On a notebook the search starts two levels above the pager, skipping the control that holds
  // it.
  if (auto* pager = dynamic_cast<TPager*>(parent)) return pager->Parent() ? PageOfControl(pager->Parent()->Parent()) : nullptr;
  return dynamic_cast<TMDPageLayout*>(parent);
}

void TMDODashboard::SelectItem(IMDPageItem* item) {
  TMDPageLayout::SelectItem(item);
  if (OnSelectItem) OnSelectItem(item);
}

// Walks

void TMDODashboard::ForEachViewlet(const std::function<void(IMDDashViewlet& viewlet, bool header)>& action) {
  // The walk does not enter a viewlet. A nested dashboard is a viewlet itself, so it gets one call
  // and deals with its own contents; entering it here would reach its items twice.
  const std::function<void(TWinControl&)> walk = [&](TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* control = parent.Controls(i);
      if (const IntfPtr<IMDDashViewlet> viewlet = ComponentAs<IMDDashViewlet>(control))
        action(*viewlet, IsHeader(control));
      else if (auto* windowed = dynamic_cast<TWinControl*>(control))
        walk(*windowed);
    }
  };
  walk(*this);
}

void TMDODashboard::PrepareViewlet(IMDDashViewlet& viewlet) {
  CopyTags(viewlet, tags_);
  viewlet.Prepare();
}

// Data areas that are not viewlets are passed over, and a page without data areas counts as
// complete.
bool TMDODashboard::PromptsComplete() {
  for (int32_t i = 0; i < GetDataAreaCount(); ++i)
    if (const IntfPtr<IMDDashViewlet> viewlet = Supports<IMDDashViewlet>(GetDataArea(i).get()))
      if (!viewlet->IsReady()) return false;
  return true;
}

void TMDODashboard::Open() {
  // Opening a header may already lead to OpenItems. The counter shows it: if it went from 4 to 5
  // during the walk, the items are open and a second round would open them again.
  const int32_t openings = itemOpenings_;
  ForEachViewlet([](IMDDashViewlet& viewlet, bool header) {
    if (header) viewlet.Open();
  });
  if (itemOpenings_ == openings) OpenItems();
  opened_ = true;
}

void TMDODashboard::OpenItems() {
  // Leaving before the counter rises matters: an attempt stopped by an incomplete prompt does not
  // count as an opening, so Open still makes its own.
  if (!PromptsComplete()) return;
  ++itemOpenings_;
  ForEachViewlet([this](IMDDashViewlet& viewlet, bool header) {
    if (header) return;
    // Copied again here, so tags changed since Prepare reach the items too.
    CopyTags(viewlet, tags_);
    viewlet.Open();
  });
}

void TMDODashboard::Close() {
  ForEachViewlet([](IMDDashViewlet& viewlet, bool) { viewlet.Close(); });
  opened_ = false;
}

// The prompts are bound before the viewlets are prepared, so one that asks this dashboard for a
// prompt value meanwhile finds the current fields.
void TMDODashboard::Prepare() {
  Close();
  BuildPrompts();
  ForEachViewlet([this](IMDDashViewlet& viewlet, bool) { PrepareViewlet(viewlet); });
  AfterPrepare();
}

void TMDODashboard::Unprepare() {
  promptQuery_->Unprepare();
  prompt_->SetMethodView(nullptr);
  ForEachViewlet([](IMDDashViewlet& viewlet, bool) { viewlet.Unprepare(); });
}

void TMDODashboard::Refresh() {
  ForEachViewlet([](IMDDashViewlet& viewlet, bool) { viewlet.Refresh(); });
}

IntfPtr<IkuvData> TMDODashboard::FindData(const std::string& name) {
  IntfPtr<IkuvData> found;
  ForEachViewlet([&](IMDDashViewlet& viewlet, bool header) {
    // The first match in walk order wins; later viewlets are still visited but no longer asked.
    if (!found && !header) found = viewlet.FindData(name);
  });
  return found;
}

// Prompts and modes

void TMDODashboard::BuildPrompts() {
  BeforeBuildPrompts();
  BindPrompts({promptProcessor_, *promptQuery_, *prompt_, ClientRect().Width()}, *GetConditions(), GetUniverse(), tags_);
  ShowPromptWhenItHasFields();
}

void TMDODashboard::ShowPromptWhenItHasFields() {
  const bool show = prompt_->GetMethodView() && prompt_->VisibleFieldCount() > 0;
  // The page is aligned only when the visibility really changes.
  if (show == prompt_->Visible()) return;
  prompt_->SetVisible(show);
  AlignPage();
}

bool TMDODashboard::HasValue(const std::string& name) {
  return prompt_->GetMethodView() && prompt_->ParamsView() && prompt_->ParamsView()->FindField(name);
}

// Call it only after HasValue has confirmed the name, since the field found is used at once.
Variant TMDODashboard::GetValue(const std::string& name) {
  return prompt_->ParamsView()->FindField(name)->AsVariant();
}

void TMDODashboard::SetLiveMode(bool value) {
  // Set before the rest, so whatever runs during Prepare or Unprepare already sees the new mode.
  liveMode_ = value;
  if (value) {
    Prepare();
    ShowPromptWhenItHasFields();
    if (OnLiveMode) OnLiveMode(*this);
  } else {
    Unprepare();
    if (prompt_->Visible()) {
      prompt_->SetVisible(false);
      AlignPage();
    }
    if (OnDesignMode) OnDesignMode(*this);
    Invalidate();
  }
  // Nested dashboards and every data view follow, the innermost first.
  const std::function<void(TWinControl&)> follow = [&](TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* control = parent.Controls(i);
      // Children come before their parent, and the descent also enters viewlets, unlike
      // ForEachViewlet.
      if (auto* windowed = dynamic_cast<TWinControl*>(control)) follow(*windowed);
      // The header band answers with its header item, already visited.
      if (dynamic_cast<TMDODashHeaderPanel*>(control)) continue;
      if (const IntfPtr<IMDPromptHost> host = ComponentAs<IMDPromptHost>(control)) host->SetShowPrompt(value);
    }
  };
  follow(*this);
  Invalidate();
}

// Context of the headers

int32_t TMDODashboard::Count() {
  int32_t count = 0;
  for (int32_t i = 0; i < GetDataAreaCount(); ++i) count += ContextOf(GetDataArea(i))->Count();
  return count;
}

// The index runs through the headers' sections as one list. With headers of 2 and 3 sections,
// index 3 passes the first and becomes section 1 of the second; index 5 is past the end and gives
// an empty reference.
IntfPtr<IMDContextValues> TMDODashboard::Get(int32_t index) {
  int32_t before = 0;
  for (int32_t i = 0; i < GetDataAreaCount(); ++i) {
    const IntfPtr<IMDContextFilter> filter = ContextOf(GetDataArea(i));
    const int32_t count = filter->Count();
    if (index < before + count) return filter->Get(index - before);
    before += count;
  }
  return {};
}

// Owner events

void TMDODashboard::DoItemEnter(TControl& item, TMDODashActionList& actions) {
  if (liveMode_ && OnItemEnter) OnItemEnter(item, actions);
}

void TMDODashboard::ForwardMouseMove(TControl& item, int32_t x, int32_t y) {
  if (OnMouseMoveItem) OnMouseMoveItem(item, x, y);
}

void TMDODashboard::DoLink(const std::string& text) {
  if (OnLink) OnLink(*this, text);
}

void TMDODashboard::LoadReference(const std::string& key, MDModel::TxpObjModelEx& model) {
  if (OnLoadReference) OnLoadReference(key, model);
}

void TMDODashboard::SaveReference(const std::string& key, MDModel::TxpObjModelEx& model) {
  if (OnSaveReference) OnSaveReference(key, model);
}

std::string TMDODashboard::GetInterval(const std::string& itemName) {
  std::string value;
  if (OnGetInterval) OnGetInterval(itemName, value);
  return value;
}

// Layout

TControl* TMDODashboard::CreateHeaderItem() { return Own(std::make_unique<TMDODashHeader>(this)); }

IntfPtr<IMDDataArea> TMDODashboard::CreateHeader() {
  TControl* item = CreateHeaderItem();
  // An override of CreateHeaderItem may return null to get the page layout's plain header.
  if (!item) return TMDPageLayout::CreateHeader();
  IntfPtr<IMDDataArea> area = ComponentAs<IMDDataArea>(item);
  if (!area) throw Exception("Interface not supported");
  header_ = item;
  // Asks to be told when the header is freed; Notification then clears header_, which would
  // otherwise dangle.
  item->FreeNotification(this);
  IntfPtr<IMDDataArea> adopted = AdoptHeader(*item, area.get());
  item->SetParent(&HeaderPanel());
  item->SetAlign(TAlign::alTop);
  return adopted;
}

void TMDODashboard::Notification(TComponent* component, TOperation operation) {
  TMDPageLayout::Notification(component, operation);
  if (operation == TOperation::opRemove && component == header_) header_ = nullptr;
}

void TMDODashboard::PlaceHeaders(TRect& rect) {
  if (!prompt_) return;  // still being made: the band comes with the prompt frame
  TMDODashHeaderPanel& panel = HeaderPanel();
  TControl* header = Header();
  const bool visible = prompt_->Visible() || header;
  panel.SetVisible(visible);
  if (!visible) return;
  const bool standAlone = IsStandAlone();
  panel.SetShowCaption(standAlone);
  panel.SetStyle(standAlone ? TdmPanelStyle::psHeader : TdmPanelStyle::psTransparent);
  const int32_t band = standAlone ? kDashCaptionBand : 0;
  const int32_t gap = standAlone ? kDashHeaderGap : 0;
  const int32_t content =
      band + (prompt_->Visible() ? prompt_->Height() : 0) + (header ? header->Height() : 0);
  panel.SetBounds(rect.Left, rect.Top, rect.Width(), gap + content);
  // The page's items get what is left below. With a prompt of 40 and a header of 30, a nested
  // dashboard moves the top down by 70; a stand-alone one adds the caption band and the gap twice,
  // once inside the panel and once beneath it.
  rect.Top += panel.Height() + gap;
}

void TMDODashboard::BoundsChanged() {
  if (AlignDisabled()) {
    // Only the fact is noted, so any number of changes during a hold ends in one alignment.
    alignPending_ = true;
    return;
  }
  TMDPageLayout::BoundsChanged();
}

void TMDODashboard::EnableAlign() {
  // Holds nest: going from 2 to 1 does nothing yet, and only the step to 0 aligns, if a change was
  // noted. A call without a hold returns before the decrement, so the counter cannot fall below
  // zero.
  if (alignHold_ == 0 || --alignHold_ > 0 || !alignPending_) return;
  alignPending_ = false;
  TMDPageLayout::BoundsChanged();
}

}  // namespace kuv::Reports
