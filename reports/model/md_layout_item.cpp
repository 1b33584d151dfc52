/*
 * Adds presentation to a data item and keeps it in XML. Changes to the value style or the caption
 * style come back through OnChange handlers to Changed, which passes them to the owner list.
 * Saving and loading run the base class first and then the children for box, label size, styles
 * and conditional styles, so both directions must agree on element and attribute names. The
 * alignment functions at the end settle an automatic alignment from the data type of the item's
 * expression.
 */
#include "reports/model/md_layout_item.h"

#include <algorithm>

#include "reports/model/md_data_item_list.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

namespace {

constexpr const char* kPositionAttributes[4] = {"left", "top", "width", "height"};
constexpr const char* kLabelAttributes[2] = {"width", "height"};

void WriteIntegers(TXmlElement element, const char* const* names, const int32_t* values, int count) {
  for (int i = 0; i < count; ++i) element.SetAttribute(names[i], std::to_string(values[i]));
}

// A missing element leaves the values as they were, so a document without the box keeps the item's
// current one.
void ReadIntegers(TXmlElement element, const char* const* names, int32_t* values, int count) {
  if (!element) return;
  for (int i = 0; i < count; ++i) values[i] = element.StrictIntAttribute(names[i]);
}

// Asks the item for its expression info on each call, so the answer follows a change of
// expression.
TTextAlignment TypeAlignment(TMDCustomDataItem& item) {
  const int32_t type = item.ExprInfo().DataType;
  return type == ftInteger || type == ftFloat || type == ftCurrency ? taRight : taLeft;
}

std::unique_ptr<TMDTextStyle> NamedStyle(const char* name) {
  auto style = std::make_unique<TMDTextStyle>();
  style->SetName(name);
  return style;
}

void ReadStyle(TMDTextStyle& style, TXmlElement element) {
  if (element) style.LoadFromXML(element);
}

}  // namespace

TMDLayoutItem::TMDLayoutItem(TMDDataItemList& owner)
    : TMDDataItem(owner),
      style_(NamedStyle("Item")),
      auxStyle_(std::make_unique<TMDTextStyle>()),
      captionStyle_(NamedStyle("Cab. Item")),
      conditionalStyles_(std::make_unique<TMDConditionalStyleList>()) {
  // Both handlers capture this, which holds because the item owns the two styles. The auxiliary
  // style gets no handler, so editing it does not reach the list through here.
  style_->OnChange = [this](TMDBasicStyle&) { Changed(); };
  captionStyle_->OnChange = [this](TMDBasicStyle&) { Changed(); };
}

TMDLayoutItem::~TMDLayoutItem() = default;

void TMDLayoutItem::Changed() {
  // An item without an owner changes silently.
  if (Owner()) Owner()->ItemChanged(*this);
}

void TMDLayoutItem::SetStyle(TMDTextStyle& style) {
  style_->Assign(style);
  Changed();
}

void TMDLayoutItem::SetCaptionStyle(TMDTextStyle& style) {
  captionStyle_->Assign(style);
  Changed();
}

void TMDLayoutItem::Assign(TPersistent& source) {
  TMDDataItem::Assign(source);
  // A source that is no layout item has given all it can through the base copy.
  auto* other = dynamic_cast<TMDLayoutItem*>(&source);
  if (!other) return;
  std::copy(other->Position, other->Position + 4, Position);
  std::copy(other->LabelSize, other->LabelSize + 2, LabelSize);
  style_->Assign(*other->style_);
  SampleValue = other->SampleValue;
  SetNotes(other->GetNotes());
  SetDisplayFormat(other->GetDisplayFormat());
  wordwrap_ = other->wordwrap_;
}

void TMDLayoutItem::SaveToXML(TXmlElement element) {
  TMDDataItem::SaveToXML(element);
  element.SetAttribute("alignment", std::to_string(alignment_));
  element.SetAttribute("wordwrap", wordwrap_ ? "1" : "0");
  WriteIntegers(element.AppendElement("pos"), kPositionAttributes, Position, 4);
  WriteIntegers(element.AppendElement("pos-label"), kLabelAttributes, LabelSize, 2);
  // Virtual: a descendant's styles go into this same element, which must be complete before the
  // conditional styles are appended.
  SaveStyles(element.AppendElement("styles"));
  const TXmlElement conditional = element.AppendElement("conditionalstyles");
  for (int i = 0; i < conditionalStyles_->Count(); ++i) {
    TMDConditionalStyleAdapter& adapter = *conditionalStyles_->GetAdapter(i);
    const TXmlElement entry = conditional.AppendElement("conditionalstyle");
    entry.SetAttribute("condition", adapter.GetCondition());
    entry.SetAttribute("name", adapter.GetName());
    adapter.SaveToXML(entry);
  }
}

void TMDLayoutItem::LoadFromXML(TXmlElement element) {
  TMDDataItem::LoadFromXML(element);
  const int32_t alignment = element.IntAttribute("alignment");
  // The range is checked before the cast: 3 reads as taRight, while 4 or -1 falls back to taAuto.
  // Alignment and word wrap are stored directly and not through their setters, so these two
  // assignments do not call Changed.
  alignment_ = alignment >= taAuto && alignment <= taRight ? static_cast<TTextAlignment>(alignment) : taAuto;
  wordwrap_ = element.IntAttribute("wordwrap") != 0;
  ReadIntegers(FindChildElement(element, "pos"), kPositionAttributes, Position, 4);
  ReadIntegers(FindChildElement(element, "pos-label"), kLabelAttributes, LabelSize, 2);
  if (const TXmlElement styles = FindChildElement(element, "styles")) LoadStyles(styles);
  if (const TXmlElement conditional = FindChildElement(element, "conditionalstyles")) ReadConditionalStyles(conditional);
}

void TMDLayoutItem::SaveStyles(TXmlElement styles) {
  style_->SaveToXML(styles.AppendElement("data"));
  captionStyle_->SaveToXML(styles.AppendElement("caption"));
}

void TMDLayoutItem::LoadStyles(TXmlElement styles) {
  ReadStyle(*style_, FindChildElement(styles, "data"));
  ReadStyle(*captionStyle_, FindChildElement(styles, "caption"));
}

void TMDLayoutItem::ReadConditionalStyles(TXmlElement element) {
  // Loading replaces the entries. When the document has no "conditionalstyles" child this method
  // is not called and the old entries stay.
  conditionalStyles_->Clear();
  // Each child element becomes an entry, whatever its tag, in document order.
  for (TXmlElement child = element.FirstChildElement(); child; child = child.NextSiblingElement()) {
    auto adapter = std::make_unique<TMDConditionalStyleAdapter>(new TMDTextStyle(), true);
    adapter->LoadFromXML(child);
    // Name and condition are set after the style is loaded, so the values read here are the ones
    // that stand.
    adapter->SetName(child.Attribute("name"));
    adapter->SetCondition(child.Attribute("condition"));
    // The unique_ptr guards the adapter while its attributes are read; release then hands it to
    // the list.
    conditionalStyles_->Add(adapter.release());
  }
}

TTextAlignment GetDataItemAlignment(TMDCustomDataItem& item) {
  // The static type of the pointer picks the overload for layout items, so this does not call
  // itself.
  if (auto* layout = dynamic_cast<TMDLayoutItem*>(&item)) return GetDataItemAlignment(*layout);
  return TypeAlignment(item);
}

TTextAlignment GetDataItemAlignment(TMDLayoutItem& item) {
  return item.GetAlignment() != taAuto ? item.GetAlignment() : TypeAlignment(item);
}

}  // namespace kuv::Reports
