#pragma once
// Query members: one column of a multidimensional query (an attribute, a
// measure, an aggregate, an expression, a literal or a prompt), with what
// the analysis of its expression found and the SQL its last binding gave;
// and query objects: one object a level reads, with its candidates.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_condition.h"
#include "dimmod/md_measure_levels.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_names.h"
#include "dimmod/md_object.h"
#include "dimmod/md_string_sets.h"

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryDef;
class TMDQueryObj;
class TMDOAttribute;
class TMDUniverse;

class TMDQueryMember {
 public:
  TMDQueryMember(TMDQueryDef* query, TMDQueryMember* parent);
  virtual ~TMDQueryMember();
  TMDQueryMember(const TMDQueryMember&) = delete;
  TMDQueryMember& operator=(const TMDQueryMember&) = delete;

  virtual void SetExpression(const std::string& text) = 0;
  virtual TMDOType GetMDOType() const = 0;
  bool IsFact() const { return GetMDOType() == mtFact; }

  // Alias when set, else DefaultCaption; GetCaption: Caption, else Name.
  std::string Name() const { return Alias.empty() ? DefaultCaption : Alias; }
  std::string GetCaption() const { return Caption.empty() ? Name() : Caption; }
  void SetCaption(const std::string& text);
  void Reset();
  // Links a query member this one's expression needs. A member that is this
  // one or reaches it through its own sub-members is refused ("Referência
  // circular entre as expressões ..."): no walk over sub-members can loop.
  void AddSubMember(TMDQueryMember& member);
  void Unbind();
  const TMDMeasureLevelList& EffectiveLevels() const {
    return LevelOverrides.Count() > 0 ? LevelOverrides : MeasureLevels;
  }
  bool IsGrandTotal() const;
  bool IsAggregateLike() const { return (Computed && HasAggregates) || AggregateKind > 1 || PreAggregated; }
  bool IsAutoPlain() const { return AutoAdded && RunningKind == 0; }
  bool IsPlainMeasure() const { return (AggregateKind != 1 && !IsAutoPlain() && !Derived) || Literal; }
  bool IsGroupingMember() const;
  // The level the member is planned by: a nested running member's first
  // sub-member's; 6 computed or grand total; 0 when its levels differ or it
  // is a plain expression; else its SummaryKind.
  uint8_t LevelKind() const;
  // Whether the table of the level of the member's attribute occurs in the
  // table of the given attribute's level (each followed by "."): a member
  // reads the level of an attribute of its object.
  bool SameTable(TMDOAttribute& attribute) const;
  // The SQL of the member's value at the current level (false when it was bound already).
  bool Bind(TMDQueryObj* queryObject);
  // The text over result columns: a running member's text inside its
  // running function, each name replaced by the column of this member or
  // of the sub-member giving it ("null" when none does), qualifiers
  // removed; ColumnName for a text without names.
  std::string TranslateExpression(const std::string& text);
  // The attribute's SQL: its field, or for a blob-like attribute a
  // sub-select of one row by its level's key ("${key}" for dimension
  // members; for fact members "(multiplos)" when the rows' keys differ).
  std::string AttributeSQL(TMDOAttribute& attribute) const;
  // The "${name}" references of a field text of the member's object replaced
  // by the members giving those attributes: by their SQL in the level (an
  // unbound one bound first to queryObject), or with viewName by their
  // output in an outer select over that view. Raises "Unterminated
  // ${Attribute} expression" and "Attribute <name> used in field
  // expression not found".
  std::string ExpandAttributeRefs(const std::string& text, TMDQueryObj* queryObject, const std::string& viewName);
  // The expression of the attribute a "${name}" reference names.
  std::string ReferenceExpression(const std::string& name) const { return ObjectName + "." + name; }
  // The SQL type of the member's data type and size.
  std::string SqlType() const;

  // The processor of the member's query (members compile only in one).
  TMDProcessor& Processor() const;

  TMDQueryDef* Query;
  TMDQueryMember* ParentMember;
  // Members made for the names of an expression, in order; a fact member
  // owns its own (OwnedSubMembers), a dimension member's are query members,
  // linked by AddSubMember.
  std::vector<TMDQueryMember*> SubMembers;
  std::vector<std::unique_ptr<TMDQueryMember>> OwnedSubMembers;
  std::vector<std::unique_ptr<TMDQueryMember>> UnionParts;
  TStringList Qualifiers;
  std::string Alias;
  std::string Caption;
  TMDQueryMember* LinkedMember = nullptr;
  std::string Expression;
  std::string ValueText;
  std::string TranslatedExpression;
  std::string ConditionText;
  std::string RawExpression;
  uint8_t AggregateKind = 0;
  uint8_t SummaryKind = 0;
  TMDO* MDO = nullptr;
  TMDO* SourceMDO = nullptr;
  TMDOAttribute* Attribute = nullptr;
  std::string DefaultCaption;
  TMDConditionList Conditions;
  TMDMeasureLevelList MeasureLevels;
  TMDMeasureLevelList LevelOverrides;
  // Filled by planning: the member's own grouping, the query's dimensions
  // that apply to it, and the level it was planned into.
  TMDMeasureLevelList PlannedLevels;
  TMDMeasureLevelList PlannedBaseLevels;
  TMDProcessor* PlannedInto = nullptr;
  // A level's copy of a measure that a lower level computed at a finer
  // grouping: the aggregate that combines the lower level's rows (0: none).
  uint8_t ReaggregateKind = 0;
  bool Aggregatable = false;
  bool SimpleColumn = false;
  std::string ColumnName;
  std::string AttributeText;
  std::string SQL;
  std::string ObjectName;
  std::string CommonObject;
  std::string AttributeName;
  bool IsExpression = false;
  bool NestedFunction = false;
  bool Computed = false;
  bool UnionPart = false;
  bool Literal = false;
  bool IsPrompt = false;
  bool HasAggregates = false;
  // Some measure level is named "~" (or there is none), has no direction,
  // is not excluded.
  bool HasTildeLevel = false;
  bool HasOpenLevel = false;
  bool HasIncludedLevels = false;
  // The break qualifier's items: the "{r:" items, else the "{b:" ones;
  // BreakFlag 1 when they came as "r" (relation) items, 0 as "b" items.
  TStringList Breaks;
  uint8_t BreakFlag = 0;
  bool LevelsDiffer = false;
  bool PreAggregated = false;
  bool NeedsView = false;
  bool SingleObject = false;
  bool AutoAdded = false;
  bool Derived = false;
  bool TopLevel = false;
  std::string LevelKeyAttribute;
  std::string LevelName;
  bool LevelKey = false;
  uint8_t DataType = 0;
  int32_t DataSize = 0;
  int32_t DataDecimals = 0;  // an exact number's scale, kept by its work-table column
  uint8_t RunningKind = 0;
  // A page's role of the member: 0 column or row header, 1 value across the
  // columns of a cross table, 2 key shared with the parent, 3 other.
  uint8_t Role = 0;
  bool Visible = true;
  std::string Format;
  TStringList UsedTables;  // sorted, each once (ASCII case)
  bool ThroughKey = false;
  bool FromOtherObject = false;
  bool OptionalJoin = false;
  bool Joinable = true;
  // The nested query of a "collection" member.
  std::unique_ptr<TMDProcessor> SubQuery;
  std::string PendingConditions;  // the "{f:" text until Conditions are built
  // Dimension members: 3 made for a referenced attribute; the ordering attribute.
  uint8_t Origin = 0;
  bool OrderKeys = false;
  std::string OrderAttribute;
  bool Degenerate = false;
  // The "{p: name=value}" arguments of the server calls that fill tables.
  TMDMethodParamList MethodParams;

 protected:
  // Shared steps of SetExpression.
  void ReadQualifiers(const std::string& qualifierText);
  void FinishAnalysis();
  // The field type and width the universe infers for an expression.
  void InferType(TMDUniverse& universe, const std::string& text);
  // Hidden members, of this member's kind, for the attributes of its object
  // that a field text names as "${name}" and no member gives yet.
  void AddReferencedMembers(const std::string& fieldText);

 private:
  // Steps of Bind.
  void BindExpression();
  void BindAttribute(TMDQueryObj* queryObject);
  // Wraps SQL in "#if(" the member's own conditions ",...,null)".
  void ApplyOwnConditions(TMDQueryObj* queryObject);
  // "#rowset({" the script of the nested query for the current row "})".
  void BindCollection();
  // A prompt's value as a typed parameter, or a typed null without a value.
  std::string PromptSQL(const std::string& expression, const std::string& type);
  // The attribute's field text qualified for its table, or a typed null.
  std::string NullOrFieldText(TMDOAttribute& attribute, const std::string& fieldText, bool asNull);
};

class TMDDimQueryMember : public TMDQueryMember {
 public:
  using TMDQueryMember::TMDQueryMember;
  void SetExpression(const std::string& text) override;
  TMDOType GetMDOType() const override { return mtDim; }
};

class TMDFactQueryMember : public TMDQueryMember {
 public:
  using TMDQueryMember::TMDQueryMember;
  void SetExpression(const std::string& text) override;
  TMDOType GetMDOType() const override { return mtFact; }

 private:
  // "collection(...)": the nested query of the columns it lists.
  void MakeCollection(const std::string& columns);
  // The attribute's decimals when the aggregate answers the attribute's own
  // values (none, sum, minimum, maximum); 0 otherwise.
  int32_t ScaleOfAttribute(TMDUniverse& universe) const;
};

// SummaryKind from AggregateKind.
uint8_t SummaryKindOf(uint8_t aggregateKind);
// Field types 12, 13, 15..22, 26..29.
bool IsBlobLike(uint8_t dataType);

class TMDQueryObj {
 public:
  TMDQueryObj(TMDProcessor* processor, std::string name);

  // Candidates: the universe's objects of that name, by sort weight; the
  // first is selected. Raises "MD Object <name> not found in universe".
  void SetName(const std::string& name);
  bool Select(int index);
  bool Next() { return Select(CurrentIndex + 1); }
  bool First() { return Select(0); }
  // Current when its name equals name, else the object of that alias.
  TMDO* ObjectFor(std::string_view name) const;
  bool CurrentHasAttributes() const;
  // Selects the first candidate with every attribute asked that is the
  // target, or is joined to it by relations not ending in virtual
  // attributes; JoinAttributes then lists the candidate's attributes those
  // relations join by. Without a target, the first candidate with the
  // attributes. False, and nothing selected, when no candidate qualifies.
  bool SelectFor(TMDO* target);

  TMDProcessor* Processor;
  std::string Name;
  TMDO* Current = nullptr;
  TStringList Attributes;  // sorted, each once
  TStringList JoinAttributes;
  std::vector<TMDO*> Objects;
  std::vector<TMDO*> Candidates;
  int32_t CurrentIndex = -1;
  TSupressedDims SuppressedDims;
};

class TMDQueryObjList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TMDQueryObj& Item(int index) const;
  TMDQueryObj* FindByName(std::string_view name) const;
  TMDQueryObj& FindOrAdd(TMDProcessor* processor, const std::string& name);
  TMDQueryObj& AddEmpty(TMDProcessor* processor);
  TMDO* FindMDO(std::string_view name) const;
  // The names joined by ",".
  std::string Names() const;
  // Over the query objects' suppressed objects: every query object holds
  // the name (and there is one); exactly one holds it with flag 0, or every
  // one holds it.
  bool AllHaveTable(std::string_view name) const;
  bool SingleTable(std::string_view name) const;
  void Clear() { items_.clear(); }
  // Puts the items in the order of their indexes in order.
  void Reorder(const std::vector<int>& order);

  bool MultipleFacts = false;

 private:
  std::vector<std::unique_ptr<TMDQueryObj>> items_;
};

// Adds text to a sorted list holding each text once (ASCII case).
void AddSorted(TStringList& list, std::string_view text);

}  // namespace kuv::MDModel
