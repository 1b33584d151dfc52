#include "dimmod/md_perspectives.h"

#include "dimmod/md_item_list.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

TMDPerspective& TMDPerspectives::AddPerspective() { return *items_.emplace_back(std::make_unique<TMDPerspective>(this)); }

TMDPerspective* TMDPerspectives::FindByName(std::string_view name) const {
  for (const auto& perspective : items_)
    if (SameTextAscii(perspective->Name, name)) return perspective.get();
  return nullptr;
}

TMDPerspective& TMDPerspectives::PerspectiveByName(std::string_view name) const {
  TMDPerspective* perspective = FindByName(name);
  if (!perspective)
    throw Exception(std::string("Perspectiva ") + std::string(name) + std::string(" não encontrada"_w));
  return *perspective;
}

TMDPerspective* TMDPerspectives::FindPerspective(std::string_view caption) const {
  for (const auto& perspective : items_)
    if (perspective->Caption == caption) return perspective.get();
  return nullptr;
}

TMDPerspective& TMDPerspectives::Item(int index) const { return *items_[CheckedIndex(index, Count())]; }

}  // namespace kuv::MDModel
