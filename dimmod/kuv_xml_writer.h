#pragma once
// Writes an XML document as text while its elements are made, with no tree
// behind it: the bytes are those TxpObjModelEx::SaveToString gives (not
// formatted) for the same calls, UTF-8 under "<?xml version="1.0"?>", every
// character beyond ASCII as a hexadecimal reference, an empty element as
// "<name/>", a repeated attribute keeping its first place.
//
// Elements are written in document order: attributes only while an element
// has no content yet, and an element closes when something is appended to
// one of its ancestors. Writing to a closed element raises.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/kuv_xml_dom.h"

namespace kuv::MDModel {

class TXmlTextWriter {
 public:
  explicit TXmlTextWriter(std::string_view rootName);
  TXmlTextWriter(const TXmlTextWriter&) = delete;
  TXmlTextWriter& operator=(const TXmlTextWriter&) = delete;

  TXmlElement Root() { return TXmlElement(this, 0); }
  // Closes every open element and hands out the document; the writer is
  // spent after.
  std::string Finish();

  // Through TXmlElement.
  void SetAttribute(uint64_t element, std::string_view name, std::string_view value);
  TXmlElement AppendElement(uint64_t parent, std::string_view name);
  void AppendText(uint64_t element, std::string_view text);

 private:
  struct TOpenElement {
    uint64_t Serial;
    std::string Name;  // UTF-8
    bool HasContent;
  };
  // Where an attribute of the start tag being written stands in the text.
  struct TAttributePlace {
    size_t Name, NameSize, Value, ValueSize;
  };

  // Closes the elements inside the open one numbered element and ends its
  // start tag; raises when it is closed.
  void OpenForContent(uint64_t element);
  void Open(std::string_view name);
  void CloseInnermost();
  void ReplaceValue(TAttributePlace& place, std::string_view value);

  std::vector<TOpenElement> open_;
  std::vector<TAttributePlace> attributes_;  // of the innermost element while its start tag is open
  uint64_t next_ = 0;
  std::string text_;
  std::string scratch_;
};

}  // namespace kuv::MDModel
