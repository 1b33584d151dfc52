/*
 * Shows a document whose address is a link filled from the current query row. Setting the link
 * extracts its placeholder names and makes them the item's query text, so the link alone decides
 * what is fetched. Render then reads one value per name, fills the link in that order and
 * navigates the document. Arriving data triggers it, or opening does when there are no
 * placeholders and hence no data to wait for.
 */
#include "reports/dashboards/items/dash_document_view.h"

#include "client/ui/dm_document.h"
#include "client/ui/module_address.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/action_placeholders.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

std::string FillDocumentLink(const std::string& link, const std::vector<std::string>& values) {
  const std::string filled = ExpandAttributes(link, values);
  // The target comes from the link alone: filled with blanks it names the
  // frame the link was written for; a row value must not change it.
  std::vector<std::string> names;
  ParseAttributes(link, names);
  const TModuleAddress written = ParseModuleAddress(ExpandAttributes(link, std::vector<std::string>(names.size())));
  const TModuleAddress address = ParseModuleAddress(filled);
  if (address.Target != written.Target || (address.Document == "pointer") != (written.Document == "pointer"))
    throw Exception(std::string("Link inválido: "_w) + filled);
  return filled;
}

TMDODashDocumentView::TMDODashDocumentView(TComponent* owner) : TMDODashDataView(owner) {}

TdmDocument& TMDODashDocumentView::Document() {
  if (document_) return *document_;
  // The component tree owns the document; document_ only points to it.
  document_ = Own(std::make_unique<TdmDocument>());
  document_->SetParent(this);
  document_->SetAlign(TAlign::alClient);
  return *document_;
}

void TMDODashDocumentView::SetNavigateLink(const std::string& link) {
  std::vector<std::string> names;
  // Parsed into a local first, so that an exception here leaves the previous link and fields as
  // they were.
  ParseAttributes(link, names);
  navigateLink_ = link;
  linkFields_ = std::move(names);
  // Without placeholders the item needs no data: no query at all.
  std::string text = linkFields_.empty() ? "" : "select ";
  // Placeholders p and q give "select p,q".
  for (size_t i = 0; i < linkFields_.size(); ++i) text += (i ? "," : "") + linkFields_[i];
  SetQueryText(text);
}

void TMDODashDocumentView::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  if (!navigateLink_.empty()) element.AppendElement("navigate").SetAttribute("link", navigateLink_);
}

void TMDODashDocumentView::LoadFromXML(TXmlElement element) {
  TMDODashDataView::LoadFromXML(element);
  const TXmlElement navigate = FindChildElement(element, "navigate");
  // Comes after the base has read its own query element, because the link replaces that text.
  // Without a navigate element both link and query text end up empty.
  SetNavigateLink(navigate ? navigate.Attribute("link") : std::string());
}

void TMDODashDocumentView::DoOpen() {
  TMDODashDataView::DoOpen();
  if (linkFields_.empty()) Render();
}

void TMDODashDocumentView::DataArrived() {
  TMDODashDataView::DataArrived();
  Render();
}

std::string TMDODashDocumentView::FieldText(const std::string& name) {
  const std::string column = Query().GetMemberColumn(name);
  TField* field = QueryView().FindField(column);
  // A column without a field gives an empty text, whereas a name unknown to the query has already
  // raised above.
  return field ? field->AsString() : std::string();
}

void TMDODashDocumentView::Render() {
  std::vector<std::string> values;
  for (const std::string& name : linkFields_) values.push_back(FieldText(name));
  Document().Navigate(FillDocumentLink(navigateLink_, values).c_str());
}

}  // namespace kuv::Reports
