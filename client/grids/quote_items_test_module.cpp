// Tests only: the extension module quillomar_orcamentos_Item.mfe of the
// sample's quote items: the first item may not be deleted, and the remark
// field gets its own caption.
#include <dlfcn.h>

#include <string>

#include "client/methodframe/extensions/mfe_interfaces.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// Answers the grid's questions about the quote items; the notifications it has no use for are
// empty because the interface asks for them.
class TQuoteItemsHandler : public TCOMObject, public IMFEHandler {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IMFEHandler)

  void HandleLookupButton(IMFEField*) override {}
  void HandleFieldInfo(IMFEField* field) override {
    // The name is compared exactly, capitals included.
    if (field->GetName() == u"OBS") field->SetCaption(u"Observa\u00E7\u00E3o do item");
  }
  void HandleDataChange(IMFEField*) override {}
  void HandlePost(IMFEFields*) override {}
  // Reads ITEM from the fields it is given and refuses the delete when the number is 1; 2 and
  // above may go.
  bool AllowDelete(IMFEFields* fields) override {
    IntfPtr<IMFEField> item;
    fields->GetItemByName(u"ITEM", item.Receive());
    return item->GetAsInteger() != 1;
  }
  bool AllowEdit(IMFEFields*) override { return true; }
  void HandleFieldsLoaded(IMFEFields*) override {}
  void SetHost(IMethodFrameHost*) override {}
};

class TQuoteItemsExtension : public TCOMObject, public IMFEExtension {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IMFEExtension)

  void CreateHandler(const std::u16string& transaction, IMFEHandler** handler) override {
    *handler = nullptr;
    // For another transaction the handler stays null, which tells the caller that there is none.
    if (transaction != u"quillomar.orcamentos.Item") return;
    *handler = NewCOMObject<TQuoteItemsHandler>();
    (*handler)->AddRef();
  }
};

// Finds the file that holds this function's own address, or an empty text when the loader cannot
// tell.
std::string ModulePath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&ModulePath), &info);
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

// The comma expression turns the registration into an initialiser, so it runs as the module is
// loaded.
const bool registered =
    (RegisterClassObject(IMFEExtension::IID, &COMClassOf<TQuoteItemsExtension>, ModulePath(), nullptr), true);

}  // namespace
}  // namespace kuv

// Looks the class up under the same path that the registration used; the two must agree.
extern "C" __attribute__((visibility("default"))) bool DLLCreateObject(kuv::IInterface* context, kuv::TGUID classId,
                                                                       kuv::TGUID iid, void** obj) {
  return kuv::CreateRegisteredObject(kuv::ModulePath(), context, classId, iid, obj);
}
