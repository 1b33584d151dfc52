/*
 * Shows a separately stored item inside a dashboard and lets it answer in place of the reference.
 * Loading reads a guid and perhaps a preference name, asks the outermost dashboard for the stored
 * document, builds the item described there and makes it a child of the reference. Requests for
 * the viewlet, settings and refresh date interfaces then go to that item. Saving writes the
 * reference and, under a preference name, also puts the item's present state back into the stored
 * document.
 */
#include "reports/dashboards/items/dash_reference.h"

#include "platform/core/exception.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_page_item_factory.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// Restores the page's item-created event however the load ends.
class TItemCreatedHold {
 public:
  // The event is null for as long as the hold lives, so items created on the page meanwhile call
  // no handler.
  explicit TItemCreatedHold(TMDPageLayout& page)
      : page_(page), saved_(std::exchange(page.OnItemCreated, nullptr)) {}
  ~TItemCreatedHold() { page_.OnItemCreated = std::move(saved_); }
  TItemCreatedHold(const TItemCreatedHold&) = delete;
  TItemCreatedHold& operator=(const TItemCreatedHold&) = delete;

 private:
  TMDPageLayout& page_;
  TMDPageLayout::TPageItemEvent saved_;
};

}  // namespace

TMDODashReference::TMDODashReference(TComponent* owner) : TMDODashDataView(owner) {
  SetAlign(TAlign::alClient);
  SetStyle(TdmPanelStyle::psTransparent);
}

TMDODashReference::~TMDODashReference() {
  Destroying();
  // Once this is empty, ReferencedControl gives null, and interface requests during the rest of
  // the destruction stay with this object.
  referenced_.reset();
}

int32_t TMDODashReference::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TMDODashReference::GetInterface(const TGUID& iid, void** obj) {
  // A caller asking for one of these three gets the referenced control's interface, not this
  // object's. Without a referenced control the request falls through to the reference's own
  // interfaces.
  if (TControl* control = ReferencedControl();
      control && (iid == IMDDashViewlet::IID || iid == IMDItemSettings::IID || iid == IMDRefreshDate::IID))
    return control->GetInterface(iid, obj);
  if (QueryFor<TMDODashReference, IMDDashReference>(this, iid, obj) == S_OK) return true;
  return TMDODashDataView::GetInterface(iid, obj);
}

TControl* TMDODashReference::ReferencedControl() const { return referenced_ ? referencedControl_ : nullptr; }

std::string TMDODashReference::GetDescription() {
  const IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(referenced_.get());
  return area ? area->GetDescription() : std::string();
}

void TMDODashReference::Notification(TComponent* component, TOperation operation) {
  TMDODashDataView::Notification(component, operation);
  // The dashboard frees the item it owns; the reference only forgets it
  // (the item is being destroyed: no call may reach it).
  if (operation == TOperation::opRemove && referenced_ && component == referencedControl_) {
    (void)referenced_.Detach();
    referencedControl_ = nullptr;
  }
}

void TMDODashReference::ParentChanged() {
  TMDODashDataView::ParentChanged();
  if (TControl* control = ReferencedControl(); control && control->Parent() != this) control->SetParent(this);
}

void TMDODashReference::LoadFromXML(TXmlElement element) {
  TMDODashDataView::LoadFromXML(element);
  if (const TXmlElement reference = FindChildElement(element, "reference")) {
    guid_ = reference.Attribute("guid");
    if (reference.HasAttribute("prefusuario")) preferenceName_ = reference.Attribute("prefusuario");
  }
  LoadReferenced();
}

void TMDODashReference::LoadReferenced() {
  TMDODashboard* dashboard = GetDashboard();
  if (!dashboard) return;
  const TItemCreatedHold hold(*dashboard);
  model_ = std::make_unique<MDModel::TxpObjModelEx>();
  // The preference name wins when both are set: with guid "A" and name "B", "B" is asked for. The
  // document stays in model_, because SaveToXML writes into it later.
  dashboard->LoadReference(preferenceName_.empty() ? guid_ : preferenceName_, *model_);
  // An owner that finds nothing leaves no document: nothing is referenced.
  if (!model_->HasDocument()) return;
  const TXmlElement viewlet = FindChildElement(model_->DocumentElement(), "viewlet");
  if (!viewlet) throw Exception("Portlet armazenada incorretamente [TPortletExecutor.LoadViewletReference]");
  const TXmlElement stored = viewlet.FirstChildElement();
  if (!stored) throw Exception("No child at viewlet");
  CreateReferenced(*dashboard, stored);
  // An interval the dashboard keeps under the item's name is applied after loading, as the name is
  // only settled then; an empty answer leaves the item's interval alone.
  const std::string interval = dashboard->GetInterval(referenced_->GetName());
  if (!interval.empty())
    if (const IntfPtr<IMDDashViewlet> viewletIntf = ComponentAs<IMDDashViewlet>(ReferencedControl()))
      viewletIntf->SetRefreshInterval(StrToInt(interval));
}

void TMDODashReference::CreateReferenced(TMDODashboard& dashboard, TXmlElement element) {
  referenced_ = CreatePageItem(element.Name(), dashboard);
  referencedControl_ = dynamic_cast<TControl*>(referenced_->GetObject());
  TControl* control = referencedControl_;
  if (control) {
    // Asks for the notice that makes Notification forget the control when its owner frees it;
    // without it the pointer would be left dangling.
    control->FreeNotification(this);
    control->SetParent(this);
    control->SetAlign(TAlign::alClient);
  }
  const std::string name = referenced_->GetName();
  Supports<IMDSerializable>(referenced_.get())->LoadFromXML(element);
  // When loading leaves the name empty, the one the item had after creation is put back, since
  // LoadReferenced looks up the interval by name.
  if (referenced_->GetName().empty()) referenced_->SetName(name);
  if (control) SetHint(control->Hint());
}

void TMDODashReference::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  const TXmlElement reference = element.AppendElement("reference");
  reference.SetAttribute("guid", guid_);
  if (preferenceName_.empty()) return;
  reference.SetAttribute("prefusuario", preferenceName_);
  TMDODashboard* dashboard = GetDashboard();
  if (!dashboard || !referenced_ || !model_ || !model_->HasDocument()) return;
  const TXmlElement viewlet = FindChildElement(model_->DocumentElement(), "viewlet");
  if (!viewlet) return;
  // LoadReferenced reads the first child only, so the old element must go before the new one is
  // appended, or the next load would bring the old state back.
  viewlet.RemoveChildren();
  Supports<IMDSerializable>(referenced_.get())->SaveToXML(viewlet.AppendElement(referenced_->GetTypeName()));
  dashboard->SaveReference(preferenceName_, *model_);
}

}  // namespace kuv::Reports
