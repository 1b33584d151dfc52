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
