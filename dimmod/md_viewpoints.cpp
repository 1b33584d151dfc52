#include "dimmod/md_viewpoints.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

const TStringList& TMDPerspective::GetDimensions() {
  Resolve();
  return Dimensions;
}

const TStringList& TMDPerspective::GetMeasures() {
  Resolve();
  return Measures;
}

const TStringList& TMDPerspective::GetKPIs() {
  Resolve();
  return KPIs;
}

void TMDPerspective::Resolve() {
  if (Resolved) return;
  Resolved = true;
  const TStringList names = std::move(Dimensions);
  Dimensions.clear();
  for (const std::string& name : names) {
    TMDO& object = Owner->Universe->Objects->ByAlias(name);
    AddObject(object, object);
  }
}

void TMDPerspective::AddObject(TMDO& object, TMDO& base) {
  TMDUniverse& universe = *Owner->Universe;
  if (!object.IsManyOutrigger()) {
    std::string name = object.FullName;
    if (object.Outrigger) {
      TMDO* declared = universe.Objects->FindByKey(object.Outrigger->FullName + "$" + object.Outrigger->Name);
      if (declared) {
        TMDORelationsList path(&universe, false);
        universe.FindRelations(base.Name, declared->Name, base.FullName, declared->FullName, path, nullptr, 0, nullptr);
        if (path.Count() > 0) name = declared->FullName;
      }
    }
    Dimensions.push_back(name);
  }
  if (object.GetMDOType() != mtFact) return;
  object.CreateImplicitOutriggers();
  TOutriggerList& outriggers = object.GetOutriggers();
  for (int i = 0; i < outriggers.Count(); ++i)
    if (!outriggers.Item(i).KeyLink) AddObject(*outriggers.Item(i).GetObject(), base);
  TMDOAttributeList& attributes = object.GetAttributes();
  for (int i = 0; i < attributes.Count(); ++i) {
    if (!attributes.Item(i).Additive) continue;
    const TMDOAttribute* measure =
        universe.Measures->Find("measures." + object.FullName + "." + attributes.Item(i).FullName);
    if (measure) Measures.push_back(measure->FullName);
  }
}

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
  return FindIf([&](const TMDPerspective& perspective) { return perspective.Caption == caption; });
}

}  // namespace kuv::MDModel
