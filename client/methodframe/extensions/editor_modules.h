#pragma once
// Editor modules: custom editors of kind-10 parameters. A parameter whose
// option text, upper-cased, has a line "LIBNAME=<name>" gets one custom
// editor item per module found for that name; the frame makes each
// module's object (class id {BBA6FCEE-7B3D-494C-9989-B04E24E0673D}) when
// it creates the editor, asynchronously through the main-thread queue when
// it loads lists asynchronously (its default), and hands it the field's
// reference and the document container's frame interface.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/methodframe/extensions/mfe_handlers.h"
#include "client/methodframe/extensions/mfe_interfaces.h"

namespace kuv {

class TKUVCustomSymbolDefs;
class TMainThreadQueue;
struct INotifier;

inline constexpr uint8_t kEditorModuleKind = 10;

// What the frame's custom editor item for a module holds (Extension true).
struct TEditorModuleItem {
  std::string FieldName;     // the parameter's name
  std::string Link;          // the module's file name in the apps folder
  bool CustomLookup = false; // the definition has a lookup
};

// The value of the line "LIBNAME=..." of the upper-cased option text;
// empty when there is none.
std::string EditorLibraryName(std::string_view options);

// The items of a method view's parameter definitions, in their order.
std::vector<TEditorModuleItem> EditorModuleItems(const TKUVCustomSymbolDefs& params, TMFEModuleList& modules);

using TEditorModuleCreated = std::function<void(IntfPtr<IMFEEditorModule> module)>;

// Makes the module's object and calls created with it (nil when the module
// cannot be made): later on the queue's thread when async, else at once.
void CreateEditorModule(const std::string& modulePath, bool async, TMainThreadQueue& queue,
                        TEditorModuleCreated created);

// The object arrived: asks it for the editor of the field's reference in
// the container's frame; a handler answering IMFEHandler joins the frame's
// handlers, and the container's notifier hears that the load finished with
// the handler.
void AttachEditorModule(IMFEEditorModule& module, const std::string& reference, IInterface* frame,
                        INotifier* notifier, TMFEHandlers& handlers);

}  // namespace kuv
