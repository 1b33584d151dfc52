#pragma once
// Writes an XML document as text while its elements are made, with no tree
// behind it: the bytes are those TxpObjModelEx::SaveToString gives (not
// formatted) for the same calls, UTF-8 under "<?xml version="1.0"?>", every
// character beyond ASCII as a hexadecimal reference, an empty element as
// "<name/>", a repeated attribute keeping its first place.
//
// Elements are written in document order: an element closes when something
// is appended to one of its ancestors, and writing to a closed element
// raises. An attribute set on an open element after its content still goes
// into its start tag, in the order set, as the tree would place it.
#include <cstddef>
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
  void AppendCData(uint64_t element, std::string_view text);

 private:
  // Where an attribute of an open element's start tag stands in the text.
  struct TAttributePlace {
    size_t Name, NameSize, Value, ValueSize;
  };
  struct TOpenElement {
    uint64_t Serial;
    std::string Name;  // UTF-8
    bool HasContent;
    size_t TagEnd;  // where its next attribute goes
    std::vector<TAttributePlace> Attributes;
  };

  TOpenElement& OpenElement(uint64_t element);
  // Closes the elements inside the open one numbered element and ends its
  // start tag; raises when it is closed.
  void OpenForContent(uint64_t element);
  void Open(std::string_view name);
  void CloseInnermost();
  // Puts bytes into the text at a place and moves every recorded place at
  // or after it.
  void Insert(size_t at, std::string_view bytes);
  void MovePlaces(size_t from, ptrdiff_t shift);
  void ReplaceValue(TAttributePlace& place, std::string_view value);

  std::vector<TOpenElement> open_;
  uint64_t next_ = 0;
  std::string text_;
  std::string scratch_;
};

}  // namespace kuv::MDModel
