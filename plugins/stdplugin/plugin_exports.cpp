// The plug-in's three exports; everything else in the module stays hidden.
#include "plugins/stdplugin/message_handler.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/module_class.h"

#define KUV_EXPORT extern "C" __attribute__((visibility("default")))

// The module's own routines come back when it unloads (message_boxes.h).
KUV_EXPORT kuv::TMessageHandler DLLInstallMessageHandler(kuv::TMessageHandler handler) {
  return kuv::InstallMessageHandler(handler);
}

// Never raises: CreateRegisteredObject answers false and nil on any failure.
KUV_EXPORT bool DLLCreateObject(kuv::IInterface* context, kuv::TGUID classId, kuv::TGUID iid, void** obj) {
  return kuv::CreateRegisteredObject(kuv::ModuleFileName(), context, classId, iid, obj);
}

KUV_EXPORT bool DLLCanUnloadNow() { return true; }
