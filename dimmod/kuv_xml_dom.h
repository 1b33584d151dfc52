#pragma once
// The XML document model of the metadata readers and writers, over libxml2.
// Texts cross it as Windows-1252 (the system's 8-bit strings) and are UTF-8
// inside the parser. Element queries answer direct children only and hand
// out node lists that the model keeps until ReleaseLists. Documents are
// parsed without DTD loading, entity substitution or network access, and a
// document with a DOCTYPE is refused. An element may also stand for one that
// a TXmlTextWriter is writing (kuv_xml_writer.h): such an element is written
// only, and texts holding a control character XML cannot carry (below
// blank, except tab, line feed and carriage return) are refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace kuv::MDModel {

class TXmlTextWriter;

// One element of a document; a null element stands for "none".
class TXmlElement {
 public:
  TXmlElement() = default;
  explicit TXmlElement(_xmlNode* node) : node_(node) {}
  TXmlElement(TXmlTextWriter* writer, uint64_t serial) : writer_(writer), serial_(serial) {}
  explicit operator bool() const { return node_ != nullptr || writer_ != nullptr; }
  _xmlNode* Node() const { return node_; }

  // The tag name (with its prefix, if any).
  std::string Name() const;
  // The attribute's value; empty when absent. Raises when the value holds a
  // character Windows-1252 lacks.
  std::string Attribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const;
  // Integer attributes read absent (0 unless given) when absent or not numeric.
  int32_t IntAttribute(std::string_view name, int32_t absent = 0) const;
  // An integer attribute that must be one: 0 when absent; other text raises
  // EConvertError "'<text>' is not a valid integer value".
  int32_t StrictIntAttribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value) const;
  // Every attribute, in document order, as (name, value).
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  // A new child element appended at the end.
  TXmlElement AppendElement(std::string_view name) const;
  // Child elements one by one, in document order (none after the last).
  TXmlElement FirstChildElement() const;
  TXmlElement NextSiblingElement() const;
  // The name equals pattern; "*" matches every element and "prefix:*"
  // every element of that namespace prefix.
  bool NameMatches(std::string_view pattern) const;
  // Child nodes of any kind, text that is only blanks left out.
  int ContentNodeCount() const;
  // The text of the element's first child node that is text (comments
  // skipped); empty when its first such node is an element or it has none.
  std::string Text() const;
  // A text node appended at the end.
  void AppendText(std::string_view text) const;
  // A CDATA section appended at the end; text holding "]]>" is split into
  // sections there, as libxml2 writes it.
  void AppendCData(std::string_view text) const;
  // The CDATA sections that open the element's content (blank text and
  // comments before them skipped), joined: the text AppendCData was given.
  // Empty when the element has no content; none when its first content
  // node is something else.
  std::optional<std::string> LeadingCData() const;

 private:
  // The parsed or built element; raises for one being streamed.
  _xmlNode* Tree() const;

  _xmlNode* node_ = nullptr;
  // An element being streamed: its writer and its number there.
  TXmlTextWriter* writer_ = nullptr;
  uint64_t serial_ = 0;
};

using TXmlNodeList = std::vector<TXmlElement>;

class TxpObjModelEx {
 public:
  TxpObjModelEx();
  ~TxpObjModelEx();
  TxpObjModelEx(const TxpObjModelEx&) = delete;
  TxpObjModelEx& operator=(const TxpObjModelEx&) = delete;

  // Parses a document (any encoding its declaration names, UTF-8 without
  // one), replacing the current one. Raises with the parser's message.
  void LoadMemory(std::string_view bytes);
  // The document as UTF-8 text under "<?xml version="1.0"?>", indented
  // when FormattedOutput is set.
  std::string SaveToString() const;
  bool HasDocument() const { return doc_ != nullptr; }
  // Replaces the document with an empty one whose root element is named so.
  TXmlElement NewDocument(std::string_view rootName);
  TXmlElement DocumentElement() const;

  // The element's child elements with that tag name ("*" every one,
  // "prefix:*" every one of that namespace prefix), in document order.
  const TXmlNodeList& ElementsByTagName(TXmlElement element, std::string_view tagName);
  TXmlElement FirstElementByTagName(TXmlElement element, std::string_view tagName);
  // The child elements of the first such child; the shared empty list when
  // there is none. Comments and text between elements are not listed.
  const TXmlNodeList& ChildNodesOf(TXmlElement element, std::string_view tagName);
  // Frees every list handed out; lists returned before must not be used after.
  void ReleaseLists();

  bool FormattedOutput = false;

 private:
  const TXmlNodeList& Keep(TXmlNodeList list);

  _xmlDoc* doc_ = nullptr;
  std::vector<std::unique_ptr<TXmlNodeList>> lists_;
  std::unique_ptr<TXmlNodeList> empty_;
};

// UTF-8 to Windows-1252, raising on a character Windows-1252 lacks.
std::string XmlTextToCp1252(std::string_view utf8);

// Raises for a Windows-1252 byte that XML cannot carry, neither as itself nor
// as a character reference: the controls below blank other than tab, line
// feed and carriage return.
void RefuseXmlControlCharacter(unsigned char byte);

}  // namespace kuv::MDModel
