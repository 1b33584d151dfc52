/*
 * Holds the lookups and conversions shared by the XML readers and the layouts. Malformed input,
 * such as a repeated element or a non-integer attribute, raises an exception with a readable
 * message, while absent input gives an empty element or 0. The interface tests hand out the
 * interface they found along with their answer.
 */
#include "reports/model/md_xml_helpers.h"

#include "dimmod/kuv_xml_writer.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"

namespace kuv::Reports {

TXmlElement FindChildElement(TXmlElement parent, std::string_view name, bool /*expected*/) {
  TXmlElement found;
  if (!parent) return found;
  // The scan goes on after a match, since a second one must raise. An empty parent was answered
  // with none above, so lookups can be chained through optional elements.
  for (TXmlElement child = parent.FirstChildElement(); child; child = child.NextSiblingElement()) {
    if (!child.NameMatches(name)) continue;
    if (found) throw Exception("Found more than one node with name:" + std::string(name));
    found = child;
  }
  return found;
}

int32_t XmlIntegerAttribute(TXmlElement element, std::string_view name) {
  if (!element.HasAttribute(name)) return 0;
  int32_t value = 0;
  if (!TryStrToInt(element.Attribute(name), value)) throw Exception(BadIntegerAttributeText(element, name));
  return value;
}

std::string BadIntegerAttributeText(TXmlElement element, std::string_view name) {
  return std::string("O atributo "_w) + std::string(name) + " do elemento " + element.Name() +
         std::string(" não tem um valor inteiro válido: "_w) + element.Attribute(name);
}

const std::string kInvalidDefinition(std::string_view("Definição de relatório inválida: "_w));

void LoadDefinition(MDModel::TxpObjModelEx& xml, std::string_view bytes) {
  try {
    xml.LoadMemory(bytes);
  } catch (Exception& error) {
    // The exception is caught by reference and rethrown with a bare throw, so it keeps its type
    // and the parser's text behind the prefix.
    error.PrefixMessage(kInvalidDefinition);
    throw;
  }
}

std::string SaveToXMLText(IMDSerializable& object, std::string_view rootName) {
  MDModel::TXmlTextWriter xml(rootName);
  object.SaveToXML(xml.Root());
  return xml.Finish();
}

// Other types are false whatever they hold: a floating-point 1.0 gives false, and so does the text
// "abc" through the default 0.
bool VariantToBoolean(const Variant& value) {
  switch (value.VarType()) {
    case varBoolean:
      return value.ToBool();
    case varInteger:
      return value.ToInt() != 0;
    case varString:
    case varOleStr:
      return StrToIntDef(value.ToString(), 0) != 0;
    default:
      return false;
  }
}

// The out pointer is replaced in either case: it can be set although the answer is false, when the
// source has no group.
bool HasGroupInfo(IInterface* control, IntfPtr<IMDGroupInfoSource>& source) {
  source = Supports<IMDGroupInfoSource>(control);
  return source && source->GetGroupInfo();
}

bool HasDataItemDragInfo(IInterface* source, IntfPtr<IMDDataItemDragSource>& dragSource, bool ask) {
  dragSource = Supports<IMDDataItemDragSource>(source);
  // Without ask, GetDragInfo is not called at all.
  return dragSource && (!ask || dragSource->GetDragInfo(0));
}

bool HasSelectorDataArea(IInterface* source, IntfPtr<IMDSelectorSource>& selector) {
  selector = Supports<IMDSelectorSource>(source);
  return selector && selector->GetSelectedDataArea();
}

}  // namespace kuv::Reports
