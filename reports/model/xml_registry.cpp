/*
 * Turns registry calls into reads and edits of one XML element. The value and stream operations
 * reach the document through First, which follows the maker links, so a chain of registries shares
 * one document and a load through one is seen by the others. Key, user and group names stay in
 * each object and do not enter the document.
 */
#include "reports/model/xml_registry.h"

#include "platform/core/exception.h"
#include "platform/core/stream_rest.h"
#include "platform/graphics/graphic.h"
#include "server/common/objects/istream_stream_adapter.h"

namespace kuv::Reports {

namespace {

// Detach gives up the local reference without releasing it, so the caller owns the string and must
// release it.
void HandOut(IString** out, const std::string& text) { *out = StrToIString(text).Detach(); }

const char* TextOf(const char* text) { return text ? text : ""; }

}  // namespace

TXMLRegistry::TXMLRegistry(IntfPtr<IInterface> application)
    : document_(std::make_unique<MDModel::TxpObjModelEx>()), application_(std::move(application)) {
  document_->NewDocument("root").AppendElement("XMLRegistry");
}

// document_ stays null here; the counted reference in maker_ keeps the chain up to the first
// registry alive.
TXMLRegistry::TXMLRegistry(IntfPtr<IInterface> application, TXMLRegistry* maker)
    : maker_(maker), application_(std::move(application)) {}

TXMLRegistry& TXMLRegistry::First() { return maker_ ? maker_->First() : *this; }

MDModel::TxpObjModelEx& TXMLRegistry::Document() { return *First().document_; }

MDModel::TXmlElement TXMLRegistry::RegistryElement() {
  // Looked up anew on each call, since a load replaces the whole document. The element's name is
  // not checked: the first child element counts, whatever it is called.
  const MDModel::TXmlElement element = Document().DocumentElement().FirstChildElement();
  if (!element) throw EInvalidCast();
  return element;
}

void TXMLRegistry::OpenKey(int32_t, const char* key) { key_ = TextOf(key); }

void TXMLRegistry::ClearValues() {
  const MDModel::TXmlElement element = RegistryElement();
  element.RemoveAttributes();
  element.RemoveChildren();
}

void TXMLRegistry::SetData(IString* value) { RegistryElement().AppendCData(IStringToStr(value)); }

void TXMLRegistry::GetData(IString** value) { HandOut(value, RegistryElement().LastCData()); }

void TXMLRegistry::WriteValue(const char* name, IString* value) {
  RegistryElement().SetAttribute(TextOf(name), IStringToStr(value));
}

void TXMLRegistry::ReadValue(const char* name, IString** value) {
  HandOut(value, RegistryElement().Attribute(TextOf(name)));
}

bool TXMLRegistry::ValueExists(const char* name) { return RegistryElement().HasAttribute(TextOf(name)); }

void TXMLRegistry::GetKeyName(IString** value) { HandOut(value, key_); }
void TXMLRegistry::GetAppName(IString** value) { HandOut(value, {}); }
void TXMLRegistry::GetUser(IString** value) { HandOut(value, user_); }
void TXMLRegistry::GetGroup(IString** value) { HandOut(value, group_); }
void TXMLRegistry::GetVersion(IString** value) { HandOut(value, {}); }

void TXMLRegistry::SaveToStream(IStream* stream) {
  const std::string text = Document().SaveToString();
  IStreamAdapter(IntfPtr<IStream>(stream)).WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TXMLRegistry::LoadFromStream(IStream* stream) {
  IStreamAdapter in{IntfPtr<IStream>(stream)};
  // Parsed apart from the current document: if LoadMemory throws, the move below is not reached.
  auto parsed = std::make_unique<MDModel::TxpObjModelEx>();
  parsed->LoadMemory(ReadRestOfStream(in));
  First().document_ = std::move(parsed);
}

// The temporary copy takes a reference of its own for the caller, so application_ keeps the one it
// has.
void TXMLRegistry::GetRoot(IInterface** root) { *root = IntfPtr<IInterface>(application_).Detach(); }

void TXMLRegistry::CreateChild(IRegistry** child) {
  *child = IntfPtr<IRegistry>(new TXMLRegistry(application_, this)).Detach();
}

}  // namespace kuv::Reports
