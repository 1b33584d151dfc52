/*
 * Keeps a table's title and its XML form, with one OnChange for the setters and for the owned
 * style. Loading writes the fields directly and calls Changed at the end.
 */
#include "reports/items/tables/md_table_title.h"

#include <libxml/tree.h>

#include "platform/text/cp1252.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

// The first text node among the element's children, wherever it stands.
std::string FirstTextNode(TXmlElement element) {
  // An empty element gives an empty text, and CDATA counts as text.
  for (const xmlNode* child = element.Node() ? element.Node()->children : nullptr; child; child = child->next)
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
      return child->content ? MDModel::XmlTextToCp1252(reinterpret_cast<const char*>(child->content)) : std::string();
  return {};
}

}  // namespace

TMDTableTitle::TMDTableTitle() : style_(std::make_unique<TMDTextStyle>()) {
  style_->SetName(std::string("Título"_w));
  style_->OnChange = [this](TMDBasicStyle&) { Changed(); };
}

// The style outlives this body, and its callback holds this.
TMDTableTitle::~TMDTableTitle() { style_->OnChange = nullptr; }

void TMDTableTitle::Changed() {
  if (OnChange) OnChange(*this);
}

void TMDTableTitle::SetText(const std::string& text) {
  text_ = text;
  Changed();
}

void TMDTableTitle::SetWordWrap(bool value) {
  wordWrap_ = value;
  Changed();
}

void TMDTableTitle::SetAlignment(TTextAlignment value) {
  alignment_ = value;
  Changed();
}

// Changed is not called here: the style's own OnChange leads to it.
void TMDTableTitle::SetStyle(TMDTextStyle& style) { style_->Assign(style); }

void TMDTableTitle::SaveToXML(TXmlElement element) {
  // Written before the style child, so the text is the first node.
  element.AppendText(text_);
  element.SetAttribute("alignment", std::to_string(alignment_));
  element.SetAttribute("wordwrap", wordWrap_ ? "1" : "0");
  element.SetAttribute("height", std::to_string(Height));
  style_->SaveToXML(element.AppendElement("style"));
}

void TMDTableTitle::LoadFromXML(TXmlElement element) {
  text_ = FirstTextNode(element);
  const int32_t alignment = XmlIntegerAttribute(element, "alignment");
  // Out of range becomes taAuto: 3 is taRight, 4 is not accepted.
  alignment_ = alignment >= taAuto && alignment <= taRight ? static_cast<TTextAlignment>(alignment) : taAuto;
  wordWrap_ = XmlIntegerAttribute(element, "wordwrap") != 0;
  Height = XmlIntegerAttribute(element, "height");
  if (const TXmlElement style = FindChildElement(element, "style")) style_->LoadFromXML(style);
  Changed();
}

}  // namespace kuv::Reports
