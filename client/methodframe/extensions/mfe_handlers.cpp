/*
 * Builds a frame's handler list from extension modules and passes each notification on to the
 * handlers in load order. The loaders turn a transaction or an extension name into listed file
 * names through modules_, and LoadModule makes each module's object and asks it for a handler.
 * items_ and files_ are filled together but their indexes need not match, since a module without a
 * handler still has its file recorded. Notifications iterate items_ directly, so the list must not
 * change while one runs.
 */
#include "client/methodframe/extensions/mfe_handlers.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/objects/object_runtime.h"

namespace kuv {

// True means the module's object was made, not that a handler was added.
bool TMFEHandlers::LoadModule(const std::string& fileName, const std::string& transaction) {
  IntfPtr<IMFEExtension> extension = CreateCOMObjectAs<IMFEExtension>(modules_.PathOf(fileName), IMFEExtension::IID);
  if (!extension) return false;
  // Recorded before the handler is asked for, so JoinForTransaction does not try a module again
  // that had no handler for its transaction.
  files_.push_back(fileName);
  IntfPtr<IMFEHandler> handler;
  extension->CreateHandler(Cp1252ToUtf16(transaction), handler.Receive());
  if (handler) Add(std::move(handler));
  return true;
}

void TMFEHandlers::LoadForTransaction(const std::string& transaction) {
  Clear();
  std::vector<std::string> found;
  modules_.FindModules(ModuleNameOfTransaction(transaction), found);
  for (const std::string& file : found) LoadModule(file, transaction);
}

void TMFEHandlers::JoinForTransaction(const std::string& moduleTransaction, const std::string& transaction) {
  std::vector<std::string> found;
  modules_.FindModules(ModuleNameOfTransaction(moduleTransaction), found);
  for (const std::string& file : found)
    if (std::find(files_.begin(), files_.end(), file) == files_.end()) LoadModule(file, transaction);
}

void TMFEHandlers::LoadExtensions(const std::string& extensionList, const std::string& transaction) {
  size_t start = 0;
  // The "<=" gives an empty list one harmless pass with an empty name, which finds nothing. For
  // "x;y" start goes 0, 2, 4 and the loop ends, because min turns a missing ";" into the list's
  // size.
  while (start <= extensionList.size()) {
    const size_t end = std::min(extensionList.find(';', start), extensionList.size());
    std::vector<std::string> found;
    modules_.FindModules(TrimBlanks(std::string_view(extensionList).substr(start, end - start)), found);
    // A name that matches no file shows no box; only a file that was found and then fails does.
    for (const std::string& file : found) {
      if (!LoadModule(file, transaction))
        MessageBox(std::string("Extensão ( "_w) + file + std::string(" ) não pode ser carregada !"_w), "Error", MB_OK);
    }
    start = end + 1;
  }
}

void TMFEHandlers::HandleLookupButton(IMFEField* field) {
  for (const auto& handler : items_) {
    try {
      handler->HandleLookupButton(field);
    } catch (const std::exception& error) {
      // The first failure ends the loop, so later handlers do not see the button.
      throw Exception(error.what());
    }
  }
}

void TMFEHandlers::HandleFieldInfo(IMFEField* field) {
  for (const auto& handler : items_) handler->HandleFieldInfo(field);
}

void TMFEHandlers::HandleDataChange(IMFEField* field) {
  for (const auto& handler : items_) handler->HandleDataChange(field);
}

void TMFEHandlers::HandlePost(IMFEFields* fields) {
  for (const auto& handler : items_) handler->HandlePost(fields);
}

void TMFEHandlers::HandleFieldsLoaded(IMFEFields* fields) {
  for (const auto& handler : items_) handler->HandleFieldsLoaded(fields);
}

bool TMFEHandlers::AllowDelete(IMFEFields* fields) {
  bool allowed = true;
  // The handler stands left of "&&" so that it is called even after an earlier refusal; the other
  // way round, the first false would skip the rest. An empty list allows.
  for (const auto& handler : items_) allowed = handler->AllowDelete(fields) && allowed;
  return allowed;
}

bool TMFEHandlers::AllowEdit(IMFEFields* fields) {
  bool allowed = true;
  for (const auto& handler : items_) allowed = handler->AllowEdit(fields) && allowed;
  return allowed;
}

// Reaches only the handlers present now; one added later needs another call.
void TMFEHandlers::SetHost(IMethodFrameHost* host) {
  for (const auto& handler : items_) handler->SetHost(host);
}

}  // namespace kuv
