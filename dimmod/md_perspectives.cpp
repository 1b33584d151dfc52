/*
 * Looks perspectives up by name or caption; FindByName gives null when nothing matches, where
 * PerspectiveByName raises.
 */
#include "dimmod/md_perspectives.h"

#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

TMDPerspective* TMDPerspectives::FindByName(std::string_view name) const {
  return FindIf([&](const TMDPerspective& perspective) { return SameTextAscii(perspective.Name, name); });
}

TMDPerspective& TMDPerspectives::PerspectiveByName(std::string_view name) const {
  TMDPerspective* perspective = FindByName(name);
  if (!perspective)
    throw Exception(std::string("Perspectiva ") + std::string(name) + std::string(" não encontrada"_w));
  return *perspective;
}

TMDPerspective* TMDPerspectives::FindPerspective(std::string_view caption) const {
  // Unlike the name lookup, this compares exactly, so a caption differing only in case is not
  // found.
  return FindIf([&](const TMDPerspective& perspective) { return perspective.Caption == caption; });
}

}  // namespace kuv::MDModel
