#pragma once
// TMDO: one object of the multidimensional model (a dimension, a fact, a
// contract or a class): its tables, attributes, levels, relations and
// outriggers. Its file is read by the universe's readers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDUniverse;
class TMDOTablesList;
class TTableRelationsList;
class TMDOAttribute;
class TMDOAttributeList;
class TMDOLevel;
class TMDOLevelList;
class TkuvMappingsList;
class TRecursion;
class TDestroyNotifierList;
class TOutrigger;
class TOutriggerList;
class TMDConditionList;
class TMDORelationsList;

enum TMDOType : uint8_t { mtDim = 0, mtFact = 1, mtUnknown = 2 };

class TMDO {
 public:
  // Name defaults to the file's base name, FullName to Name; Key is
  // FullName + "$" + Name.
  TMDO(TMDUniverse* universe, std::string_view fileName, std::string_view name, std::string_view fullName);
  // Runs the destroy notifiers first, then frees the lists.
  virtual ~TMDO();
  TMDO(const TMDO&) = delete;
  TMDO& operator=(const TMDO&) = delete;

  // The attribute named by the main level's key attribute ("OID") and owner
  // attribute ("OWNER"); nullptr without a main level.
  TMDOAttribute* GetKeyAttribute() const;
  TMDOAttribute* GetOwnerAttribute() const;

  bool AttributesFromTables = false;
  std::string Name;
  std::string FullName;
  std::string FileBaseName;
  std::string ParentName;
  std::string Key;
  std::string Alias;
  std::string DefinitionFile;
  std::string Transforms;
  TMDOType MDOType = mtUnknown;
  bool IsContract = false;
  std::unique_ptr<TMDOTablesList> Tables;
  std::unique_ptr<TTableRelationsList> TableRelations;
  TMDUniverse* Universe;
  int32_t Size = 2147483647;
  std::unique_ptr<TMDOAttributeList> Attributes;
  std::unique_ptr<TMDOLevelList> Levels;
  int32_t DesignRect[4] = {0, 0, 0, 0};
  std::unique_ptr<TkuvMappingsList> Mappings;
  bool HasTransforms = false;
  bool Temporary = false;
  bool OwnGrouping = false;
  bool GlobalLevel = false;
  std::unique_ptr<TRecursion> Recursions;
  bool HasDegenerate = false;
  bool HasCaptionedDegenerate = false;
  std::unique_ptr<TDestroyNotifierList> DestroyNotifiers;
  std::unique_ptr<TOutriggerList> Outriggers;
  std::unique_ptr<TMDConditionList> Conditions;
  std::unique_ptr<TMDConditionList> QualifiedConditions;
  std::unique_ptr<TMDORelationsList> Relations;  // every relation with this object at an end; not owned
  bool InheritanceResolved = false;
  std::string FileName;
  std::string FileExtension;
  bool Loaded = false;
  TMDOLevel* MainLevel = nullptr;
  TOutrigger* Outrigger = nullptr;
  TStringList Aliases;
  TStringList Implements;  // sorted
};

}  // namespace kuv::MDModel
