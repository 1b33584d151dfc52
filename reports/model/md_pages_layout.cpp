/*
 * Loads a report definition into the document and keeps the link to the universe it is written
 * against. LoadFromStream parses and finds the required elements first, then replaces the parts
 * one after another, with the page last. There is no rollback, so the order of the reads decides
 * what survives a failure. A universe must be set beforehand, and Notification clears the pointer
 * when that universe is freed.
 */
#include "reports/model/md_pages_layout.h"

#include "dimmod/md_measure_list.h"
#include "dimmod/md_report_measures.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/core/stream_rest.h"
#include "platform/graphics/graphic.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// The definition's required child, looked for before anything changes.
TXmlElement RequiredChild(TXmlElement parent, const char* name) {
  // A duplicate name raises inside the search, so one "page" too many is refused as well as none.
  const TXmlElement child = FindChildElement(parent, name, true);
  if (!child) throw Exception(kInvalidDefinition + "elemento " + name + std::string(" não encontrado"_w));
  return child;
}

}  // namespace

TMDPagesLayout::TMDPagesLayout() : promptRegistry_(new TXMLRegistry()) {
  // The component tree owns the page; masterPage_ is only a plain pointer to it.
  masterPage_ = Own(std::make_unique<TMDMasterPageLayout>());
  masterPage_->SetParent(this);
  masterPage_->SetBounds(15, 15, masterPage_->Width(), masterPage_->Height());
}

TMDPagesLayout::~TMDPagesLayout() { Destroying(); }

int32_t TMDPagesLayout::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDPagesLayout, IMDDocument>(this, iid, obj);
}

bool TMDPagesLayout::GetInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDPagesLayout, IMDDocument>(this, iid, obj) == S_OK || TdmScrollBox::GetInterface(iid, obj);
}

void TMDPagesLayout::SetUniverse(MDModel::TMDUniverse* universe) {
  // The old watch is dropped before the new one is made, so setting the same universe again leaves
  // it watched.
  if (universe_) RemoveFreeNotification(universe_);
  universe_ = universe;
  if (universe_) FreeNotification(universe_);
}

void TMDPagesLayout::Notification(TComponent* component, TOperation operation) {
  TdmScrollBox::Notification(component, operation);
  if (operation == TOperation::opRemove && component == universe_) universe_ = nullptr;
}

void TMDPagesLayout::LoadFromStream(TStream& stream) {
  if (!universe_) throw Exception("No universe object is assigned");
  MDModel::TxpObjModelEx xml;
  LoadDefinition(xml, ReadRestOfStream(stream));
  const TXmlElement report = RequiredChild(xml.DocumentElement(), "report");
  const TXmlElement page = RequiredChild(report, "page");
  universe_->LoadFromFile(report.Attribute("universe"));
  defaultPerspective_ = report.Attribute("defaultperspective");
  ReadConditions(conditions_, FindChildElement(report, "conditions"));
  ReadMeasures(FindChildElement(report, "measures"));
  ReadPrompts(FindChildElement(report, "prompts"));
  ReadEndText(FindChildElement(report, "endtext"));
  masterPage_->LoadFromXML(page);
}

void TMDPagesLayout::ReadMeasures(TXmlElement measures) {
  MDModel::SetReportMeasures(*universe_->Measures, MDModel::ReportMeasuresOf(measures));
}

void TMDPagesLayout::ReadPrompts(TXmlElement prompts) {
  const TXmlElement root = promptRegistry_->Document().DocumentElement();
  // The old settings go even when the definition has no prompts; the registry element is then left
  // empty.
  root.RemoveChildren();
  const TXmlElement registry = root.AppendElement("XMLRegistry");
  if (prompts) registry.CopyContentFrom(prompts);
}

void TMDPagesLayout::ReadEndText(TXmlElement endText) {
  // Cleared before the check, so a failing end text leaves an empty one, not the earlier one.
  endText_.clear();
  if (!endText) return;
  const std::optional<std::string> text = endText.LeadingCData();
  if (!text) throw EInvalidCast();
  endText_ = *text;
}

}  // namespace kuv::Reports
