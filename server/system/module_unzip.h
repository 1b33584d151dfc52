#pragma once
// TModuleUnZip: opens a module's installation pack and extracts it under the
// installation root. The pack must lie two folder levels below a folder whose
// name ends in "kuv" (any case), e.g. <root>/kuv/modules/x.minst; the root is
// the folder holding that kuv folder. Every entry is checked before anything
// is written (module_pack.h).
#include <string>

#include "server/system/module_project.h"

namespace kuv {

class TModuleUnZip : public TModuleProject {
 public:
  // Raises "Arquivo instalação não encontrado" when the pack is missing.
  explicit TModuleUnZip(const std::string& packFile);

 protected:
  // Raises "A instalação da extenção deve estar abaixo da pasta \kuv\." when
  // the pack lies elsewhere; calls FileExtracted once per entry, in pack order.
  void Extract();
  virtual void FileExtracted(const std::string&) {}
};

}  // namespace kuv
