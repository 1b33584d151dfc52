#pragma once
// The metadata storage of a universe bound to the server: every operation is
// a call of the system library's metadata methods, in process or remote.
// Files fetched once stay in the storage's cache, so the loaders' repeated
// reads and their collection of extension files cost no further call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dimmod/md_meta_storage.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::MDModel {

// Keeps the recordset alive until the blob stream over it is freed: the
// holder is the first base, so it goes last.
struct TMetaStreamRecordsetHolder {
  std::unique_ptr<TkuvRecordset> Recordset;
};

// A file's bytes read straight from the blob of a call result, no copy.
class TMetaStream : private TMetaStreamRecordsetHolder, public TkuvStream {
 public:
  // Over the field of the recordset's current record; owns the recordset.
  TMetaStream(std::unique_ptr<TkuvRecordset> recordset, const std::string& fieldName);
};

class TMDOMetaStorage : public IMDOMetaStorage {
 public:
  struct TCachedFile {
    std::string Name;  // with its extension
    std::string Data;
  };

  TMDOMetaStorage() : Cache(std::vector<TCachedFile>{}) {}

  std::unique_ptr<TStream> Read(const std::string& name, TStringList* extensions) override;
  void ReadHeaders(const TStringList& objectNames, const TStringList& rootElementNames,
                   TMDOHeaderInfoArray& headers) override;
  // The extension files of a universe; always asks the server the library runs in.
  std::vector<std::string> ListExtensions(const std::string& name);
  // One call for every named file and its extensions: the answer replaces
  // the cache; a failed call leaves no cache at all.
  void Prefetch(const std::vector<std::string>& names);
  // The whole content, whatever its position; the cache then holds the new
  // bytes, so a later Read does not hand out stale content.
  void Write(const std::string& name, TStream& content);

  std::string Server;  // empty: the server the library runs in
  std::optional<std::vector<TCachedFile>> Cache;

 private:
  std::unique_ptr<TStream> ReadCached(const std::string& name, TStringList* extensions) const;
  std::unique_ptr<TStream> ReadFromServer(const std::string& name, TStringList* extensions);
};

// The header text's lines "name=value" as attributes; a line without "="
// is skipped, the value keeps any further "=".
std::vector<TMDOHeaderAttribute> ParseHeaderAttributes(std::string_view text);

}  // namespace kuv::MDModel
