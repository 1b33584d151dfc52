#pragma once
// TXMLRegistry: the settings registry kept in an XML document instead of
// the server's store; a report document keeps its prompt settings in one.
// The document is a root element "root" holding the registry element
// "XMLRegistry": each value is an attribute of it, the text its CDATA
// children. Keys and levels are remembered only: every key shares the one
// set of values (the level is not kept either). A registry made by CreateChild works on the document of
// the registry that made it (following makers to the first), for its
// values and its stream operations alike.
#include <cstdint>
#include <memory>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/interface.h"
#include "server/common/objects/registry.h"

namespace kuv::Reports {

class TXMLRegistry : public TInterfacedObject, public IRegistry {
 public:
  // The application is what GetRoot answers; none is fine.
  explicit TXMLRegistry(IntfPtr<IInterface> application = {});
  KUV_INTERFACED(TXMLRegistry, IRegistry)

  void OpenKey(int32_t level, const char* key) override;
  void ClearValues() override;
  // Appends a CDATA section holding the text.
  void SetData(IString* value) override;
  // The last CDATA section's text.
  void GetData(IString** value) override;
  void WriteValue(const char* name, IString* value) override;
  void ReadValue(const char* name, IString** value) override;
  bool ValueExists(const char* name) override;
  void CloseKey(bool) override {}
  void GetKeyName(IString** value) override;
  void GetAppName(IString** value) override;
  void GetUser(IString** value) override;
  void GetGroup(IString** value) override;
  // The document as libxml2 writes it.
  void SaveToStream(IStream* stream) override;
  // Replaces the document by the one parsed from the rest of the stream;
  // a text that does not parse leaves the document as it was.
  void LoadFromStream(IStream* stream) override;
  void SetUser(const char* name) override { user_ = name ? name : ""; }
  void SetGroup(const char* name) override { group_ = name ? name : ""; }
  void GetRoot(IInterface** root) override;
  void CreateChild(IRegistry** child) override;
  void GetVersion(IString** value) override;

  // The shared document and its registry element (the root's first child
  // element; "Invalid class typecast" when the root has none).
  MDModel::TxpObjModelEx& Document();
  MDModel::TXmlElement RegistryElement();

 private:
  TXMLRegistry(IntfPtr<IInterface> application, TXMLRegistry* maker);

  std::unique_ptr<MDModel::TxpObjModelEx> document_;  // none for a registry made by another
  IntfPtr<TXMLRegistry> maker_;
  IntfPtr<IInterface> application_;
  std::string key_;
  std::string user_;
  std::string group_;
};

}  // namespace kuv::Reports
