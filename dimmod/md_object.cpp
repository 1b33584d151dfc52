#include "dimmod/md_object.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_destroy_notifier.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_mappings.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"

namespace kuv::MDModel {

namespace {

// The name without folder ("/" or "\") and extension, and the extension with its dot.
std::string_view BaseName(std::string_view fileName) {
  const auto slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  return fileName.substr(0, fileName.rfind('.'));
}

std::string_view Extension(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  const auto slash = fileName.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
  return fileName.substr(dot);
}

}  // namespace

TMDO::TMDO(TMDUniverse* universe, std::string_view fileName, std::string_view name, std::string_view fullName)
    : Universe(universe) {
  FileExtension = std::string(Extension(fileName));
  Relations = std::make_unique<TMDORelationsList>(universe, false, this);
  Conditions = std::make_unique<TMDConditionList>();
  QualifiedConditions = std::make_unique<TMDConditionList>();
  Outriggers = std::make_unique<TOutriggerList>(this);
  DestroyNotifiers = std::make_unique<TDestroyNotifierList>();
  Mappings = std::make_unique<TkuvMappingsList>();
  Tables = std::make_unique<TMDOTablesList>(this, true);
  TableRelations = std::make_unique<TTableRelationsList>(true);
  Attributes = std::make_unique<TMDOAttributeList>(this);
  Levels = std::make_unique<TMDOLevelList>(this);
  Recursions = std::make_unique<TRecursion>();
  FileBaseName = std::string(BaseName(fileName));
  Name = name.empty() ? FileBaseName : std::string(name);
  FullName = fullName.empty() ? Name : std::string(fullName);
  Key = FullName + "$" + Name;
  FileName = std::string(fileName);
}

TMDO::~TMDO() {
  DestroyNotifiers->Run(this);
  Relations.reset();
  Conditions.reset();
  QualifiedConditions.reset();
  DestroyNotifiers.reset();
  Mappings.reset();
  Tables.reset();
  TableRelations.reset();
  Attributes.reset();
  Levels.reset();
  Recursions.reset();
  Outriggers.reset();
}

TMDOAttribute* TMDO::GetKeyAttribute() const {
  return MainLevel ? Attributes->FindIndexed(MainLevel->KeyAttribute) : nullptr;
}

TMDOAttribute* TMDO::GetOwnerAttribute() const {
  return MainLevel ? Attributes->FindIndexed(MainLevel->OwnerAttribute) : nullptr;
}

}  // namespace kuv::MDModel
