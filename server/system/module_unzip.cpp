/*
 * Derives the installation root and the kuv folder from where the pack lies, then has
 * ExtractModulePack report each destination to FileExtracted.
 */
#include "server/system/module_unzip.h"

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/system/module_pack.h"

namespace kuv {

TModuleUnZip::TModuleUnZip(const std::string& packFile) : TModuleProject(packFile) {
  if (!FileExists(packFile)) throw Exception(std::string("Arquivo instalação não encontrado"_w));
}

void TModuleUnZip::Extract() {
  const std::string kuvFolder = ExtractFileName(ExcludeTrailingPathDelimiter(ParentFolder(FileName(), 2)));
  // The size is tested first, as size() - 3 would wrap around for a shorter name.
  if (kuvFolder.size() < 3 || !AnsiSameText(kuvFolder.substr(kuvFolder.size() - 3), "kuv"))
    throw Exception(std::string("A instalação da extenção deve estar abaixo da pasta \\kuv\\."_w));
  // /srv/kuv/modules/x.minst gives kuvFolder "kuv" and root "/srv/".
  const std::string root = ParentFolder(ChangeFileExt(FileName(), ""), 3);
  ExtractModulePack(FileName(), root, kuvFolder, [this](const std::string& path) { FileExtracted(path); });
}

}  // namespace kuv
