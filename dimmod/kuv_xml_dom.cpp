#include "dimmod/kuv_xml_dom.h"

#include "dimmod/kuv_xml_writer.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <cstdlib>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"

namespace kuv::MDModel {

namespace {

const xmlChar* X(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }

std::string ToUtf8(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

// Frees what libxml2 allocated for us.
struct TXmlFree {
  void operator()(xmlChar* p) const { xmlFree(p); }
};
using TXmlString = std::unique_ptr<xmlChar, TXmlFree>;

void RefuseControlCharacters(std::string_view text) {
  for (char c : text) RefuseXmlControlCharacter(static_cast<unsigned char>(c));
}

bool IsElement(const xmlNode* node) { return node->type == XML_ELEMENT_NODE; }

xmlNode* ElementFrom(xmlNode* node) {
  while (node && !IsElement(node)) node = node->next;
  return node;
}

bool IsBlankText(const xmlNode* node) {
  return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(node));
}

std::string QualifiedName(const xmlNode* node) {
  std::string name = reinterpret_cast<const char*>(node->name);
  if (node->ns && node->ns->prefix) return reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
  return name;
}

bool TagMatches(const xmlNode* node, std::string_view tagUtf8) {
  if (tagUtf8 == "*") return true;
  const std::string name = QualifiedName(node);
  if (tagUtf8.size() >= 2 && tagUtf8.ends_with(":*"))
    return name.size() > tagUtf8.size() - 1 && name.starts_with(tagUtf8.substr(0, tagUtf8.size() - 1));
  return name == tagUtf8;
}

// The DOCTYPE handler: a document that declares one is refused before any
// of its declarations is looked at.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  *static_cast<bool*>(parser->_private) = true;
  xmlStopParser(parser);
}

void IgnoreMessage(void*, const char*, ...) {}

std::string TrimmedMessage(const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

}  // namespace

void RefuseXmlControlCharacter(unsigned char byte) {
  if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
    throw Exception("Caractere de controle #" + std::to_string(byte) + std::string(" não pode ser gravado em XML"_w));
}

std::string XmlTextToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const int b = cp1252_detail::ByteOf(cp1252_detail::DecodeUtf8(utf8, i));
    if (b < 0) throw Exception(std::string("Caractere sem representação em Windows-1252"_w));
    out.push_back(static_cast<char>(b));
  }
  return out;
}

xmlNode* TXmlElement::Tree() const {
  if (writer_) throw Exception("An XML element being written cannot be read");
  return node_;
}

std::string TXmlElement::Name() const { return XmlTextToCp1252(QualifiedName(Tree())); }

std::string TXmlElement::Attribute(std::string_view name) const {
  TXmlString value(xmlGetProp(Tree(), X(ToUtf8(name))));
  return value ? XmlTextToCp1252(reinterpret_cast<const char*>(value.get())) : std::string();
}

bool TXmlElement::HasAttribute(std::string_view name) const {
  return xmlHasProp(Tree(), X(ToUtf8(name))) != nullptr;
}

int32_t TXmlElement::IntAttribute(std::string_view name, int32_t absent) const {
  const std::string text = Attribute(name);
  if (text.empty()) return absent;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return absent;
  return static_cast<int32_t>(value);
}

int32_t TXmlElement::StrictIntAttribute(std::string_view name) const {
  return HasAttribute(name) ? StrToInt(Attribute(name)) : 0;
}

void TXmlElement::SetAttribute(std::string_view name, std::string_view value) const {
  if (writer_) return writer_->SetAttribute(serial_, name, value);
  RefuseControlCharacters(value);
  xmlSetProp(Tree(), X(ToUtf8(name)), X(ToUtf8(value)));
}

std::vector<std::pair<std::string, std::string>> TXmlElement::Attributes() const {
  std::vector<std::pair<std::string, std::string>> all;
  for (xmlAttr* attribute = Tree()->properties; attribute; attribute = attribute->next) {
    const std::string name = reinterpret_cast<const char*>(attribute->name);
    all.emplace_back(XmlTextToCp1252(name), Attribute(XmlTextToCp1252(name)));
  }
  return all;
}

TXmlElement TXmlElement::AppendElement(std::string_view name) const {
  if (writer_) return writer_->AppendElement(serial_, name);
  return TXmlElement(xmlNewChild(Tree(), nullptr, X(ToUtf8(name)), nullptr));
}

TXmlElement TXmlElement::FirstChildElement() const { return TXmlElement(ElementFrom(Tree()->children)); }

TXmlElement TXmlElement::NextSiblingElement() const { return TXmlElement(ElementFrom(Tree()->next)); }

bool TXmlElement::NameMatches(std::string_view pattern) const {
  return TagMatches(Tree(), ToUtf8(pattern));
}

int TXmlElement::ContentNodeCount() const {
  int count = 0;
  for (xmlNode* child = Tree()->children; child; child = child->next) count += IsBlankText(child) ? 0 : 1;
  return count;
}

std::string TXmlElement::Text() const {
  for (xmlNode* child = Tree()->children; child; child = child->next) {
    if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) continue;
    if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) return {};
    return child->content ? XmlTextToCp1252(reinterpret_cast<const char*>(child->content)) : std::string();
  }
  return {};
}

void TXmlElement::AppendText(std::string_view text) const {
  if (writer_) return writer_->AppendText(serial_, text);
  RefuseControlCharacters(text);
  xmlAddChild(Tree(), xmlNewText(X(ToUtf8(text))));
}

void TXmlElement::AppendCData(std::string_view text) const {
  if (writer_) return writer_->AppendCData(serial_, text);
  RefuseControlCharacters(text);
  const std::string utf8 = ToUtf8(text);
  xmlAddChild(Tree(), xmlNewCDataBlock(Tree()->doc, X(utf8), static_cast<int>(utf8.size())));
}

std::optional<std::string> TXmlElement::LeadingCData() const {
  xmlNode* child = Tree()->children;
  while (child && (IsBlankText(child) || child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE))
    child = child->next;
  if (!child) return std::string();
  if (child->type != XML_CDATA_SECTION_NODE) return std::nullopt;
  std::string text;
  for (; child && child->type == XML_CDATA_SECTION_NODE; child = child->next)
    if (child->content) text += XmlTextToCp1252(reinterpret_cast<const char*>(child->content));
  return text;
}

TxpObjModelEx::TxpObjModelEx() = default;

TxpObjModelEx::~TxpObjModelEx() {
  ReleaseLists();
  if (doc_) xmlFreeDoc(doc_);
}

void TxpObjModelEx::LoadMemory(std::string_view bytes) {
  ReleaseLists();
  if (doc_) {
    xmlFreeDoc(doc_);
    doc_ = nullptr;
  }
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw Exception("Documento XML grande demais");
  // Failures are reported by the exception below, never on stderr.
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
  xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (!parser) throw Exception("Document is empty");
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  bool doctype = false;
  parser->_private = &doctype;
  parser->sax->internalSubset = RefuseDoctype;
  xmlParseDocument(parser);
  xmlDocPtr doc = parser->myDoc;
  parser->myDoc = nullptr;
  std::string message;
  if (doctype)
    message = "DOCTYPE is not allowed";
  else if (!doc || !parser->wellFormed || !xmlDocGetRootElement(doc))
    message = TrimmedMessage(parser->lastError.message ? parser->lastError.message : "Document is empty");
  xmlFreeParserCtxt(parser);
  if (!message.empty()) {
    if (doc) xmlFreeDoc(doc);
    throw Exception(XmlTextToCp1252(message));
  }
  doc_ = doc;
}

std::string TxpObjModelEx::SaveToString() const {
  if (!doc_) return {};
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpFormatMemory(doc_, &text, &size, FormattedOutput ? 1 : 0);
  TXmlString owned(text);
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

TXmlElement TxpObjModelEx::NewDocument(std::string_view rootName) {
  ReleaseLists();
  if (doc_) xmlFreeDoc(doc_);
  doc_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  // Names are kept once in the document's dictionary, as a parsed one has them.
  doc_->dict = xmlDictCreate();
  xmlNode* root = xmlNewDocNode(doc_, nullptr, X(ToUtf8(rootName)), nullptr);
  xmlDocSetRootElement(doc_, root);
  return TXmlElement(root);
}

TXmlElement TxpObjModelEx::DocumentElement() const {
  return TXmlElement(doc_ ? xmlDocGetRootElement(doc_) : nullptr);
}

const TXmlNodeList& TxpObjModelEx::Keep(TXmlNodeList list) {
  return *lists_.emplace_back(std::make_unique<TXmlNodeList>(std::move(list)));
}

const TXmlNodeList& TxpObjModelEx::ElementsByTagName(TXmlElement element, std::string_view tagName) {
  TXmlNodeList found;
  if (element) {
    const std::string tag = ToUtf8(tagName);
    for (xmlNode* child = element.Node()->children; child; child = child->next)
      if (IsElement(child) && TagMatches(child, tag)) found.emplace_back(child);
  }
  return Keep(std::move(found));
}

TXmlElement TxpObjModelEx::FirstElementByTagName(TXmlElement element, std::string_view tagName) {
  const TXmlNodeList& found = ElementsByTagName(element, tagName);
  return found.empty() ? TXmlElement() : found.front();
}

const TXmlNodeList& TxpObjModelEx::ChildNodesOf(TXmlElement element, std::string_view tagName) {
  const TXmlElement first = FirstElementByTagName(element, tagName);
  if (first) {
    const TXmlNodeList& children = ElementsByTagName(first, "*");
    if (!children.empty()) return children;
  }
  if (!empty_) empty_ = std::make_unique<TXmlNodeList>();
  return *empty_;
}

void TxpObjModelEx::ReleaseLists() { lists_.clear(); }

}  // namespace kuv::MDModel
