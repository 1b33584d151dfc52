#pragma once
// TMDUniverse: the root of the multidimensional model, the catalogue of the
// objects, relations, measures, functions and tables a query may name. The
// base class has no database: ListDatabaseObjects and DescribeTable are
// empty here and the server-bound universe answers them.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_expr_info.h"
#include "dimmod/md_names.h"
#include "dimmod/md_text_memo.h"
#include "platform/controls/component.h"

#include "platform/core/stream.h"

namespace kuv::MDModel {

class TFieldsList;
class TMDOAttribute;
class TMDOAttributeList;
class TMDOList;
class TMDORelationsList;
class TMDOTablesList;
class TMDFunctionList;
class TMDPerspectives;
class TMDTransformList;
class TMDO;
class TMDORelation;
class TMDOMeasureList;
class TMDOSetList;
class TMDOGroupList;
class TMDKPIList;
class TMDKPIGroupList;
class TMDSession;
class TMDMeasureLevelList;
class IMDOMetaStorage;

// The order of the relation index: the platform's case-insensitive text order.
struct TRelationTextLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class TSqlCapabilities {
 public:
  uint8_t Grouping = 1;
  uint8_t Joins = 0;
  uint8_t QuoteIdentifiers = 0;
  uint8_t Views = 0;  // bit 0: the database rejects a scalar sub-select
};

class TMDUniverse : public TComponent {
 public:
  TMDUniverse();
  ~TMDUniverse() override;

  virtual void ListDatabaseObjects(TStringList& list);
  virtual void DescribeTable(const std::string& tableName, TFieldsList& fields);
  virtual void DoProgress(int32_t value);
  virtual void Hook(int32_t a, int32_t b);
  // Reads a universe file ("mdn": a namespace file), replacing the content,
  // unless the name equals (case-sensitive) the one given last. A failed
  // read leaves the universe empty and forgets the name, so that the same
  // name reads again.
  virtual void LoadFromFile(const std::string& fileName);
  // Reads a further universe or namespace file into the universe.
  void MergeFromFile(const std::string& fileName);
  // Writes the universe (a namespace when FileName is one) as XML.
  void SaveToStream(TStream& stream);
  // Empties the universe as it was after construction (the function
  // catalogue and the capabilities stay).
  void Clear();
  // The data source the universe's tables are described in; empty here.
  virtual std::string DataSourceName() const { return {}; }

  TMDO& NewObject(std::string_view fileName, std::string_view name, std::string_view fullName);
  std::unique_ptr<TMDSession> NewSession();
  // The full names of all objects, sorted; rebuilt after the object list changed.
  const TStringList& GetObjectNames();
  // The object of that full name or alias, after materializing a path it
  // may denote; with required, raises "Objeto <name> não encontrado".
  TMDO* FindObject(std::string_view name, bool required);
  // Materializes the outrigger objects along a dotted path.
  void MaterializePath(std::string_view path, bool loadAfter);
  // Splits "full$name.attribute" (or "object.attribute") into its object
  // key and attribute name, with the object of that key (or nullptr).
  void SplitAttributeKey(std::string_view key, std::string& objectKey, std::string& attributeName, TMDO*& object);
  // With required, raises "Não foi possível decodificar expressão:<path>.
  // O objeto ou atributo não existem." when either part is missing.
  void DecodeExpression(std::string_view path, std::string& objectName, std::string& attributeName, bool required);
  // The first relation of the object that uses that attribute on its side.
  bool FindRelationByAttribute(std::string_view objectName, std::string_view attributeName, std::string& otherObject,
                               std::string& ownField);
  // Attaches a relation to the objects its ends name and indexes its text;
  // a temporary copy is an assertion failure.
  void RegisterRelation(TMDORelation& relation);
  // True when a relation of the same text (its ends split as registering
  // splits them) is registered.
  bool HasRelation(TMDORelation& relation);
  // Appends the objects whose stored header says they implement className.
  void ObjectsImplementing(std::string_view className, TStringList& list);

  // The relations that join two objects (Flags: 1 direct and derived only,
  // 2 set for the searches of a dotted name, 4 skip grouped relations);
  // renames "alias=full name" come back as transient copies under the alias.
  void FindRelations(const std::string& nameA, const std::string& nameB, std::string fullNameA,
                     std::string fullNameB, TMDORelationsList& out, const TStringList* renames, uint8_t flags,
                     const TMDMeasureLevelList* excludedLevels);
  bool FindRelationPath(const std::string& nameA, const std::string& nameB, const std::string& fullNameA,
                        const std::string& fullNameB, TMDORelationsList& out, uint8_t flags);
  // Depth-first search for a chain of relations; deeper than 100 raises.
  bool FindPath(const std::string& keyA, const std::string& keyB, TMDORelationsList& out,
                std::set<std::string, TRelationTextLess>& visited, int depth);
  bool FindPathAlongNamespace(const std::string& path, const std::string& root, TMDORelationsList& out);
  bool DirectRelations(TMDO& a, TMDO& b, TMDORelationsList& out);
  bool DirectOrOutriggerRelations(TMDO* a, TMDO* b, TMDORelationsList& out, uint8_t flags,
                                  const TMDMeasureLevelList* excludedLevels);
  // A relation through a dimension both objects are related to (weight -200).
  void DeriveRelations(TMDO& a, TMDO& b, TMDORelationsList& out, bool shared,
                       const TMDMeasureLevelList* excludedLevels);

  // The attribute a path names ("object.attribute", the object by full
  // name, alias or, with "$", by key); nullptr when none, or with required
  // raises "O atributo <path> não foi encontrado".
  TMDOAttribute* FindAttribute(std::string_view path, bool required);
  // The object a dotted path starts with (the longest prefix that names an
  // object and is followed by one of its attributes, else the last prefix
  // that names an object) and the attribute the rest names; a path that
  // names only an object answers the display attribute of its level named
  // like the object (or of its unnamed level).
  void ResolveAttributePath(std::string_view path, std::string& objectName, std::string& attributeName,
                            TMDO*& object, TMDOAttribute*& attribute);
  // The function catalogue the universe is created with (md_function_catalogue.cpp).
  void BuildFunctionCatalogue();
  // Exactly one of the aggregate function names (lower case).
  static bool IsAggregateFunction(std::string_view name);
  // The text before the first "(", trimmed and lower-cased, is an aggregate
  // function name / "prompt" / "literal"; false without "(".
  static bool StartsWithAggregate(std::string_view text);
  static bool StartsWithPrompt(std::string_view text);
  static bool StartsWithLiteral(std::string_view text);

  // Expression analysis (md_expr_classify.cpp, md_expr_type.cpp,
  // md_expr_names.cpp, md_expr_expand.cpp). The kinds: 0 nothing
  // recognised, 1 attribute, 2 measure or aggregate call, 3 constant,
  // 4 prompt, 6 collection, 7 expression over measures and constants,
  // 8 attributes mixed with other terms, 9 object name.
  uint8_t ClassifyExpression(std::string_view text);
  void CheckExpression(std::string_view text, TExprInfo& info);
  // The field type and width the expression produces.
  void ExprType(std::string_view text, int32_t& dataType, int32_t& size);
  // Raises "Tipos incompatíveis" for two types no rule combines.
  static int32_t CombineTypes(int32_t a, int32_t c);
  // The names the expression uses, each followed by its "t:" annotations.
  void CollectNames(std::string_view text, TStringList& list, bool withFunctions, bool withConstants,
                    bool descendAggregates);
  // The aggregate calls at nesting depth Depth (0: the outermost).
  void CollectAggregates(std::string_view text, TStringList& list, int32_t depth, bool includePrompts);
  void ListVariables(std::string_view text, TStringList& list);
  // The variables, and whether an aggregate call stands inside another one
  // (HasNested) or at the top (HasAggregate, only ever set).
  void FindNestedAggregates(std::string_view text, TStringList& list, bool& hasNested, bool& hasAggregate);
  // Replaces the names CollectNames (with the same flags) collects, in the
  // same order, by the replacements.
  void SubstituteNames(std::string& text, const TStringList& replacements, bool replaceAggregates,
                       bool translateFunctions, bool withConstants);
  // Replaces the aggregate calls at nesting depth Depth by the replacements.
  void RewriteAggregates(std::string& text, const TStringList& replacements, int32_t depth, bool stripAnnotations,
                         bool includePrompts, bool dropNames, bool translateFunctions);
  // The calls the catalogue translates written with their alternative names.
  std::string TranslateFunctions(std::string_view text);
  // Measures replaced by their expressions (again while any is found),
  // "leaf" and "relation" calls resolved; caption: the last measure's.
  void ExpandMeasures(std::string_view text, std::string& caption, std::string& result, bool translate);
  // The argument of the one aggregate call a measure expression is.
  static std::string LowestLevelOf(std::string_view text);

  // Deletes the temporary objects and the transient relations that query
  // compilation added.
  void Purge();
  // Removes the relation at an index of Relations from its objects and frees it.
  void RemoveRelation(int index);

  std::unique_ptr<TSqlCapabilities> Capabilities;
  bool ObjectNamesDirty = true;
  int32_t RelationCounter = 0;
  TStringList ObjectNames;
  int32_t OwnObjectCount = 0;
  std::unique_ptr<TMDOSetList> Sets;
  std::unique_ptr<TMDOGroupList> Groups;
  std::unique_ptr<TMDOList> Objects;
  std::unique_ptr<TMDORelationsList> Relations;
  std::string CurrentFileName;
  std::string FileName;
  std::unique_ptr<TMDOMeasureList> Measures;
  std::unique_ptr<TMDKPIList> KPIs;
  std::unique_ptr<TMDKPIGroupList> KPIGroups;
  std::unique_ptr<TMDFunctionList> Functions;
  std::unique_ptr<TMDOTablesList> Tables;  // every table schema of every object; not owned
  std::unique_ptr<TMDPerspectives> Perspectives;
  std::unique_ptr<TMDTransformList> Transforms;
  std::shared_ptr<IMDOMetaStorage> MetaStorage;  // nullptr: the universe cannot read metadata
  // The identifying text of each registered relation, to refuse duplicates.
  std::map<std::string, TMDORelation*, TRelationTextLess> RelationIndex;

 private:
  // Splits the ends that name an attribute key into object key and
  // attribute; answers the objects of both ends (nullptr when missing).
  std::pair<TMDO*, TMDO*> SplitRelationEnds(TMDORelation& relation);
  // Reads a file with the reader its extension selects.
  void ReadFile(const std::string& fileName, uint8_t merge);
  // What the walks over an expression find depends on its text alone (and
  // the flags of the walk); the kinds of its names are looked up each time,
  // as objects and measures come and go.
  struct TNestedAggregates {
    TStringList Names;
    bool HasNested = false;
    bool HasAggregate = false;
  };
  // One node of an expression as ClassifyExpression sees it, in pre-order:
  // a fixed kind or a name, and the size of its subtree.
  struct TKindStep {
    uint8_t Kind = 0;
    uint32_t Size = 1;
    std::string Name;
  };
  TTextMemo<TStringList> collected_names_;
  TTextMemo<TNestedAggregates> nested_aggregates_;
  TTextMemo<std::vector<TKindStep>> kind_steps_;
  // Substitutions by the flags, the text and the replacements.
  TTextMemo<std::string> substituted_;
  const std::vector<TKindStep>& KindSteps(std::string_view text);
  uint8_t KindOfSteps(const std::vector<TKindStep>& steps, size_t at);
};

// The readers and writer of the namespace, object and class files (tests
// may put others in their place).
struct TMDFileReaders {
  void (*Namespace)(const std::string& fileName, TMDUniverse& universe, uint8_t merge) = nullptr;
  void (*NamespaceSaver)(TMDUniverse& universe, uint8_t asExtension, TStream& stream) = nullptr;
  void (*Object)(const std::string& fileName, TMDO& object, uint8_t merge) = nullptr;
  void (*Class)(const std::string& fileName, TMDO& object, uint8_t merge) = nullptr;
};
TMDFileReaders& MetadataFileReaders();

// The extension of a file name without its dot is ext (ASCII case-insensitive).
bool HasExtension(std::string_view fileName, std::string_view ext);

}  // namespace kuv::MDModel
