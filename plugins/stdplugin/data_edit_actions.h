#pragma once
// The action items of a data object, built from its interface library: the
// object's method names a linked interface (its link), whose remarks list
// the full names of the object's action methods, one per line. An action
// method is an interface with its attribute byte set whose prefix is the
// method; its kind gives its command:
//
//   | kind      | command                                                      | item kind |
//   |-----------|--------------------------------------------------------------|-----------|
//   | 1         | view&Method="lib.name",Option="ClearOnSubmit"                | 3         |
//   | 2         | view&Method="lib.name";Key=data.KEY,Option="CloseOnSubmit"   | 4, and 14 read-only |
//   | 3         | form&Method="lib.name";Key=data.KEY,Option="CloseOnSubmit"   | 5         |
//   | 5, 8, 14  | library.name                                                 | 6         |
//
// KEY is the interface's first auto-increment ("+") parameter; kinds 2 and
// 3 without one build no command. form is the default data-form name.
#include <string>
#include <vector>

#include "plugins/stdplugin/key_cache_file.h"

namespace kuv {

class TKUVInterfaceLib;

// A LINK group of the command list, for the consult items of an object
// without insert and change methods.
struct TLinkGroup {
  std::string Tag;
  std::string Link;
  std::string Caption;
};

struct TObjectActions {
  std::string ObjectCaption;  // the linked interface's short name when its attribute byte is set
  std::string ObjectName;     // the command list's, or the linked interface's namespace and short name
  std::string KeyField;       // of the insert method
  std::vector<TKeyInfo> Keys;
  bool HasLink = false;
  std::string LinkKeyParam;  // the linked interface's first "+" parameter
};

// library is open (the registry's OpenLibrary bracket); libraryName is the
// object's library part as written, method the rest.
TObjectActions BuildObjectActions(TKUVInterfaceLib& library, const std::string& libraryName, const std::string& method,
                                  const std::string& objectName, const std::string& view,
                                  const std::vector<TLinkGroup>& links);

// "Altera" turns into "Consulta"; a caption without it becomes "Consultar".
std::string ConsultCaption(const std::string& caption);

}  // namespace kuv
