#pragma once
// Small routines that every reader of report and cube XML and the layouts
// share: the single child element of a name, the document text of an
// object, the truth of an evaluated condition, and interface tests on
// controls and drag sources.
#include <string>
#include <string_view>

#include "dimmod/kuv_xml_dom.h"
#include "platform/values/variant.h"
#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

// The one direct child element named name ("*" any, "prefix:*" any of that
// prefix), or none. Raises "Found more than one node with name:<name>" when
// several match. Whether the child was expected does not change the answer.
TXmlElement FindChildElement(TXmlElement parent, std::string_view name, bool expected = false);

// The integer value of an attribute that must hold one: 0 when absent;
// other text raises BadIntegerAttributeText.
int32_t XmlIntegerAttribute(TXmlElement element, std::string_view name);
// "O atributo <name> do elemento <element> não tem um valor inteiro válido: <text>".
std::string BadIntegerAttributeText(TXmlElement element, std::string_view name);

// Parses a definition sent or stored as text; the parser's own words (a
// text cut short, a DOCTYPE) follow "Definição de relatório inválida: ".
void LoadDefinition(MDModel::TxpObjModelEx& xml, std::string_view bytes);
extern const std::string kInvalidDefinition;

// The XML document of an object saved under a root element of that name,
// streamed as it is written (no tree is built).
std::string SaveToXMLText(IMDSerializable& object, std::string_view rootName);

// Boolean: its value; 32-bit integer: not zero; text: its integer value (0
// when it is none) not zero; anything else false.
bool VariantToBoolean(const Variant& value);

// The object answers a query for T.
template <class T>
bool SupportsInterface(IInterface* object) {
  return static_cast<bool>(Supports<T>(object));
}
// The control offers IMDGroupInfoSource (handed out) and has group information.
bool HasGroupInfo(IInterface* control, IntfPtr<IMDGroupInfoSource>& source);
// The drag source offers IMDDataItemDragSource (handed out); with ask, also
// its first drag information is there.
bool HasDataItemDragInfo(IInterface* source, IntfPtr<IMDDataItemDragSource>& dragSource, bool ask);
// The drag source is a selector (handed out) whose selected item is a data area.
bool HasSelectorDataArea(IInterface* source, IntfPtr<IMDSelectorSource>& selector);

}  // namespace kuv::Reports
