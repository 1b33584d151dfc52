#include "dimmod/kuv_xml_child_attribute.h"

#include <libxml/xmlreader.h>

#include <memory>

#include "dimmod/kuv_xml_dom.h"

namespace kuv::MDModel {

namespace {

struct TReaderFree {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

std::string_view Text(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : std::string_view(); }

// Moves to the next element at depth 1, skipping the subtrees of the ones
// before it. False at the end of the document, on a DOCTYPE or an error.
bool NextChildElement(xmlTextReader* reader) {
  for (;;) {
    const int step = xmlTextReaderDepth(reader) >= 1 ? xmlTextReaderNext(reader) : xmlTextReaderRead(reader);
    if (step != 1) return false;
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) return false;
    const int depth = xmlTextReaderDepth(reader);
    if (type == XML_READER_TYPE_ELEMENT && depth == 1) return true;
    if (depth == 0 && type == XML_READER_TYPE_END_ELEMENT) return false;
  }
}

}  // namespace

std::optional<std::string> ReadChildAttribute(const std::string& path, std::string_view tag,
                                              std::string_view attribute) {
  const std::unique_ptr<xmlTextReader, TReaderFree> reader(
      xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!reader) return std::nullopt;
  // Failures fall back to the whole document's load, which reports them.
  xmlTextReaderSetStructuredErrorHandler(reader.get(), [](void*, xmlErrorPtr) {}, nullptr);
  const std::string name(tag);
  while (NextChildElement(reader.get())) {
    if (Text(xmlTextReaderConstName(reader.get())) != name) continue;
    xmlChar* value = xmlTextReaderGetAttribute(reader.get(), reinterpret_cast<const xmlChar*>(std::string(attribute).c_str()));
    std::string text = XmlTextToCp1252(Text(value));
    xmlFree(value);
    return text;
  }
  return std::nullopt;
}

}  // namespace kuv::MDModel
