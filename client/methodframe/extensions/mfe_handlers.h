#pragma once
// The extension handlers of one method frame, in the order they were
// loaded, and the notifications the frame sends them. Handlers come from
// the ".mfe" modules found for the frame's transaction and from the
// extensions its customisation names; each module's object is made through
// the object runtime with the class id {C7F06EEE-9517-4166-907C-389A2AEEEDD5}
// and asked for a handler with the full transaction name.
#include <string>
#include <vector>

#include "client/methodframe/extensions/mfe_interfaces.h"
#include "client/methodframe/extensions/mfe_module_list.h"

namespace kuv {

class TMFEHandlers {
 public:
  explicit TMFEHandlers(TMFEModuleList& modules = TMFEModuleList::Process()) : modules_(modules) {}

  // Clears the list and loads the modules of the transaction's module name;
  // a module that cannot be made is skipped silently.
  void LoadForTransaction(const std::string& transaction);
  // Adds the handlers that the modules of moduleTransaction's module name
  // give for transaction, passing over module files already loaded; the
  // handlers present stay.
  void JoinForTransaction(const std::string& moduleTransaction, const std::string& transaction);
  // Adds the handlers of the modules found for each name of the
  // customisation's ";"-separated extension list (blanks around a name do not
  // count); a module that cannot be
  // made shows "Extensão ( <module> ) não pode ser carregada !" and the
  // others still load.
  void LoadExtensions(const std::string& extensionList, const std::string& transaction);
  void Add(IntfPtr<IMFEHandler> handler) { items_.push_back(std::move(handler)); }
  void Clear() {
    items_.clear();
    files_.clear();
  }
  const std::vector<IntfPtr<IMFEHandler>>& Items() const { return items_; }

  // Each handler in list order. A handler's failure in HandleLookupButton is
  // raised again as a plain Exception with its message; the others
  // propagate unchanged.
  void HandleLookupButton(IMFEField* field);
  void HandleFieldInfo(IMFEField* field);
  void HandleDataChange(IMFEField* field);
  void HandlePost(IMFEFields* fields);
  void HandleFieldsLoaded(IMFEFields* fields);
  // Every handler is asked; false when any refuses.
  bool AllowDelete(IMFEFields* fields);
  bool AllowEdit(IMFEFields* fields);
  void SetHost(IMethodFrameHost* host);

 private:
  // The module's handler for the transaction, or nil; false when the module
  // cannot be made.
  bool LoadModule(const std::string& fileName, const std::string& transaction);

  TMFEModuleList& modules_;
  std::vector<IntfPtr<IMFEHandler>> items_;
  std::vector<std::string> files_;  // the module files loaded, in order
};

}  // namespace kuv
