#pragma once
// A metadata document being read: the parsed document and the extension
// list of a file, taken from the object cache ("xml." + name and the given
// extension-list prefix + name) or read through the storage and parsed on
// the first read of the name in the process. Both entries stay locked for
// the reader until it is done; a failed read leaves them empty. A file that
// is already being read on this thread (an object inheriting from itself, a
// file extending itself) is refused instead of waiting for itself.
#include <functional>
#include <memory>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_names.h"
#include "platform/core/stream.h"

namespace kuv::MDModel {

class IMDOMetaStorage;

class TMetadataDocument {
 public:
  // storageName is what the storage reads; cacheName names the entries.
  // Raises "Erro carregando <cacheName>:<message>" when the storage or the
  // parser fails.
  TMetadataDocument(IMDOMetaStorage* storage, const std::string& storageName, const std::string& cacheName,
                    const std::string& extensionPrefix);
  // Frees the node lists the reader was given, then releases both entries.
  ~TMetadataDocument();
  TMetadataDocument(const TMetadataDocument&) = delete;
  TMetadataDocument& operator=(const TMetadataDocument&) = delete;

  TxpObjModelEx& Xml();
  const TStringList& Extensions();

 private:
  class THold;
  std::string cache_name_;
  std::unique_ptr<THold> document_;
  std::unique_ptr<THold> extensions_;
};

// Runs a storage or parse step, prefixing its failure with
// "Erro carregando " + fileName + ":".
void LoadingStep(const std::string& fileName, const std::function<void()>& step);

// The whole content of a stream, from its start.
std::string StreamBytes(TStream& stream);

}  // namespace kuv::MDModel
