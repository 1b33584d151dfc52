#pragma once
// Picture files: an ".img" name (exactly, in lower case) is an image
// container; any other goes by its extension, ignoring case.
#include <memory>
#include <string>

#include "platform/graphics/graphic.h"

namespace kuv {

// Raises "Tipo de imagem não suportada" for a picture that loads empty,
// "Formato de imagem não reconhecido" for a registered class without a
// kind (TIFF), the extension table's error for an unknown extension.
std::unique_ptr<TGraphic> LoadImageFile(const std::string& path);

}  // namespace kuv
