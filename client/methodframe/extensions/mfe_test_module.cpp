// Tests only: the extension module quillomar_clientes_teste.mfe (see
// mfe_test_module.h). The module's calls are kept per loaded copy.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "client/methodframe/extensions/mfe_interfaces.h"
#include "client/methodframe/extensions/mfe_test_module.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// One log for all objects of this loaded copy. A test holding only a handler can therefore read
// the "CreateHandler" line that the extension wrote before the handler existed.
std::u16string& CallLog() {
  static std::u16string log;
  return log;
}

void Record(const std::u16string& line) { CallLog() += line + u"\n"; }

std::u16string Number(int32_t n) {
  // Digits and the minus sign are ASCII, so widening char by char gives correct UTF-16.
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Modules see failures as std::exception; this one is the module's own.
class EModuleFailure : public std::exception {
 public:
  // The message is in the 8-bit code page, where E3 is "ã". The escape ends at the "o" because
  // that is not a hexadecimal digit.
  const char* what() const noexcept override { return "bot\xE3o recusado"; }
};

class TTestHandler : public TCOMObject, public IMFEHandler, public IMFETestLog {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IMFEHandler, IMFETestLog)

  void HandleLookupButton(IMFEField* field) override {
    const std::u16string name = field->GetFieldName();
    // Recorded before the throw, so the log shows the call even when it fails.
    Record(u"LookupButton " + name);
    if (name == u"ERRO") throw EModuleFailure();
  }
  void HandleFieldInfo(IMFEField* field) override {
    const std::u16string name = field->GetName();
    Record(u"FieldInfo " + name);
    if (name == u"UF") field->SetVisible(false);
    if (name == u"NOME") field->SetCaption(u"Nome do cliente");
  }
  void HandleDataChange(IMFEField* field) override {
    const std::u16string name = field->GetFieldName();
    Record(u"DataChange " + name);
    field->SetVisible(false);
    if (name == u"CIDADE") {
      std::u16string value = field->GetAsString();
      for (char16_t& c : value) {
        // Only the 26 ASCII letters change, 32 being the distance between the cases ("a" 97 to "A"
        // 65); accented letters stay as they are.
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      }
      field->SetAsString(value);
    }
  }
  void HandlePost(IMFEFields* fields) override { Record(u"Post " + Number(fields->Count())); }
  // Record returns nothing, so the comma operator supplies the answer, true.
  bool AllowDelete(IMFEFields*) override { return Record(u"AllowDelete"), true; }
  bool AllowEdit(IMFEFields*) override { return Record(u"AllowEdit"), true; }
  void SetHost(IMethodFrameHost*) override { Record(u"SetHost"); }
  void HandleFieldsLoaded(IMFEFields* fields) override {
    std::u16string line = u"FieldsLoaded " + Number(fields->Count());
    // Asks for a field that should not exist, to show that a failure raised by the host can be
    // caught inside the module. Its message joins the same log line; if nothing is thrown, the
    // line ends after the count.
    try {
      IntfPtr<IMFEField> missing;
      fields->GetItemByName(u"NAOEXISTE", missing.Receive());
    } catch (const std::exception& error) {
      std::string message = error.what();
      line += u" " + std::u16string(message.begin(), message.end());
    }
    Record(line);
  }

  std::u16string Calls() override { return CallLog(); }
  void ClearCalls() override { CallLog().clear(); }
};

class TTestExtension : public TCOMObject, public IMFEExtension, public IMFETestLog {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IMFEExtension, IMFETestLog)

  void CreateHandler(const std::u16string& transaction, IMFEHandler** handler) override {
    // The handler made next gets an AddRef, which is the reference handed over to the caller.
    Record(u"CreateHandler " + transaction);
    *handler = NewCOMObject<TTestHandler>();
    (*handler)->AddRef();
  }
  std::u16string Calls() override { return CallLog(); }
  void ClearCalls() override { CallLog().clear(); }
};

class TTestEditorModule : public TCOMObject, public IMFEEditorModule, public IMFETestLog {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, IMFEEditorModule, IMFETestLog)

  void CreateEditor(const std::u16string& reference, IInterface* frame, IInterface** handler) override {
    Record(u"CreateEditor " + reference + (frame ? u" in a frame" : u" without a frame"));
    // Held as IMFEHandler first: TTestHandler has more than one IInterface base, so converting it
    // straight to IInterface would be ambiguous.
    IMFEHandler* made = NewCOMObject<TTestHandler>();
    made->AddRef();
    *handler = made;
  }
  std::u16string Calls() override { return CallLog(); }
  void ClearCalls() override { CallLog().clear(); }
};

// Asks the dynamic loader which file holds this very function, so a copy under another name
// reports its own path. info starts zeroed, so a failed lookup leaves dli_fname null and gives an
// empty path.
std::string TestModulePath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&TestModulePath), &info);
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

// Initialising this constant runs both registrations while the library loads, before
// DLLCreateObject can be called. The comma expression's last operand, true, is the value kept.
const bool registered =
    (RegisterClassObject(IMFEExtension::IID, &COMClassOf<TTestExtension>, TestModulePath(), nullptr),
     RegisterClassObject(IMFEEditorModule::IID, &COMClassOf<TTestEditorModule>, TestModulePath(), nullptr), true);

}  // namespace
}  // namespace kuv

// The entry point for making this module's objects. C linkage keeps the symbol's name unmangled
// and default visibility exports it, so that it can be looked up by name. It passes the same
// TestModulePath that the registrations used, which ties the request to the classes of this copy.
extern "C" __attribute__((visibility("default"))) bool DLLCreateObject(kuv::IInterface* context, kuv::TGUID classId,
                                                                       kuv::TGUID iid, void** obj) {
  return kuv::CreateRegisteredObject(kuv::TestModulePath(), context, classId, iid, obj);
}
