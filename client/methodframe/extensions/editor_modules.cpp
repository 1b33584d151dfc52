/*
 * Finds the editor modules named in the option text of parameters and connects their objects to a
 * frame. EditorModuleItems turns definitions into items, CreateEditorModule makes the object of
 * one module, and AttachEditorModule asks that object for its editor and passes the handler on.
 * Nothing is stored here: the module list, queue and handlers all come from the caller.
 */
#include "client/methodframe/extensions/editor_modules.h"

#include "client/ui/document_interfaces.h"
#include "platform/os/main_thread_queue.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "server/common/defs/custom_symbol_defs.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/objects/object_runtime.h"

namespace kuv {

std::string EditorLibraryName(std::string_view options) {
  static constexpr std::string_view kName = "LIBNAME=";
  for (const std::string& line : SplitLines(AnsiUpperCase(options))) {
    // The name must start the line, so " LIBNAME=x" and "LIBNAMES=x" give nothing. The first
    // matching line wins.
    if (line.compare(0, kName.size(), kName) == 0) return line.substr(kName.size());
  }
  return {};
}

std::vector<TEditorModuleItem> EditorModuleItems(const TKUVCustomSymbolDefs& params, TMFEModuleList& modules) {
  std::vector<TEditorModuleItem> items;
  for (int i = 0; i < params.Count(); ++i) {
    const TKUVSymbolDef& def = params.GetItem(i);
    if (def.EditorKind != kEditorModuleKind) continue;
    std::vector<std::string> found;
    modules.FindModules(EditorLibraryName(def.AuxText), found);
    // Two modules for one name give two items with the same FieldName, told apart by Link.
    for (std::string& link : found) items.push_back({def.Name(), std::move(link), !def.LookupSource.empty()});
  }
  return items;
}

void CreateEditorModule(const std::string& modulePath, bool async, TMainThreadQueue& queue,
                        TEditorModuleCreated created) {
  if (!async) {
    created(CreateCOMObjectAs<IMFEEditorModule>(modulePath, IMFEEditorModule::IID));
    return;
  }
  CreateCOMObjectAsync(modulePath, IMFEEditorModule::IID, IMFEEditorModule::IID, queue,
                       [created = std::move(created)](const std::string&, IntfPtr<IInterface> object) {
                         created(Supports<IMFEEditorModule>(object.get()));
                       });
}

void AttachEditorModule(IMFEEditorModule& module, const std::string& reference, IInterface* frame,
                        INotifier* notifier, TMFEHandlers& handlers) {
  IntfPtr<IInterface> handler;
  module.CreateEditor(Cp1252ToUtf16(reference), frame, handler.Receive());
  // The notifier comes after this step, so a listener finds the handler already joined. It is also
  // told of an object that does not answer IMFEHandler.
  if (IntfPtr<IMFEHandler> extension = Supports<IMFEHandler>(handler.get())) handlers.Add(extension);
  if (notifier) notifier->Loaded(handler.get());
}

}  // namespace kuv
