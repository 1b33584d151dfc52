#pragma once
// TDataEditSP: the provider of the generic data-edit form. Its command list
// ("form key&list") names pointers, links, access keys and the data object;
// each becomes an item, and the data object's action methods become items
// through the key cache (key_cache_file.h), rebuilt from the interface
// library when the object is new to the cache or the library file's date
// differs from the cache's stamp. One provider serves a form key for the
// life of its factory, so the cache lives across requests; the file is
// written when the provider goes, if a list was added.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "plugins/stdplugin/ansi_text_less.h"
#include "plugins/stdplugin/basic_security_provider.h"
#include "plugins/stdplugin/data_edit_actions.h"
#include "plugins/stdplugin/key_cache_file.h"
#include "plugins/stdplugin/standard_links.h"

namespace kuv {

class TcmdGroup;
class TcmdListParser;
class TDataEditRequest;

inline const TGUID CLASS_DataEditSP{0x50C5FCA2, 0x9946, 0x11D4, {0x96, 0xC8, 0x00, 0xD0, 0x09, 0x51, 0x2E, 0x21}};

class TDataEditSP : public TBasicSecurityProvider {
 public:
  explicit TDataEditSP(IInterface* controller = nullptr);
  // Saves the key cache; a failure to write loses only the cache.
  ~TDataEditSP() override;

  void FillAccessList(ISPContext* context, const char* command, int32_t& counter, IString* caption,
                      const char* parentKey, IAccessList** list) override;

  // Writes the whole cache file when a list was added since it was read.
  void SaveKeyCache();

  // The key cache file; beside the loading program.
  std::string CacheFile;
  TStandardLinks Links = StandardLinks();

 private:
  void AddPointer(TDataEditRequest& request, const TcmdGroup& group);
  void AddLink(TDataEditRequest& request, const TcmdGroup& group);
  void AddAccessKey(TDataEditRequest& request, const TcmdGroup& group);
  void AddObject(TDataEditRequest& request, const TcmdGroup& group, const TcmdListParser& parser, IString* caption);
  // Rebuilds the list's items from the library (under the registry's lock).
  void Rebuild(TDataEditRequest& request, TKeyList& list, const std::string& libraryName, const std::string& method,
               const std::string& objectName, const std::string& view, const std::vector<TLinkGroup>& links,
               IString* caption);
  void AddWorkflowItem(TDataEditRequest& request, const std::string& libraryName, const std::string& method,
                       const TObjectActions& actions);
  // The list of the object, from the file on first use; a new fresh one
  // when the cache has none.
  TKeyList& GetKeyList(const std::string& objectName);
  void LoadKeyCache();
  // The library file's date against the stamp when the library changes;
  // a stale cache is deleted, in memory and on disk. Answers staleness.
  bool CheckStamp(const std::string& libraryName);
  const std::set<std::string>& WorkflowClasses();

  std::string library_name_;
  std::string library_file_;
  bool lists_loaded_ = false;
  std::map<std::string, TKeyList, TAnsiTextLess> lists_;
  int32_t stamp_ = 0;
  bool changed_ = false;
  std::optional<std::set<std::string>> workflow_classes_;
};

}  // namespace kuv
