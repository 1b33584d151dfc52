#pragma once
// The metadata storage: where the universe's readers fetch universe,
// namespace, object and class files by name, and the headers (root element
// and its attributes) of the stored object files.
#include <memory>
#include <string>
#include <vector>

#include "dimmod/md_names.h"

namespace kuv {
class TStream;
}

namespace kuv::MDModel {

struct TMDOHeaderAttribute {
  std::string Name;
  std::string Value;
};

struct TMDOHeaderInfo {
  std::string Name;         // the file's name without extension
  std::string ElementName;  // its root element
  std::vector<TMDOHeaderAttribute> Attributes;
};

using TMDOHeaderInfoArray = std::vector<TMDOHeaderInfo>;

class IMDOMetaStorage {
 public:
  virtual ~IMDOMetaStorage() = default;
  // The stored file of that name (ignoring case) at position 0, or nullptr.
  // With extensions, the names of the stored files that begin with the
  // name without its extension followed by "!" are appended, each once.
  virtual std::unique_ptr<TStream> Read(const std::string& name, TStringList* extensions) = 0;
  // One header per stored object whose root element is one of
  // rootElementNames; objectNames empty means every object.
  virtual void ReadHeaders(const TStringList& objectNames, const TStringList& rootElementNames,
                           TMDOHeaderInfoArray& headers) = 0;
};

// A storage over one folder: base names only (a separator or ".." is
// refused), names compared ignoring case, headers read from the root
// element of each object (".mdo") and class (".mdc") file.
class TMDOFolderStorage : public IMDOMetaStorage {
 public:
  explicit TMDOFolderStorage(std::string folder) : Folder(std::move(folder)) {}
  std::unique_ptr<TStream> Read(const std::string& name, TStringList* extensions) override;
  void ReadHeaders(const TStringList& objectNames, const TStringList& rootElementNames,
                   TMDOHeaderInfoArray& headers) override;

  std::string Folder;

 private:
  // The folder's file names in name order.
  TStringList FileNames() const;
};

}  // namespace kuv::MDModel
