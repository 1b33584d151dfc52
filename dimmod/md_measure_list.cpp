/*
 * Finds universe measures by name, materializing the objects of a "measures." path before a second
 * search.
 */
#include "dimmod/md_measure_list.h"

#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

std::unique_ptr<TMDOAttribute> TMDOMeasureList::NewItem() { return std::make_unique<TMDOMeasure>(this); }

TMDOMeasure* TMDOMeasureList::FindMeasure(std::string_view name) const {
  // The cast holds because NewItem creates each item as a TMDOMeasure.
  auto* measure = static_cast<TMDOMeasure*>(Find(name));
  static constexpr std::string_view kPrefix = "measures.";
  if (measure || name.size() < kPrefix.size() || !SameTextAscii(name.substr(0, kPrefix.size()), kPrefix))
    return measure;
  // For "measures.a.b" the path is "a.b"; the second search uses the whole name again.
  Universe->MaterializePath(name.substr(kPrefix.size()), true);
  return static_cast<TMDOMeasure*>(Find(name));
}

TMDOMeasure& TMDOMeasureList::MeasureByName(std::string_view name) const {
  TMDOMeasure* measure = FindMeasure(name);
  if (!measure) throw Exception("Measure " + std::string(name) + " not found");
  return *measure;
}

}  // namespace kuv::MDModel
