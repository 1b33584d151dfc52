#include "server/common/interfaces/extension_libraries.h"

#include <memory>
#include <set>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/debug_output.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_file_fetcher.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_lock.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/common/interfaces/method_name.h"

namespace kuv {

namespace {

constexpr const char* kExtensionMask = "*!*.kuv";
constexpr const char* kServerExtensionMask = "apps\\*!*.kuv";

// Guarded by the registry's lock.
struct TExtensionFiles {
  std::set<std::string> Files;
  bool Fetched = false;
};

// A plain pointer, so no destructor of its own runs at unload: the registry
// frees it when it goes (ForgetExtensionFiles).
TExtensionFiles* g_files = nullptr;

TExtensionFiles& ExtensionFiles() {
  if (g_files == nullptr) g_files = new TExtensionFiles;
  return *g_files;
}

void GatherFiles(const TKUVInterfaceLib& library) {
  TExtensionFiles& known = ExtensionFiles();
  if (InServer()) {
    std::string folder = ExtractFilePath(library.FileName());
    for (const std::string& name : ListFiles(folder.empty() ? "." : folder, kExtensionMask))
      known.Files.insert(folder + name);
  } else if (!known.Fetched) {
    known.Fetched = true;
    for (const std::string& entry : InterfaceServerFiles(kServerExtensionMask))
      known.Files.insert(ExtractFileName(LocalPath(entry)));
  }
}

void RegisterLinked(TKUVInterfaceLib& library, TKUVInterfaceLib& sub) {
  for (int i = 0; i < sub.InterfaceCount(); ++i) {
    TKUVInterface& intf = sub.InterfaceByPosition(i);
    const std::string& link = intf.LinkName();
    if (link.empty()) continue;
    if (intf.LinkKind() == 0) {
      library.Extensions().Register(link, intf);
    } else if (intf.LinkKind() == 2) {
      TMethodName parts = SplitMethodName(link);
      if (AnsiSameText(parts.Namespace, library.Namespace()))
        library.Extensions().Register(parts.LibraryMethod(), intf);
    }
  }
}

void OpenSubLibrary(TKUVInterfaceLib& library, const std::string& file) {
  auto sub = std::make_unique<TKUVInterfaceLib>();
  sub->SetWatch(false);  // the base library watches its extensions' files
  try {
    sub->Open(file);
  } catch (const Exception& e) {
    OutputDebugString("Extension library " + file + " left out: " + e.Message());
    return;
  }
  RegisterLinked(library, library.AddSubLibrary(std::move(sub)));
}

}  // namespace

void ScanExtensionLibraries(TKUVInterfaceLib& library, const std::vector<TKUVInterface*>& noted) {
  std::lock_guard<TCriticalSection> guard(InterfacesLock());
  GatherFiles(library);
  for (TKUVInterface* intf : noted) library.Extensions().Register(LibraryMethodOf(intf->LinkName()), *intf);
  std::vector<std::string> files(ExtensionFiles().Files.begin(), ExtensionFiles().Files.end());
  for (const std::string& file : files)
    if (BelongsToNamespace(FileNamespace(file), library.Namespace())) OpenSubLibrary(library, file);
}

void ForgetExtensionFiles() {
  std::lock_guard<TCriticalSection> guard(InterfacesLock());
  delete g_files;
  g_files = nullptr;
}

}  // namespace kuv
