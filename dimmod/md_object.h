#pragma once
// TMDO: one object of the multidimensional model (a dimension, a fact, a
// contract or a class): its tables, attributes, levels, relations and
// outriggers. Its file is read by the universe's readers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_names.h"
#include "platform/core/stream.h"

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
class TMDORelation;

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

  // Reads the object file once and adds the unnamed level when missing. A
  // failed first read is remembered: every later call raises its message.
  virtual void LoadIfNeeded();
  // An unloaded object of the same class, universe and file, in no list.
  virtual std::unique_ptr<TMDO> Clone(std::string_view name, std::string_view fullName);
  // Reads an object ("mdc": a class) file, replacing or adding to the content.
  void LoadFile(const std::string& fileName);
  void MergeFile(const std::string& fileName);
  // Writes the object file; an object read from a class file writes nothing.
  void SaveToStream(TStream& stream);

  TMDOTablesList& GetTables();
  TTableRelationsList& GetTableRelations();
  TMDOAttributeList& GetAttributes();
  TMDOLevelList& GetLevels();
  TOutriggerList& GetOutriggers();
  TMDOType GetMDOType();
  int32_t GetSize();
  // With the parent's relations inherited.
  TMDORelationsList& GetRelations();
  // The attribute named by the main level's key attribute ("OID") and owner
  // attribute ("OWNER"), after loading; nullptr without a main level.
  TMDOAttribute* GetKeyAttribute();
  TMDOAttribute* GetOwnerAttribute();
  // The alias, or the full name after its first "." in caption form.
  std::string GetAlias();
  // GetAlias without loading.
  std::string AliasText() const;
  // The full name (ignoring ASCII case) clears the alias.
  void SetAlias(std::string_view value);
  // Materialized from an outrigger with an "N" on the right of a relation.
  bool IsManyOutrigger() const;
  // Every name is an attribute ("*" always counts); with skipVirtual,
  // virtual attributes do not count.
  bool HasAttributes(const TStringList& names, bool skipVirtual);

  // One attribute per column of each table (named table + "_" + column when
  // the column name was given already), captions from the table's mapped
  // interface, in table and column order.
  void BuildAttributesFromTables();
  // A chain of table relations joining table a to table b (found relations
  // appended to out); deeper than 100 raises.
  bool FindTablePath(const std::string& a, const std::string& b, TTableRelationsList& out,
                     const TStringList& transforms);
  // Copies into out (as temporary copies) the table relations needed to
  // read the given tables together: paths between them and to extraTables,
  // forced relations and the other relations of their groups.
  void CollectTableRelations(TStringList tableKeys, TMDORelationsList& out, const TStringList* extraTables,
                             const TStringList& transforms);
  // Copies the parent's relations (and its parent's, up to depth 100) that
  // this object does not declare to the same object.
  void ResolveInheritance();
  // The clone of the outrigger's object under FullName + "." + its full
  // name, added to the universe, with the outrigger's relations rewritten to
  // join this object and the clone. Failures raise "Erro materializando
  // outrigger <name> de <Name>:<message>" and leave no half-made object.
  TMDO& MaterializeOutrigger(TOutrigger& outrigger);
  // An outrigger per related object not reached through one yet.
  void CreateImplicitOutriggers();
  // Copies relations into the outrigger and points their ends at it and at
  // this object by attribute key; with reverse, a relation written from the
  // outrigger's side is turned round first. Raises errorText when an end
  // names neither object.
  void RewriteOutriggerRelations(TOutrigger& outrigger, TMDORelationsList& source, bool reverse,
                                 const std::string& errorText);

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
  std::string LoadError;   // the message of a failed first read

 private:
  void ReadFile(const std::string& fileName, uint8_t merge);
  void InheritFrom(std::string parentName, int depth);
  bool SearchTablePath(const std::string& a, const std::string& b, TTableRelationsList& out,
                       const TStringList& transforms, TStringList& visited, int depth);
};

// Appends to target the relations of source it does not hold: a relation
// of ownerName itself (target claims it), any other as a temporary copy
// given ownerName and handed to onCopy; then empties source.
void AppendRelations(TMDORelationsList& source, TMDORelationsList& target, const std::string& ownerName,
                     const std::function<void(TMDORelation&)>& onCopy = nullptr);

// Every relation of the object: both end objects loaded, and the
// inheritance flag set when one end's parent is the other's full name.
void MarkInheritanceRelations(TMDO& object);

}  // namespace kuv::MDModel
