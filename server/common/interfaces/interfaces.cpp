#include "server/common/interfaces/interfaces.h"

#include <mutex>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/interface_error.h"
#include "server/common/interfaces/extension_libraries.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_defs_generation.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_lock.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/common/interfaces/method_name.h"

namespace kuv {

namespace {

TKUVInterfaces* g_instance = nullptr;  // under InterfacesLock

using TRegistryGuard = std::lock_guard<TCriticalSection>;

[[noreturn]] void RaiseNoCurrent() { throw TKUVInterfaceError("No Current Interface"); }

class TRegistryDefsSource : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool applyExtensions,
                         const TCopyDefs& copy) override {
    KuvInterfacesInstance().WithInterfaceDefs(fullName, mode, applyExtensions, copy);
  }
  std::optional<uint64_t> Generation() override { return InterfaceDefsGeneration(); }
};

// Installs the registry as the source of interface definitions while the
// module is loaded, and frees the registry when it unloads.
class TRegistryLifetime {
 public:
  TRegistryLifetime() { SetInterfaceDefsSource(&source_); }
  ~TRegistryLifetime() {
    if (InterfaceDefsSource() == &source_) SetInterfaceDefsSource(nullptr);
    try {
      FreeKuvInterfaces();
    } catch (const std::exception& e) {
      OutputDebugString(std::string("Erro liberando lista de interfaces: ") + e.what());
    }
  }

 private:
  TRegistryDefsSource source_;
};

TRegistryLifetime g_lifetime;

}  // namespace

TKUVInterfaces& KuvInterfacesInstance() {
  TRegistryGuard guard(InterfacesLock());
  if (g_instance == nullptr) g_instance = new TKUVInterfaces;
  return *g_instance;
}

void FreeKuvInterfaces() {
  TRegistryGuard guard(InterfacesLock());
  delete g_instance;
  g_instance = nullptr;
  ForgetExtensionFiles();
  NoteInterfaceDefsChanged();
}

TKUVInterfaces::TKUVInterfaces() = default;

TKUVInterfaces::~TKUVInterfaces() = default;

void TKUVInterfaces::Lock() { InterfacesLock().lock(); }

void TKUVInterfaces::Unlock() { InterfacesLock().unlock(); }

int TKUVInterfaces::LibraryCount() const {
  TRegistryGuard guard(InterfacesLock());
  return static_cast<int>(libraries_.size());
}

TKUVInterfaceLib& TKUVInterfaces::Select(std::string_view nameSpace, std::string_view openWith, bool makeCurrent) {
  TRegistryGuard guard(InterfacesLock());
  // A namespace names a file of the interface folder: no folder, no drive.
  if (nameSpace.empty() || HasFolder(nameSpace) || nameSpace.find(':') != std::string_view::npos)
    throw Exception("Error at TKUVInterfaces.InternalGetItem. Could not get item to " + std::string(nameSpace));
  TKUVInterfaceLib* found = nullptr;
  for (const auto& library : libraries_)
    if (AnsiSameText(library->Namespace(), nameSpace)) found = library.get();
  if (found == nullptr) {
    auto library = std::make_unique<TKUVInterfaceLib>();
    library->Open(openWith);
    libraries_.push_back(std::move(library));
    found = libraries_.back().get();
  }
  if (makeCurrent) current_ = found;
  return *found;
}

TKUVInterfaceLib& TKUVInterfaces::InternalGetItem(std::string_view nameSpace) {
  return Select(nameSpace, nameSpace, true);
}

TKUVInterfaceLib& TKUVInterfaces::LibraryOf(std::string_view fullName, bool makeCurrent) {
  std::string nameSpace = SplitMethodName(fullName).Namespace;
  return Select(nameSpace, nameSpace, makeCurrent);
}

TKUVInterface& TKUVInterfaces::Resolve(std::string_view fullName, bool makeCurrent) {
  TRegistryGuard guard(InterfacesLock());
  return LibraryOf(fullName, makeCurrent).InterfaceByName(fullName);
}

TKUVInterface& TKUVInterfaces::InterfaceByName(std::string_view fullName) { return Resolve(fullName, true); }

TKUVInterface* TKUVInterfaces::Find(std::string_view fullName) {
  TRegistryGuard guard(InterfacesLock());
  try {
    return LibraryOf(fullName, true).FindByName(fullName);
  } catch (const std::exception&) {
    return nullptr;
  }
}

TKUVInterface* TKUVInterfaces::FindForReference(std::string_view fullName) {
  try {
    return &Resolve(fullName, false);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void TKUVInterfaces::OpenLibrary(std::string_view nameSpace) {
  Lock();
  try {
    TKUVInterfaceLib& library = InternalGetItem(nameSpace);
    library.BeginUse();
    opened_.push_back(&library);
  } catch (...) {
    Unlock();
    throw;
  }
}

void TKUVInterfaces::CloseLibrary() {
  TRegistryGuard guard(InterfacesLock());
  if (opened_.empty()) RaiseNoCurrent();
  opened_.back()->EndUse();
  opened_.pop_back();
  Unlock();  // the lock OpenLibrary left held
}

void TKUVInterfaces::OpenFile(std::string_view nameOrPath) {
  TRegistryGuard guard(InterfacesLock());
  std::string name = NormalizeLibraryName(nameOrPath);
  std::string nameSpace = HasFolder(name) ? FileNamespace(name) : name;
  Select(nameSpace, name, true).Open(name);
}

TKUVInterfaceLib& TKUVInterfaces::CurrentOrRaise() const {
  if (current_ == nullptr) RaiseNoCurrent();
  return *current_;
}

int TKUVInterfaces::InterfaceCount() {
  TRegistryGuard guard(InterfacesLock());
  return CurrentOrRaise().InterfaceCount();
}

TKUVInterface& TKUVInterfaces::InterfaceByIndex(int position) {
  TRegistryGuard guard(InterfacesLock());
  return CurrentOrRaise().InterfaceByPosition(position);
}

TKUVInterface& TKUVInterfaces::NewInterface(std::string_view library, std::string_view method, uint8_t kind) {
  TRegistryGuard guard(InterfacesLock());
  return CurrentOrRaise().NewInterface(library, method, kind);
}

void TKUVInterfaces::CreateLibraryFile(const std::string& path) {
  TRegistryGuard guard(InterfacesLock());
  CurrentOrRaise();
  TKUVInterfaceLib::CreateFileIfMissing(path);
}

void TKUVInterfaces::Save() {
  TRegistryGuard guard(InterfacesLock());
  CurrentOrRaise().SaveToFile();
}

void TKUVInterfaces::WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool applyExtensions,
                                       const TKUVInterfaceDefsSource::TCopyDefs& copy) {
  TRegistryGuard guard(InterfacesLock());
  TKUVInterface& intf = Resolve(fullName, false);
  intf.SetApplyExtensions(applyExtensions);
  copy(mode == 0 ? static_cast<TKUVCustomSymbolDefs&>(intf.FieldDefs()) : intf.ParamDefs(),
       static_cast<uint16_t>(intf.Library().Version()));
}

}  // namespace kuv
