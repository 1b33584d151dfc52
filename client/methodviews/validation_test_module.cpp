// Tests only: the validation module vlibteste.so. Its functions:
//   aceita    accepts every value
//   recusa    refuses with "recusado: " + the field's name, size and type + " " + the arguments
//   silencio  refuses with an empty text
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "client/methodviews/validation_module.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

class TTestValidation : public TCOMObject, public IValidationModule {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IValidationModule)

  bool Validate(const char* functionName, const TValidationFieldInfo* field, IString** errorText,
                const char* arguments) override {
    const std::string function = functionName;
    if (function == "aceita") return true;
    if (function == "recusa") {
      std::string text = "recusado: " + std::string(field->Name) + "/" + std::to_string(field->Size) + "/" +
                         field->TypeLetter + " " + arguments;
      *errorText = new TString(text);
      (*errorText)->AddRef();
    }
    return false;
  }
};

std::string ValidationModulePath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&ValidationModulePath), &info);
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

const bool registered =
    (RegisterClassObject(CLSID_ValidationModule, &COMClassOf<TTestValidation>, ValidationModulePath(), nullptr), true);

}  // namespace
}  // namespace kuv

extern "C" __attribute__((visibility("default"))) bool DLLCreateObject(kuv::IInterface* context, kuv::TGUID classId,
                                                                       kuv::TGUID iid, void** obj) {
  return kuv::CreateRegisteredObject(kuv::ValidationModulePath(), context, classId, iid, obj);
}
