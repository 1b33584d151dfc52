#pragma once
// Full method names: namespace, library and method joined by dots.
#include <string>
#include <string_view>

namespace kuv {

struct TMethodName {
  std::string Namespace;
  std::string Library;
  std::string Method;

  // Library and method joined by a dot.
  std::string LibraryMethod() const { return Library + "." + Method; }
};

// Method: after the last "."; with two or more dots the namespace is before
// the first "." and the library between the first and the last; with one dot
// the namespace is empty and the library before it; with none both are empty.
TMethodName SplitMethodName(std::string_view fullName);
// library.method of a name that may carry a namespace in front.
std::string LibraryMethodOf(std::string_view fullName);

// An interface name (library.method) split at its last ".": the part before
// (empty without a dot) and the part after.
std::string NamePrefix(std::string_view name);
std::string NameShort(std::string_view name);

// The key a library keeps an interface name under: names match in any case.
std::string InterfaceKey(std::string_view name);

}  // namespace kuv
