/*
 * Reads and writes an HTML template document as XML and keeps the editor's text and the parsed
 * macros in step. Loading goes from stream to bytes to XML, loads the universe the document names,
 * then hands the text to SetText, which fills the editor, parses the macros and raises the change
 * event. Saving rebuilds the XML from the editor's text, the conditions and the measures. A drop
 * inserts a macro at the caret and parses again.
 */
#include "reports/rendering/template/md_html_layout.h"

#include "dimmod/kuv_md_universe.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";

// The document says "iso-8859-1" but its bytes are the system's 8-bit text
// (a euro sign is 0x80): the parser is told so, and every byte reads back
// as the character it was written from.
std::string AsWindows1252(const std::string& bytes) {
  // Bytes without an XML declaration at the very start, or with one that is not closed, go to the
  // parser as they are.
  if (bytes.rfind("<?xml", 0) != 0) return bytes;
  const size_t end = bytes.find("?>");
  if (end == std::string::npos) return bytes;
  static const char* const kLatin1Names[] = {"iso-8859-1", "iso8859-1", "latin1", "iso_8859-1"};
  for (const char* name : kLatin1Names) {
    for (const char quote : {'"', '\''}) {
      // The quotes are part of the search, so only the whole value matches: "iso-8859-15" is left
      // alone although it begins with a listed name.
      const std::string value = std::string(1, quote) + name + quote;
      // The position found in the lower-cased copy is used on the original bytes, so lower-casing
      // must keep the length.
      const std::string head = AnsiLowerCase(bytes.substr(0, end));
      const size_t at = head.find(value);
      if (at != std::string::npos)
        return bytes.substr(0, at) + quote + "windows-1252" + quote + bytes.substr(at + value.size());
    }
  }
  return bytes;
}

TXmlElement ChildOf(TXmlElement root, std::string_view name) { return FindChildElement(root, name); }



}  // namespace

TMDHtmlLayout::TMDHtmlLayout() = default;

TMDHtmlLayout::~TMDHtmlLayout() { Destroying(); }

std::string TMDHtmlLayout::UniverseFileName() const {
  if (!universe_) return {};
  // Stored names may use either folder separator.
  const std::string& name = universe_->FileName;
  // "mdmeta/vendas.mdu" gives "vendas.mdu"; a name without a separator is returned whole.
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void TMDHtmlLayout::SetUniverse(MDModel::TMDUniverse* universe) {
  // Passing the document's own universe again keeps it alive; any other pointer, null included,
  // frees it, and universe_ is replaced right after so it does not dangle.
  if (universe != ownUniverse_.get()) ownUniverse_.reset();
  universe_ = universe;
}

void TMDHtmlLayout::SetText(const std::string& text) {
  editor_.SetText(text);
  parser_.Parse(text);
  if (OnChange) OnChange(*this);
}

void TMDHtmlLayout::LoadFromStream(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.GetSize() - stream.Position()), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromBytes(bytes);
}

void TMDHtmlLayout::LoadFromBytes(const std::string& bytes) {
  MDModel::TxpObjModelEx xml;
  LoadDefinition(xml, AsWindows1252(bytes));
  const TXmlElement root = xml.DocumentElement();
  if (const TXmlElement element = ChildOf(root, "template")) {
    // A universe that was set from outside is kept and loaded with the named file; the document
    // makes its own only when it has none.
    if (!universe_) {
      ownUniverse_ = std::make_unique<MDModel::TkuvMDUniverse>();
      universe_ = ownUniverse_.get();
    }
    universe_->LoadFromFile(element.Attribute("universe"));
    SetText(element.Text());
  }
  // Without this element the conditions already held stay as they are; the same goes for the
  // measures below, whereas an empty measures element clears their list.
  if (const TXmlElement element = ChildOf(root, "conditions")) ReadConditions(conditions_, element);
  if (const TXmlElement element = ChildOf(root, "measures")) {
    measures_.clear();
    for (TXmlElement m = element.FirstChildElement(); m; m = m.NextSiblingElement())
      measures_.push_back({m.Attribute("name"), m.Attribute("caption"), m.Attribute("expression")});
  }
}

std::string TMDHtmlLayout::SaveToBytes() {
  MDModel::TxpObjModelEx xml;
  xml.FormattedOutput = true;
  const TXmlElement root = xml.NewDocument("root");
  const TXmlElement element = root.AppendElement("template");
  element.SetAttribute("universe", UniverseFileName());
  element.AppendText(GetText());
  WriteConditions(conditions_, root.AppendElement("conditions"));
  const TXmlElement measures = root.AppendElement("measures");
  for (const TMeasure& m : measures_) {
    const TXmlElement item = measures.AppendElement("measure");
    item.SetAttribute("name", m.Name);
    item.SetAttribute("caption", m.Caption);
    item.SetAttribute("expression", m.Expression);
  }
  const std::string utf8 = xml.SaveToString();
  const size_t body = utf8.find("?>");
  // The serializer's own declaration and the line break after it are cut off, because kDeclaration
  // brings both.
  size_t from = body == std::string::npos ? 0 : body + 2;
  if (from < utf8.size() && utf8[from] == '\n') ++from;
  // The bytes are code page 1252 under an "iso-8859-1" label; AsWindows1252 corrects the label on
  // loading, so a 0x80 byte survives the round trip.
  return std::string(kDeclaration) + MDModel::XmlTextToCp1252(std::string_view(utf8).substr(from));
}

void TMDHtmlLayout::SaveToStream(TStream& stream) {
  const std::string bytes = SaveToBytes();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TMDHtmlLayout::MoveCaret(int32_t x, int32_t y) {
  const TPoint at = ScreenToClient(TPoint{x, y});
  editor_.MoveCaretTo(at.X, at.Y);
}

void TMDHtmlLayout::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  IntfPtr<IMDPageItemInfo> info;
  // A leaving drag is refused whatever it carries, which also hides the caret on the next line.
  accept = state != TDragState::dsDragLeave && HasDataItemDragInfo(source, info, true);
  editor_.CaretVisible = accept;
  if (accept) MoveCaret(x, y);
}

void TMDHtmlLayout::DragDrop(IInterface* source, int32_t x, int32_t y) {
  IntfPtr<IMDPageItemInfo> info;
  if (!HasDataItemDragInfo(source, info, true)) return;
  const std::string name = info->GetDragInfo(0)->GetName();
  MoveCaret(x, y);
  editor_.InsertAtCaret("{$" + name + "}");
  // The insert does not go through SetText, so the macros are parsed again here to include the
  // dropped one.
  parser_.Parse(editor_.Text());
  info->EndDrag(name, false);
  editor_.Focused = true;
}

}  // namespace kuv::Reports
