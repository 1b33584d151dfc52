/*
 * Looks up method parameters and transforms by name through one shared predicate that ignores
 * ASCII case, and adds named transforms.
 */
#include "dimmod/md_method_params.h"

#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

template <class T>
bool Named(const T& item, std::string_view name) {
  return SameTextAscii(item.Name, name);
}

}  // namespace

TMDMethodParam* TMDMethodParamList::FindParam(std::string_view name) const {
  return FindIf([&](const TMDMethodParam& item) { return Named(item, name); });
}

// Does not look for an existing name first, so adding the same name twice calls AddItem twice.
TMDTransform& TMDTransformList::AddTransform(std::string_view name) {
  TMDTransform& transform = AddItem();
  transform.Name = std::string(name);
  return transform;
}

TMDTransform* TMDTransformList::FindTransform(std::string_view name) const {
  return FindIf([&](const TMDTransform& item) { return Named(item, name); });
}

}  // namespace kuv::MDModel
