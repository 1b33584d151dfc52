#include "server/common/loader/update_names.h"

#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// "_" becomes "__"; the characters of toUnderscore, and "/" as "\", become
// "_"; every other character goes through other.
std::string EscapeName(std::string_view name, std::string_view toUnderscore, char (*other)(char)) {
  std::string out;
  out.reserve(name.size() + 8);
  for (char c : name) {
    if (c == '_')
      out += "__";
    else if (c == '/' || toUnderscore.find(c) != std::string_view::npos)
      out += '_';
    else
      out += other(c);
  }
  return out;
}

char Unchanged(char c) { return c; }

}  // namespace

std::string EscapedUpdateName(std::string_view name) { return EscapeName(name, "*:\\", Unchanged); }

std::string MutexNamePart(std::string_view path) { return EscapeName(path, ".:\\", UpperAscii); }

std::string RemoteFileName(std::string_view name) {
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') return "\\apps\\" + std::string(name.substr(2));
  return "apps\\" + std::string(name);
}

std::string AttemptLabel(int attempt) { return attempt <= 1 ? std::string() : " n. " + std::to_string(attempt); }

bool IsDescriptorName(std::string_view name) {
  return SameTextAscii(ExtractFileExt(LocalPath(name)), kDescriptorExt);
}

std::string NameFolder(std::string_view name) {
  size_t slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

}  // namespace kuv
