/*
 * Turns a picture file into a graphic: the name picks either the container reader or a class from
 * the extension table, and a picture that ends up empty is refused.
 */
#include "client/ui/image_file.h"

#include "client/ui/image_container.h"
#include "platform/core/exception.h"
#include "platform/graphics/picture_kinds.h"
#include "platform/text/cp1252.h"

namespace kuv {

std::unique_ptr<TGraphic> LoadImageFile(const std::string& path) {
  // The length is tested first, since size() - 4 would wrap around for a shorter path.
  const bool container = path.size() >= 4 && path.compare(path.size() - 4, 4, ".img") == 0;
  if (container) return ReadImageContainer(std::make_unique<TFileStream>(path, FileMode::OpenRead));
  std::unique_ptr<TGraphic> picture = CreateGraphic(GraphicClassOfFile(path));
  if (!picture) throw Exception(std::string("Formato de imagem não reconhecido"_w));
  TFileStream file(path, FileMode::OpenRead);
  // An empty file is an empty graphic, not a damaged one.
  if (file.GetSize() > 0) picture->LoadFromStream(file);
  if (picture->Empty()) throw Exception(std::string("Tipo de imagem não suportada"_w));
  return picture;
}

}  // namespace kuv
