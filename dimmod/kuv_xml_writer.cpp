#include "dimmod/kuv_xml_writer.h"

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

constexpr size_t kInitialCapacity = size_t{2} << 20;

// The Unicode code point of a Windows-1252 byte; the five unassigned bytes
// stand for the C1 controls of their number, as the text conversion has them.
char32_t CodePoint(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t high = cp1252_detail::kHigh[byte - 0x80];
  return high ? high : byte;
}

void AppendCharacterReference(std::string& out, char32_t codePoint) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[codePoint & 15];
    codePoint >>= 4;
  } while (codePoint);
  out += "&#x";
  while (count) out += digits[--count];
  out += ';';
}

// What an ASCII byte becomes in an attribute value or in text; empty when
// it stands as itself. The forms are libxml2's, so both writers agree.
std::string_view EscapeOf(unsigned char byte, bool attribute) {
  switch (byte) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return attribute ? "&quot;" : "";
    case '\t': return attribute ? "&#9;" : "";
    case '\n': return attribute ? "&#10;" : "";
    case '\r': return attribute ? "&#13;" : "&#xD;";
    default: RefuseXmlControlCharacter(byte); return {};
  }
}

bool StandsAsItself(unsigned char byte) {
  return byte >= 0x20 && byte < 0x80 && byte != '<' && byte != '>' && byte != '&' && byte != '"';
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  size_t run = 0;  // where the bytes not yet copied as they are start
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (StandsAsItself(byte)) continue;
    const std::string_view escape = byte < 0x80 ? EscapeOf(byte, attribute) : std::string_view();
    if (byte < 0x80 && escape.empty()) continue;
    out.append(text, run, i - run);
    if (byte >= 0x80)
      AppendCharacterReference(out, CodePoint(byte));
    else
      out += escape;
    run = i + 1;
  }
  out.append(text, run);
}

// Names are written as they are, in UTF-8.
std::string Utf8Name(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return Cp1252ToUtf8(name);
  return std::string(name);
}

}  // namespace

TXmlTextWriter::TXmlTextWriter(std::string_view rootName) {
  // Room for a large report at once: growing the text step by step copied
  // it into fresh pages again and again, most of a save's time; capacity
  // that is never written costs no memory.
  text_.reserve(kInitialCapacity);
  text_ = "<?xml version=\"1.0\"?>\n";
  Open(rootName);
}

std::string TXmlTextWriter::Finish() {
  while (!open_.empty()) CloseInnermost();
  text_ += '\n';
  return std::move(text_);
}

void TXmlTextWriter::SetAttribute(uint64_t element, std::string_view name, std::string_view value) {
  TOpenElement& open = OpenElement(element);
  const std::string utf8Name = Utf8Name(name);
  for (TAttributePlace& place : open.Attributes)
    if (text_.compare(place.Name, place.NameSize, utf8Name) == 0) return ReplaceValue(place, value);
  scratch_ = ' ' + utf8Name + "=\"";
  const size_t valueOffset = scratch_.size();
  AppendEscaped(scratch_, value, true);
  scratch_ += '"';
  const size_t at = open.TagEnd;
  if (at == text_.size()) {  // the start tag being written: nothing lies after it
    text_ += scratch_;
    open.TagEnd = text_.size();
  } else {
    Insert(at, scratch_);
  }
  open.Attributes.push_back({at + 1, utf8Name.size(), at + valueOffset, scratch_.size() - valueOffset - 1});
}

TXmlElement TXmlTextWriter::AppendElement(uint64_t parent, std::string_view name) {
  OpenForContent(parent);
  Open(name);
  return TXmlElement(this, open_.back().Serial);
}

void TXmlTextWriter::AppendText(uint64_t element, std::string_view text) {
  OpenForContent(element);
  AppendEscaped(text_, text, false);
}

// libxml2's form: a "]]>" inside ends one section after its "]]" and starts
// the next with its ">".
void TXmlTextWriter::AppendCData(uint64_t element, std::string_view text) {
  for (char c : text) RefuseXmlControlCharacter(static_cast<unsigned char>(c));
  OpenForContent(element);
  const std::string utf8 = Cp1252ToUtf8(text);
  std::string_view rest = utf8;
  if (rest.empty()) text_ += "<![CDATA[]]>";
  for (size_t end; !rest.empty(); rest.remove_prefix(end)) {
    const size_t split = rest.find("]]>");
    end = split == std::string_view::npos ? rest.size() : split + 2;
    text_ += "<![CDATA[";
    text_ += rest.substr(0, end);
    text_ += "]]>";
  }
}

TXmlTextWriter::TOpenElement& TXmlTextWriter::OpenElement(uint64_t element) {
  for (auto open = open_.rbegin(); open != open_.rend(); ++open)  // mostly the innermost
    if (open->Serial == element) return *open;
  throw Exception("XML element written after it was closed");
}

void TXmlTextWriter::OpenForContent(uint64_t element) {
  OpenElement(element);
  while (open_.back().Serial != element) CloseInnermost();
  TOpenElement& open = open_.back();
  if (open.HasContent) return;
  open.TagEnd = text_.size();
  text_ += '>';
  open.HasContent = true;
}

void TXmlTextWriter::Open(std::string_view name) {
  open_.push_back({next_++, Utf8Name(name), false, 0, {}});
  text_ += '<';
  text_ += open_.back().Name;
  open_.back().TagEnd = text_.size();
}

void TXmlTextWriter::CloseInnermost() {
  const TOpenElement& open = open_.back();
  if (open.HasContent) {
    text_ += "</";
    text_ += open.Name;
    text_ += '>';
  } else {
    text_ += "/>";
  }
  open_.pop_back();
}

void TXmlTextWriter::Insert(size_t at, std::string_view bytes) {
  text_.insert(at, bytes);
  MovePlaces(at, static_cast<ptrdiff_t>(bytes.size()));
}

void TXmlTextWriter::MovePlaces(size_t from, ptrdiff_t shift) {
  for (TOpenElement& open : open_) {
    if (open.TagEnd >= from) open.TagEnd += shift;
    for (TAttributePlace& place : open.Attributes)
      if (place.Name >= from) {
        place.Name += shift;
        place.Value += shift;
      }
  }
}

// The later value takes the earlier one's place, as the tree's attribute does.
void TXmlTextWriter::ReplaceValue(TAttributePlace& place, std::string_view value) {
  std::string escaped;
  AppendEscaped(escaped, value, true);
  const size_t oldEnd = place.Value + place.ValueSize;
  text_.replace(place.Value, place.ValueSize, escaped);
  MovePlaces(oldEnd, static_cast<ptrdiff_t>(escaped.size()) - static_cast<ptrdiff_t>(place.ValueSize));
  place.ValueSize = escaped.size();
}

}  // namespace kuv::MDModel
