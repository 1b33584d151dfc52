/*
 * Turns names sent by callers into paths and listing patterns inside the metadata folder, with
 * MetadataFileName as the step both share.
 */
#include "server/system/metadata_names.h"

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/program_path.h"
#include "platform/os/safe_join.h"
#include "platform/text/cp1252.h"

namespace kuv {

std::string MetadataFolder() { return ProgramFolder() + "mdmeta/"; }

std::string MetadataFileName(const std::string& name) {
  std::string base = ExtractFileName(LocalPath(name));
  // A zero byte is refused too, because system calls would end the name there.
  if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos)
    throw Exception(std::string("Nome de arquivo inválido: "_w) + name);
  return base;
}

std::string ExtensionPattern(const std::string& name) {
  std::string base = MetadataFileName(name);
  std::string ext = ExtractFileExt(base);
  // Without an extension ext is empty, so the whole base stays before the "!*".
  return base.substr(0, base.size() - ext.size()) + "!*" + ext;
}

std::vector<std::string> ListMetadataEntries(const std::string& folder, const std::string& mask) {
  return ListFiles(folder, mask, ListKind::FilesAndDirectories);
}

std::string MetadataFilePath(const std::string& folder, const std::string& name) {
  // The folder arrives with its closing "/", which is removed first.
  return ResolveFileCase(ExcludeTrailingPathDelimiter(folder), MetadataFileName(name));
}

}  // namespace kuv
