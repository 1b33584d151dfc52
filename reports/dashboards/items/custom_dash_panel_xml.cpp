// The XML content that every dashboard item element shares.
#include "reports/dashboards/items/custom_dash_panel.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

void SaveContextLinks(const TMDOContextLinks& links, TXmlElement parent) {
  const TXmlElement element = parent.AppendElement("contextlinks");
  for (const TMDOContextLink& link : links) {
    const TXmlElement linkElement = element.AppendElement("contextlink");
    linkElement.SetAttribute("source", link.Source);
    // Written even when the link names no field; an empty list is read back as no fields.
    const TXmlElement fields = linkElement.AppendElement("fieldslink");
    for (const std::string& field : link.Fields) fields.AppendElement("fieldlink").SetAttribute("expression", field);
  }
}

// Only the first "contextlinks" counts; each of its children is a link.
void LoadContextLinks(TMDOContextLinks& links, TXmlElement parent) {
  // Cleared before the search, so an element without "contextlinks" leaves the item without links,
  // whereas missing bounds or margins keep the old values.
  links.clear();
  // Searched by hand because FindChildElement raises when a name is repeated.
  TXmlElement element = parent.FirstChildElement();
  while (element && element.Name() != "contextlinks") element = element.NextSiblingElement();
  if (!element) return;
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement()) {
    TMDOContextLink link{child.Attribute("source"), {}};
    // Without "fieldslink" the link stays and names no field; a second one in the same link
    // raises.
    if (const TXmlElement fields = FindChildElement(child, "fieldslink"))
      for (TXmlElement field = fields.FirstChildElement(); field; field = field.NextSiblingElement())
        link.Fields.push_back(field.Attribute("expression"));
    links.push_back(std::move(link));
  }
}

}  // namespace

void TMDOCustomDashPanel::SaveToXML(TXmlElement element) {
  element.SetAttribute("caption", Caption());
  element.SetAttribute("name", Name());
  element.AppendElement("information").AppendText(Hint());
  // Called only to refill boundsRect_ from the control; without it the next line would write the
  // bounds of the last call.
  GetBoundsRect();
  boundsRect_->SaveToXML(element.AppendElement("bounds"));
  margins_->SaveToXML(element.AppendElement("margins"));
  SaveContextLinks(contextLinks_, element);
}

void TMDOCustomDashPanel::LoadFromXML(TXmlElement element) {
  if (const std::string caption = element.Attribute("caption"); !caption.empty()) SetCaption(caption);
  // Set without a check, unlike the caption: an element without a name leaves the item nameless,
  // and links could no longer find it by name.
  SetName(element.Attribute("name"));
  if (const TXmlElement margins = FindChildElement(element, "margins")) margins_->LoadFromXML(margins);
  if (const TXmlElement bounds = FindChildElement(element, "bounds")) {
    // Read into a rectangle of its own, so that the item moves only after the sum is checked: 10,
    // 20, 110, 70 add up to 210 and are applied, while -5, 0, 0, 4 give -1 and are not.
    TMDRect read;
    read.LoadFromXML(bounds);
    if (read.GetLeft() + read.GetTop() + read.GetRight() + read.GetBottom() > 0) SetBoundsRect(&read);
  }
  if (const TXmlElement information = FindChildElement(element, "information")) SetHint(information.Text());
  LoadContextLinks(contextLinks_, element);
}

}  // namespace kuv::Reports
