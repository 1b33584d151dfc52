#pragma once
// TKUVInterfaces: the process-wide registry of interface libraries. Any code
// that needs the signature of a server method asks it by full name
// (namespace, library and method joined by dots, any letter case); the
// registry opens the namespace's library on first use and keeps it for the
// life of the process, reloading it after the folder watcher reported a
// change of its file (on the next namespaced lookup).
//
// Lock order where locks nest: the registry's lock (InterfacesLock), then
// one library's, then one interface's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/common/defs/interface_defs_source.h"

namespace kuv {

class TKUVInterface;
class TKUVInterfaceLib;

class TKUVInterfaces {
 public:
  TKUVInterfaces();
  ~TKUVInterfaces();
  TKUVInterfaces(const TKUVInterfaces&) = delete;
  TKUVInterfaces& operator=(const TKUVInterfaces&) = delete;

  void Lock();
  void Unlock();

  // Selects the namespace's library and returns its interface; raises
  // "Interface não encontrada:" + library.method, or the library's file
  // errors.
  TKUVInterface& InterfaceByName(std::string_view fullName);
  // As InterfaceByName; nil when the library has no such interface or
  // cannot be opened. An absent interface raises nothing on the way.
  TKUVInterface* Find(std::string_view fullName);
  // Whether Find finds it.
  bool Exists(std::string_view fullName) { return Find(fullName) != nullptr; }
  // For the libraries' own lookups (references, merges): as InterfaceByName
  // without selecting the library; nil on any error.
  TKUVInterface* FindForReference(std::string_view fullName);

  // Selects the namespace's library and begins a use of it; the registry's
  // lock stays held until CloseLibrary (also on this thread only).
  void OpenLibrary(std::string_view nameSpace);
  // Ends the use begun by the matching OpenLibrary and releases the lock.
  void CloseLibrary();
  // Selects the library for a name or path and opens it with that name.
  void OpenFile(std::string_view nameOrPath);

  // Operations on the current library; "No Current Interface" when none is selected.
  int InterfaceCount();
  TKUVInterface& InterfaceByIndex(int position);
  TKUVInterface& NewInterface(std::string_view library, std::string_view method, uint8_t kind);
  void CreateLibraryFile(const std::string& path);
  void Save();
  TKUVInterfaceLib* Current() const { return current_; }

  // The open library of that namespace (any letter case), or a new one
  // opened with it; it becomes current. Raises "Error at
  // TKUVInterfaces.InternalGetItem. Could not get item to <namespace>" for a
  // namespace that names no library file (empty, with a folder or a ":").
  TKUVInterfaceLib& InternalGetItem(std::string_view nameSpace);
  int LibraryCount() const;

  // The definitions of an interface for TKUVSymbolDefs::CreateForInterface
  // (installed as the process's TKUVInterfaceDefsSource); the current
  // library stays.
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool applyExtensions,
                         const TKUVInterfaceDefsSource::TCopyDefs& copy);

 private:
  // The library of a namespace; a new one is opened with openWith.
  TKUVInterfaceLib& Select(std::string_view nameSpace, std::string_view openWith, bool makeCurrent);
  // The library of a full name's namespace (Select); with the lock.
  TKUVInterfaceLib& LibraryOf(std::string_view fullName, bool makeCurrent);
  TKUVInterface& Resolve(std::string_view fullName, bool makeCurrent);
  TKUVInterfaceLib& CurrentOrRaise() const;

  std::vector<std::unique_ptr<TKUVInterfaceLib>> libraries_;  // in opening order
  TKUVInterfaceLib* current_ = nullptr;
  std::vector<TKUVInterfaceLib*> opened_;  // libraries of the OpenLibrary brackets, innermost last
};

// The registry, created on first call. It is freed when the module unloads
// (or by FreeKuvInterfaces).
TKUVInterfaces& KuvInterfacesInstance();
// Frees the registry and its libraries (each stops watching its files) and
// forgets the extension files; the next KuvInterfacesInstance starts anew.
void FreeKuvInterfaces();

}  // namespace kuv
