#include "server/common/interfaces/method_name.h"

#include "platform/text/ansi_case.h"

namespace kuv {

TMethodName SplitMethodName(std::string_view fullName) {
  TMethodName result;
  size_t last = fullName.rfind('.');
  if (last == std::string_view::npos) {
    result.Method = fullName;
    return result;
  }
  result.Method = fullName.substr(last + 1);
  size_t first = fullName.find('.');
  if (first == last) {
    result.Library = fullName.substr(0, last);
  } else {
    result.Namespace = fullName.substr(0, first);
    result.Library = fullName.substr(first + 1, last - first - 1);
  }
  return result;
}

std::string LibraryMethodOf(std::string_view fullName) {
  size_t first = fullName.find('.');
  // With two dots or more the namespace is before the first.
  if (first != std::string_view::npos && fullName.find('.', first + 1) != std::string_view::npos)
    return std::string(fullName.substr(first + 1));
  return std::string(fullName);
}

std::string NamePrefix(std::string_view name) {
  size_t last = name.rfind('.');
  return std::string(last == std::string_view::npos ? std::string_view() : name.substr(0, last));
}

std::string NameShort(std::string_view name) {
  size_t last = name.rfind('.');
  return std::string(last == std::string_view::npos ? name : name.substr(last + 1));
}

std::string InterfaceKey(std::string_view name) { return AnsiUpperCase(name); }

}  // namespace kuv
