// The dashboard's element: written and read, or kept for later by
// dashboards that load lazily.
#include <libxml/tree.h>

#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/drill_items.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

// Conditions, headers and drills get an element only when there are some, so on reading a missing
// child stands for none.
void TMDODashboard::SaveToXML(TXmlElement element) {
  if (!loaded_) LoadStoredElement();  // nothing kept may be lost
  element.SetAttribute("caption", Caption());
  register_.SaveToXML(element.AppendElement("register"));
  if (const MDModel::TMDConditionList& conditions = *GetConditions(); conditions.Count() > 0)
    WriteConditions(conditions, element.AppendElement("conditions"));
  if (GetDataAreaCount() > 0) {
    const TXmlElement headers = element.AppendElement("headers");
    for (int32_t i = 0; i < GetDataAreaCount(); ++i)
      if (const IntfPtr<IMDSerializable> header = Supports<IMDSerializable>(GetDataArea(i).get()))
        header->SaveToXML(headers.AppendElement("header"));
  }
  if (drills_->Count() > 0) drills_->SaveToXML(element.AppendElement("drills"));
  BodyTable().SaveToXML(element.AppendElement("bodytable"));
}

void TMDODashboard::LoadFromXML(TXmlElement element) {
  SetCaption(element.Attribute("caption"));
  HeaderPanel().SetCaption(Caption());
  // While LoadStoredElement replays the kept element, loading_ is true; without that test the
  // replay would merely keep the element again. The caption is already set above, so a deferred
  // dashboard has it before the rest is read.
  if (DeferredLoad && !loading_ && !loaded_ && element.Node()) {
    KeepStoredElement(element);
    return;
  }
  loaded_ = true;
  DisableAlign();
  try {
    ReadElement(element);
  } catch (...) {
    EnableAlign();
    AlignPage();
    throw;
  }
  // The page laid itself out at the end of its own read, within the hold;
  // the hold runs only what bounds changes it kept waiting.
  EnableAlign();
}

void TMDODashboard::ReadElement(TXmlElement element) {
  // Each drill takes the universe when it is created during the load, so it must be set first.
  drills_->SetUniverse(GetUniverse());
  drills_->LoadFromXML(FindChildElement(element, "drills"));
  register_.LoadFromXML(FindChildElement(element, "register"));
  TMDPageLayout::LoadFromXML(element);
  ReadConditions(*GetConditions(), FindChildElement(element, "conditions"));
}

void TMDODashboard::KeepStoredElement(TXmlElement element) {
  _xmlDoc* copy = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  // The deep copy belongs to its own document, so it stays valid after the caller's document is
  // freed. It is made before the earlier copy is released.
  xmlDocSetRootElement(copy, xmlDocCopyNode(element.Node(), copy, 1));
  if (stored_) xmlFreeDoc(stored_);
  stored_ = copy;
}

void TMDODashboard::LoadStoredElement() {
  // Ownership moves to this call and stored_ is null at once, so a nested call finds nothing to
  // read again. The document is freed only after the read, on success and on failure alike,
  // because the element points into it.
  _xmlDoc* doc = std::exchange(stored_, nullptr);
  if (!doc) {
    loaded_ = true;
    return;
  }
  loading_ = true;
  try {
    LoadFromXML(TXmlElement(xmlDocGetRootElement(doc)));
  } catch (...) {
    loading_ = false;
    xmlFreeDoc(doc);
    throw;
  }
  loading_ = false;
  loaded_ = true;
  xmlFreeDoc(doc);
}

}  // namespace kuv::Reports
