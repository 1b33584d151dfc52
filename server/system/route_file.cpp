/*
 * Builds the text of a route file by joining fixed XML pieces with escaped values, line by line.
 * Optional attributes vanish when their value is empty, while the blanks around them belong to the
 * fixed pieces.
 */
#include "server/system/route_file.h"

#include "platform/text/xml_escape.h"

namespace kuv {

namespace {

// name="value", or nothing for an empty value.
std::string OptionalAttribute(const char* name, const std::string& value) {
  return value.empty() ? std::string() : std::string(name) + "=\"" + XmlEscaped(value) + "\"";
}

}  // namespace

std::string RouteFileText(const TRouteFileValues& values) {
  // Escaped once for several uses: an Id of M1 gives M1_001 both as the current id and as the
  // link's _id.
  const std::string id = XmlEscaped(values.Id);
  const std::string caption = XmlEscaped(values.Caption);
  std::string text = "<?xml version=\"1.0\"?>\r\n<root>\r\n";
  text += "  <_currentid>" + id + "_001</_currentid>\r\n";
  text += "  <_name>RULES." + id + "</_name>\r\n";
  text += "  <link category=\"" + XmlEscaped(values.Router) + "\\" + caption +
          "\" target=\"standard.tdataedit\" _id=\"" + id + "_001\" " + OptionalAttribute("_baseid", values.BaseId) +
          " Caption=\"" + caption + "\">\r\n";
  text += "    <OBJECT " + OptionalAttribute("View", values.View) + ">" + XmlEscaped(values.Object) + "</OBJECT>\r\n";
  text += "  </link>\r\n</root>\r\n";
  return text;
}

}  // namespace kuv
